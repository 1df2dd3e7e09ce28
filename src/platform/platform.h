// Starts and stops the platform as a whole: the window system (os/) with the
// interface (ui/: menu bar, panels, message boxes, file browser) installed
// over it. The program and the tests that open a window start here.
#pragma once

#include "platform/os/options.h"

namespace plat {

// False with a message on standard error when the display cannot be opened.
bool Startup(const Options& options);
void Shutdown();

}  // namespace plat
