// The window record behind an HWND, shared by the window layer (os.cpp) and
// the dialog host (dialog.cpp). Only the platform layer includes this.
#pragma once

#include <string>

#include <SDL2/SDL.h>

#include "platform/os.h"

namespace plat {

struct DialogState;
struct ControlState;

struct Window {
  SDL_Window* sdl = nullptr;
  SDL_GLContext gl = nullptr;
  std::string glError;
  WNDPROC proc = nullptr;
  bool destroyed = false;
  bool shown = false;
  int clientWidth = 1280, clientHeight = 720;
  // Set on a panel (drawn by the interface, no window of the system's own)
  // and on each of its controls.
  DialogState* dialog = nullptr;
  ControlState* control = nullptr;
};

}  // namespace plat
