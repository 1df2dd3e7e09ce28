#include "editor/emitter_panel.h"

namespace {
bool g_bRefresh = true;  // the panel fills itself once at start
}

void SetEmitterPanelRefresh(bool bRefresh) { g_bRefresh = bRefresh; }

void RefreshEmitterPanel() {
  if (!g_bRefresh) return;
  g_bRefresh = false;
}

bool IsEmitterPanelRefreshPending() { return g_bRefresh; }
