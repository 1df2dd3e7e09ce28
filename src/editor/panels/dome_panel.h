// The sky dome panel (dialog 105): the dome's stored position, radius and
// division count; every change rebuilds the dome from what the fields say.
// Follows the emitter status panel's refresh protocol.
#pragma once

#include "platform/ui/dialog.h"
#include "frame/panel_refresh.h"

plat::INT_PTR DomePanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
// Rebuilds the dome from the copy's fields; without one, from the newest open copy.
void ApplyDomePanel(plat::HWND hDlg);
void ApplyDomePanel();
// Whether the panel fills and applies this copy: every open copy.
bool IsDomePanelCopy(plat::HWND hDlg);
