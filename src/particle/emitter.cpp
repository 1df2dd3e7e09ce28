#include "particle/emitter.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "glfx/effect_format.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "particle/effect_instance.h"
#include "particle/emitter_view.h"
#include "particle/particle.h"
#include "frame/panel_refresh.h"
#include "view/camera.h"

namespace {

// The slots are the editor's effect's (see particle/effect_instance.h).
EMITTER (&g_aEmitter)[EMITTER_MAX] = GetLiveEffect().aEmitter;
EMITTER* g_pEmitter = nullptr;
int g_nEmitterNum = 0;
int g_nEditEmitterIndex = 0;
std::string g_aName[EMITTER_MAX];

bool ValidSlot(int nIndex) { return nIndex >= 0 && nIndex < EMITTER_MAX; }

constexpr float COLOR_STEP = 2.0f;

// The one rule of the count: it follows slots coming into use and being
// freed, and never leaves 0..EMITTER_MAX (a slot freed behind its back, by an
// emitter file whose record is not in use, must not let Add count past 32).
void CountSlotChange(bool bWasInUse, bool bInUse) {
  if (bInUse && !bWasInUse && g_nEmitterNum < EMITTER_MAX) ++g_nEmitterNum;
  if (!bInUse && bWasInUse && g_nEmitterNum > 0) --g_nEmitterNum;
}
constexpr float DRAG_SCALE = 0.1f;

}  // namespace

void InitEmitter() {
  for (EMITTER& e : g_aEmitter) e = EMITTER{};
  for (glfx::EmitterExtras& x : GetLiveEffect().aExtras) x = glfx::EmitterExtras{};
  g_nEmitterNum = 0;
  g_nEditEmitterIndex = 0;
  for (std::string& name : g_aName) name.clear();
  ResetEmitterViews();
  AddEmitter();
  g_pEmitter = GetEmitter();
}

void UninitEmitter() {}

void AddEmitter() {
  for (int i = 0; i < EMITTER_MAX; ++i) {
    EMITTER& e = g_aEmitter[i];
    if (e.inUse) continue;
    // Every field from center to inUse; the reserved bytes stay.
    std::uint8_t reserved[sizeof e.reserved];
    std::memcpy(reserved, e.reserved, sizeof reserved);
    e = glfx::DefaultEmitter();
    std::memcpy(e.reserved, reserved, sizeof reserved);
    // A new emitter has no extras and the slot's default name, whatever the slot's last one had.
    GetLiveEffect().aExtras[i] = glfx::EmitterExtras{};
    g_aName[i].clear();
    SetEmitterHidden(i, false);
    SetEmitterSolo(i, false);
    CountSlotChange(false, true);
    return;
  }
}

void UpdateEmitterKeys() {
  EditEmitter(g_nEditEmitterIndex);

  if (GetKeyboardTrigger(DIK_SPACE)) AddEmitter();
}

void UpdateEmitter() {
  UpdateEmitterKeys();

  // Every slot in use emits, the lower slots first.
  EmitParticles();
}

EMITTER* GetEmitter() { return g_aEmitter; }
int GetEmitterNum() { return g_nEmitterNum; }
void PutEmitter(int nIndex, const EMITTER& emitter) {
  if (nIndex < 0 || nIndex >= EMITTER_MAX) return;
  const bool bWasInUse = g_aEmitter[nIndex].inUse != 0;
  g_aEmitter[nIndex] = emitter;
  CountSlotChange(bWasInUse, emitter.inUse != 0);
  // A freed slot shows its next emitter.
  if (!emitter.inUse) {
    SetEmitterHidden(nIndex, false);
    SetEmitterSolo(nIndex, false);
  }
}
void SetEmitterNum(int nNum) { g_nEmitterNum = nNum < 0 ? 0 : (nNum > EMITTER_MAX ? EMITTER_MAX : nNum); }

void EditEmitter(int nIndex) {
  if (nIndex < 0 || nIndex >= EMITTER_MAX) return;
  // Every binding of this frame acts on the emitter selected when it began.
  EMITTER& e = g_aEmitter[nIndex];

  if (GetKeyboardPress(DIK_LSHIFT) && GetKeyboardTrigger(DIK_V)) SetCameraLookAt(e.center);

  if (GetMousePress(0)) {
    e.center.x -= static_cast<float>(GetMouseMoveX()) * DRAG_SCALE;
    e.center.y += static_cast<float>(GetMouseMoveY()) * DRAG_SCALE;
    SetEmitterPanelRefresh(true);
    RefreshEmitterPanel();
  }

  if (GetKeyboardTrigger(DIK_COMMA)) {
    if (g_nEditEmitterIndex > 0) --g_nEditEmitterIndex;
    SetEmitterPanelRefresh(true);
  } else if (GetKeyboardTrigger(DIK_PERIOD)) {
    if (g_nEditEmitterIndex < EMITTER_MAX - 1) ++g_nEditEmitterIndex;
    SetEmitterPanelRefresh(true);
  }

  struct Held {
    int key;
    float* value;
    float delta;
  };
  const Held held[] = {
      {DIK_UP, &e.center.z, -10.0f},       {DIK_DOWN, &e.center.z, 10.0f},
      {DIK_W, &e.color.r, -COLOR_STEP},    {DIK_S, &e.color.r, COLOR_STEP},
      {DIK_E, &e.color.g, -COLOR_STEP},    {DIK_D, &e.color.g, COLOR_STEP},
      {DIK_R, &e.color.b, -COLOR_STEP},    {DIK_F, &e.color.b, COLOR_STEP},
  };
  for (const Held& h : held) {
    if (!GetKeyboardPress(h.key)) continue;
    *h.value += h.delta;
    SetEmitterPanelRefresh(true);
  }

  if (GetKeyboardTrigger(DIK_O)) {
    e.speed.x += 1.0f;
    e.speed.y += 1.0f;
    SetEmitterPanelRefresh(true);
  }
  if (GetKeyboardTrigger(DIK_L)) {
    e.speed.x -= 1.0f;
    e.speed.y -= 1.0f;
    SetEmitterPanelRefresh(true);
  }
}

int GetEditEmitterIndex() { return g_nEditEmitterIndex; }

void SetEditEmitterIndex(int nIndex) {
  if (nIndex < 0) nIndex = 0;
  if (nIndex > EMITTER_MAX - 1) nIndex = EMITTER_MAX - 1;
  g_nEditEmitterIndex = nIndex;
}

const std::string& GetEmitterName(int nIndex) {
  static const std::string none;
  return ValidSlot(nIndex) ? g_aName[nIndex] : none;
}

std::string GetEmitterShownName(int nIndex) {
  const std::string& name = GetEmitterName(nIndex);
  return name.empty() ? glfx::DefaultEmitterName(nIndex) : name;
}

void SetEmitterName(int nIndex, const std::string& name) {
  if (!ValidSlot(nIndex)) return;
  g_aName[nIndex] = name == glfx::DefaultEmitterName(nIndex) ? std::string() : name;
}
