// The particle status panel's refresh request (global vectors and switches).
#pragma once

void SetParticlePanelRefresh(bool bRefresh);
void RefreshParticlePanel();
