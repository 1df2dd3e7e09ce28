// The emitter status panel (dialog 102): every parameter of the emitter at
// the edit index as text, written back into that emitter as the user types.
//
// The three panels share the refresh protocol of runtime/panel_refresh.h:
// while a refresh is pending, the panel's notifications are not applied;
// otherwise every notification applies the whole copy it came from. Every
// open copy of a panel is live (editor/panels/panel_copies.h).
#pragma once

#include "platform/ui/dialog.h"
#include "frame/panel_refresh.h"

plat::INT_PTR EmitterPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
// Writes the copy's fields into the edited emitter; the other copies follow,
// and a new index in it makes every copy show the newly selected emitter.
void ApplyEmitterPanel(plat::HWND hDlg);
// The same for the newest open copy.
void ApplyEmitterPanel();
// Whether the panel fills and applies this copy: every open copy.
bool IsEmitterPanelCopy(plat::HWND hDlg);

