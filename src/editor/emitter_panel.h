// The emitter status panel (dialog 102): every parameter of the emitter at
// the edit index as text, written back into that emitter as the user types.
//
// The three panels share the refresh protocol of runtime/panel_refresh.h:
// while a refresh is pending, the panel's notifications are not applied;
// otherwise every notification applies the whole panel.
#pragma once

#include "platform/ui/dialog.h"
#include "runtime/panel_refresh.h"

plat::INT_PTR EmitterPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
void ApplyEmitterPanel();
// The panel the refresh fills and the apply reads: the newest one created.
plat::HWND GetEmitterPanelWindow();

// A number as the panels show it: "%f", six decimals.
void SetDlgItemFloat(plat::HWND hDlg, int nIDDlgItem, float fValue);

// Text to number as the panels read it: leading blanks, an optional sign and
// digits; text that starts with no number gives 0.
float PanelTextToFloat(const char* text);
int PanelTextToInt(const char* text);
