#include "editor/dome_panel.h"

namespace {
bool g_bRefresh = false;
}

void SetDomePanelRefresh(bool bRefresh) { g_bRefresh = bRefresh; }
void RefreshDomePanel() { g_bRefresh = false; }
