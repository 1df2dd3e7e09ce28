// The emitter status panel (dialog 102): every parameter of the emitter at
// the edit index as text, written back into that emitter as the user types.
//
// Refresh protocol, shared by the three panels: whoever changes what a panel
// shows behind its back requests a refresh; the shell's update fills the
// panel at the end of the frame. While a refresh is pending, the panel's
// notifications (including the ones its own filling causes) are not applied;
// otherwise every notification applies the whole panel.
#pragma once

#include "platform/dialog.h"

plat::INT_PTR EmitterPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
void SetEmitterPanelRefresh(bool bRefresh);
void RefreshEmitterPanel();
void ApplyEmitterPanel();
bool IsEmitterPanelRefreshPending();
// The panel the refresh fills and the apply reads: the newest one created.
plat::HWND GetEmitterPanelWindow();

// A number as the panels show it: "%f", six decimals.
void SetDlgItemFloat(plat::HWND hDlg, int nIDDlgItem, float fValue);

// Text to number as the panels read it: leading blanks, an optional sign and
// digits; text that starts with no number gives 0.
float PanelTextToFloat(const char* text);
int PanelTextToInt(const char* text);
