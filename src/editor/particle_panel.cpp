#include "editor/particle_panel.h"

namespace {
bool g_bRefresh = false;
}

void SetParticlePanelRefresh(bool bRefresh) { g_bRefresh = bRefresh; }
void RefreshParticlePanel() { g_bRefresh = false; }
