// The window record behind an HWND, and the seam where the window layer and
// the interface meet. Only the platform layer includes this.
//
// The interface (ui/) registers its hooks at start; the window layer calls
// them and never includes the interface. Without hooks the window shows the
// scene alone, with no menu bar, panels or boxes of its own.
#pragma once

#include <functional>
#include <string>

#include <SDL2/SDL.h>

#include "platform/math/d3d_types.h"

namespace plat {

// The menu bar is one line of the 18-pixel interface font with 3 pixels above and below.
constexpr float UI_FONT_SIZE = 18.0f;
constexpr float UI_FRAME_PADDING_Y = 3.0f;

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
  // ShowWindow on a window the interface draws (a panel) goes here.
  void (*show)(Window* window, bool show) = nullptr;
};

// What the interface lends the window layer.
struct InterfaceHooks {
  // After the main window's OpenGL 3.3 context exists; false: no interface.
  bool (*start)(Window& main) = nullptr;
  void (*stop)() = nullptr;
  // Every window-system event the window layer takes, before it acts on it;
  // true when the interface takes it for itself (a key that drives a menu).
  bool (*event)(const SDL_Event& event) = nullptr;
  // A scripted key, with the same meaning.
  bool (*key)(int keyCode, bool down) = nullptr;
  // One frame of the interface over the scene, then `extra` (a modal window).
  void (*draw)(Window& main, const std::function<void()>& extra) = nullptr;
  // The focus facts: a panel or an open menu holds the keyboard; the pointer
  // is over the interface, so its clicks and wheel belong there.
  bool (*holdsKeyboard)() = nullptr;
  bool (*pointerOver)() = nullptr;
  // A modal message box drawn in the window until answered.
  int (*messageBox)(Window& main, const char* text, const char* caption, UINT type) = nullptr;
};
void SetInterfaceHooks(const InterfaceHooks& hooks);

// For the interface's modal loops: one shown frame (scene, interface, then
// `extra`); the main window counted as not receiving input while modal.
void ShowWindowFrame(Window& w, const std::function<void()>& extra);
void SetModal(bool modal);
// Every modal loop's events, taken as the main loop takes them: each goes to
// `toInterface` first (the pointer and the keys the interface reads); keys
// and mouse buttons let go reach the raw tables as releases (a press belongs
// to the modal window), the pointer moves the raw cursor, a lost focus lets
// everything go, drops are refused, and a termination signal asks the whole
// program to quit. False once it has been asked to: the loop must end.
bool PumpModalEvents(const std::function<void(const SDL_Event&)>& toInterface);
// The answer Enter gives a box of this type.
int DefaultMessageBoxAnswer(UINT type);
// The answer Escape gives a box of this type, the one that does nothing
// (Cancel where offered, else No, else OK); every box gives it when the
// program is asked to quit.
int EscapeMessageBoxAnswer(UINT type);

}  // namespace plat
