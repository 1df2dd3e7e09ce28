// The interface over the main window, drawn with Dear ImGui: the menu bar,
// the panels, message boxes and the platform's modal windows (the file
// browser), and the focus facts they report. It reaches the window layer
// through the hooks InstallInterface registers (os/window.h). Only the
// platform layer includes this.
#pragma once

#include <functional>

#include <imgui.h>

#include "platform/os/os.h"

namespace plat {

// Registers the interface with the window layer; call before the main window
// is created. Without it the window shows the scene alone.
void InstallInterface();

// For the platform's own modal windows (the file dialog): a nested loop that
// draws the last scene and, inside each interface frame, `frame`, until
// `frame` returns true. The main loop does not step meanwhile. False at once
// headless or without a window, and when the application is asked to quit.
bool RunModalWindow(const std::function<bool()>& frame);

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
