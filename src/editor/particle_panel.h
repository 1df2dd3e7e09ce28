// The particle status panel (dialog 104): the global vectors gravity,
// ambient drift and rotation as text, and check boxes for the four switches.
// Follows the emitter status panel's refresh protocol. The check boxes are
// never set by the program: a new panel shows them unchecked.
#pragma once

#include "platform/dialog.h"

plat::INT_PTR ParticlePanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
void SetParticlePanelRefresh(bool bRefresh);
void RefreshParticlePanel();
void ApplyParticlePanel();
plat::HWND GetParticlePanelWindow();
