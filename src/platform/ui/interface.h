// The interface over the main window, drawn with Dear ImGui: the menu bar,
// the panels, message boxes and the platform's modal windows (the file
// browser), and the focus facts they report. It reaches the window layer
// through the hooks InstallInterface registers (os/window.h). Only the
// platform layer includes this.
#pragma once

#include <functional>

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

}  // namespace plat
