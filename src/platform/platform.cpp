/*
 * Installs the interface before starting the window system, which calls the interface's hooks as
 * it starts; Shutdown only stops the window system.
 */
#include "platform/platform.h"

#include "platform/os/os.h"
#include "platform/ui/interface.h"

namespace plat {

bool Startup(const Options& options) {
  InstallInterface();
  return StartWindowSystem(options);
}

void Shutdown() { StopWindowSystem(); }

}  // namespace plat
