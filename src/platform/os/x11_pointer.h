// The pointer's position on the X screen, asked of the server itself.
#pragma once

struct SDL_Window;

namespace plat {

// False when the window is not on X (or the server does not answer).
bool QueryX11Pointer(SDL_Window* window, int& x, int& y);
// The screen position of the window's top-left client pixel, asked of the
// server: the window system's own figure can lag behind a window manager
// that moved the window (maximising it, say).
bool QueryX11WindowOrigin(SDL_Window* window, int& x, int& y);

}  // namespace plat
