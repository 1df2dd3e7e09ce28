// The interface's share of each window frame: the menu bar, the panels and
// the buttons that message boxes and panels have in common. Drawn with Dear
// ImGui; only the platform layer includes this.
#pragma once

#include <imgui.h>

#include "platform/os.h"

namespace plat {

// Adds the panels' font to the atlas (after the interface font) and sets the
// interface's panel behaviour. Call once, before the first frame.
void InitDialogInterface();
// Menu 101 over the scene; a chosen item posts WM_COMMAND to the main window.
void DrawMenuBar();
// Every shown panel. Also tells the interface to hold the keyboard while a
// panel has the focus.
void DrawDialogs();
// ShowWindow on a panel: SW_HIDE hides it, anything else shows it (and gives
// it the focus once the main window is on screen).
void ShowDialog(HWND dialog, bool show);
// A push button; the default one carries the thick frame of a default button.
bool InterfaceButton(const char* label, const ImVec2& size, bool isDefault);

}  // namespace plat
