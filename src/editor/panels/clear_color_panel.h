// The screen clear colour panel (dialog 108): red, green, blue and alpha of
// the colour the back buffer is cleared to, applied as the user types. A
// component outside 0..1 is taken at the nearer end and the message line
// (control 1010) says so; text that is not a finite number changes nothing
// and the message line says why. Follows the emitter status panel's refresh
// protocol.
#pragma once

#include "platform/ui/dialog.h"
#include "frame/panel_refresh.h"

plat::INT_PTR ClearColorPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
// Whether the panel fills and applies this copy: every open copy.
bool IsClearColorPanelCopy(plat::HWND hDlg);
