// The particle status panel (dialog 104): the global vectors gravity,
// ambient drift and rotation as text, and check boxes for the four switches.
// Follows the emitter status panel's refresh protocol. The check boxes are
// never set by the program: a new panel shows them unchecked.
#pragma once

#include "platform/ui/dialog.h"
#include "frame/panel_refresh.h"

plat::INT_PTR ParticlePanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
// Reads the three vectors from the copy; without one, from the newest open copy.
void ApplyParticlePanel(plat::HWND hDlg);
void ApplyParticlePanel();
// Whether the panel fills and applies this copy: every open copy.
bool IsParticlePanelCopy(plat::HWND hDlg);
