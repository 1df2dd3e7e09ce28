// Kept apart from the window layer: Xlib's headers define names (Window,
// None, Bool, ...) that clash with ours.
#include "platform/os/x11_pointer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace plat {
namespace {

// The X display and window behind an SDL window; false when it is not on X.
bool OnX11(SDL_Window* window, SDL_SysWMinfo& info) {
  if (!window) return false;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool QueryX11Pointer(SDL_Window* window, int& x, int& y) {
  SDL_SysWMinfo info;
  if (!OnX11(window, info)) return false;
  Display* display = info.info.x11.display;
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask))
    return false;
  x = rootX;
  y = rootY;
  return true;
}

bool QueryX11WindowOrigin(SDL_Window* window, int& x, int& y) {
  SDL_SysWMinfo info;
  if (!OnX11(window, info)) return false;
  Display* display = info.info.x11.display;
  ::Window child = 0;
  return XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}

}  // namespace plat
