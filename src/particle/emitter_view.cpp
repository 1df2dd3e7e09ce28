#include "particle/emitter_view.h"

#include <utility>

#include "glfx/effect.h"
#include "particle/effect_instance.h"

namespace {

bool g_abHidden[glfx::EMITTER_MAX];
bool g_abSolo[glfx::EMITTER_MAX];

bool ValidSlot(int nIndex) { return nIndex >= 0 && nIndex < glfx::EMITTER_MAX; }

// A flag counts only on a slot in use: however a slot was freed (undo, a file
// read over it), a hide or solo left on it hides nothing and solos nothing.
bool InUse(int nIndex) { return GetLiveEffect().aEmitter[nIndex].inUse != 0; }
bool Hidden(int nIndex) { return g_abHidden[nIndex] && InUse(nIndex); }
bool Solo(int nIndex) { return g_abSolo[nIndex] && InUse(nIndex); }

}  // namespace

bool IsEmitterHidden(int nIndex) { return ValidSlot(nIndex) && Hidden(nIndex); }
bool IsEmitterSolo(int nIndex) { return ValidSlot(nIndex) && Solo(nIndex); }
void SetEmitterHidden(int nIndex, bool bHidden) {
  if (ValidSlot(nIndex)) g_abHidden[nIndex] = bHidden;
}
void SetEmitterSolo(int nIndex, bool bSolo) {
  if (ValidSlot(nIndex)) g_abSolo[nIndex] = bSolo;
}

bool AllEmittersShown() {
  for (int i = 0; i < glfx::EMITTER_MAX; ++i)
    if (Hidden(i) || Solo(i)) return false;
  return true;
}

bool IsEmitterShown(int nIndex) {
  if (!ValidSlot(nIndex)) return true;
  if (Hidden(nIndex)) return false;
  if (Solo(nIndex)) return true;
  for (int i = 0; i < glfx::EMITTER_MAX; ++i)
    if (Solo(i)) return false;
  return true;
}

void SwapEmitterViews(int a, int b) {
  if (!ValidSlot(a) || !ValidSlot(b)) return;
  std::swap(g_abHidden[a], g_abHidden[b]);
  std::swap(g_abSolo[a], g_abSolo[b]);
}

void ResetEmitterViews() {
  for (int i = 0; i < glfx::EMITTER_MAX; ++i) g_abHidden[i] = g_abSolo[i] = false;
}

void ForgetFreedEmitterViews() {
  for (int i = 0; i < glfx::EMITTER_MAX; ++i)
    if (!InUse(i)) g_abHidden[i] = g_abSolo[i] = false;
}
