#include "particle/preview.h"

#include <cstdio>

#include "input/keyboard.h"
#include "particle/effect_instance.h"
#include "platform/os/language.h"
#include "platform/os/random_seed.h"

namespace {

// The time scales F8 steps through, in its order.
constexpr float TIME_SCALES[] = {1.0f, 2.0f, 0.25f, 0.5f};
constexpr int SCALE_COUNT = static_cast<int>(sizeof TIME_SCALES / sizeof TIME_SCALES[0]);

bool g_bPaused = false;
int g_nScale = 0;         // into TIME_SCALES
float g_fAccumulated = 0; // scale added up, less the updates already run

}  // namespace

void InitPreview() {
  g_bPaused = false;
  g_nScale = 0;
  g_fAccumulated = 0.0f;
}

int UpdatePreview() {
  if (GetKeyboardTrigger(DIK_F5)) g_bPaused = !g_bPaused;
  if (GetKeyboardTrigger(DIK_F8)) g_nScale = (g_nScale + 1) % SCALE_COUNT;
  if (GetKeyboardTrigger(DIK_F7)) RestartPreview();
  if (g_bPaused) return GetKeyboardTrigger(DIK_F6) ? 1 : 0;
  // The scales are sums of halves and quarters: the accumulator stays exact.
  g_fAccumulated += TIME_SCALES[g_nScale];
  int updates = 0;
  while (g_fAccumulated >= 1.0f) {
    g_fAccumulated -= 1.0f;
    ++updates;
  }
  return updates;
}

bool IsPreviewPaused() { return g_bPaused; }
float GetPreviewTimeScale() { return TIME_SCALES[g_nScale]; }

void RestartPreview() { GetLiveInstance().Restart(plat::RandomSeed()); }

std::string PreviewStatusText() {
  const float scale = TIME_SCALES[g_nScale];
  if (!g_bPaused && scale == 1.0f) return "";
  static const char* const SCALE_TEXT[] = {"x1", "x2", "x1/4", "x1/2"};
  std::string text = g_bPaused ? plat::DisplayText("一時停止中") : plat::DisplayText("再生中");
  return text + " " + SCALE_TEXT[g_nScale];
}
