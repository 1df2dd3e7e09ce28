#include "particle/emitter_view.h"

#include <utility>

#include "glfx/effect.h"

namespace {

bool g_abHidden[glfx::EMITTER_MAX];
bool g_abSolo[glfx::EMITTER_MAX];

bool ValidSlot(int nIndex) { return nIndex >= 0 && nIndex < glfx::EMITTER_MAX; }

}  // namespace

bool IsEmitterHidden(int nIndex) { return ValidSlot(nIndex) && g_abHidden[nIndex]; }
bool IsEmitterSolo(int nIndex) { return ValidSlot(nIndex) && g_abSolo[nIndex]; }
void SetEmitterHidden(int nIndex, bool bHidden) {
  if (ValidSlot(nIndex)) g_abHidden[nIndex] = bHidden;
}
void SetEmitterSolo(int nIndex, bool bSolo) {
  if (ValidSlot(nIndex)) g_abSolo[nIndex] = bSolo;
}

bool AllEmittersShown() {
  for (int i = 0; i < glfx::EMITTER_MAX; ++i)
    if (g_abHidden[i] || g_abSolo[i]) return false;
  return true;
}

bool IsEmitterShown(int nIndex) {
  if (!ValidSlot(nIndex)) return true;
  if (g_abHidden[nIndex]) return false;
  if (g_abSolo[nIndex]) return true;
  for (const bool bSolo : g_abSolo)
    if (bSolo) return false;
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
