// Window, messages, message boxes, timers and the automation hooks: the
// window layer over SDL2. The interface (menu bar, panels, file browser; see
// ui/) draws into its window through hooks it registers at start
// (os/window.h), so this layer never includes it.
//
// The shell sees one main window whose procedure receives messages (create,
// close, destroy, key down, command, dropped files); messages are taken with
// PeekMessage and handed back with DispatchMessage. Message boxes are modal:
// they run their own loop until answered, and the main loop does not step
// meanwhile. In headless mode nothing is shown: boxes are answered from the
// command line and written to standard error.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/math/d3d_types.h"
#include "platform/os/options.h"

namespace plat {


constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr WPARAM VK_ESCAPE = 0x1B;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Files dropped on the window in one gesture; the handle travels in WM_DROPFILES' wParam.
struct DropFiles {
  std::vector<std::string> paths;
};
using HDROP = DropFiles*;
// Index 0xFFFFFFFF asks for the count. Otherwise copies path `index` into
// `buffer` (cut to size - 1 characters, zero-terminated) and returns its
// length without the terminator, 0 when there is no such file.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// The platform owns the drop record and frees it after dispatch; this only marks it done.
void DragFinish(HDROP drop);

struct WindowDesc {
  const char* className = "";
  const char* title = "";
  WNDPROC proc = nullptr;
  int clientWidth = 1280;   // the scene below the menu bar
  int clientHeight = 720;
  bool acceptFiles = true;
};

// Starts the window system: video, timers, events. False with a message on
// standard error when the display cannot be opened. (The program starts the
// whole platform through platform/platform.h, which also brings the interface.)
bool StartWindowSystem(const Options& options);
void StopWindowSystem();
const Options& CurrentOptions();

// Desktop size in pixels.
void GetDesktopSize(int& width, int& height);

// Creates the main window (hidden until ShowWindow) with its OpenGL context;
// WM_CREATE reaches the procedure before this returns. Null on failure.
HWND CreateMainWindow(const WindowDesc& desc, int x, int y);
HWND GetMainWindow();
// Outer size of the window for a client area of the given size (title bar and
// borders included as far as the window system tells).
void GetOuterSize(int clientWidth, int clientHeight, int& width, int& height);
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
void ShowWindow(HWND hwnd, int nCmdShow = SW_SHOW);
void UpdateWindow(HWND hwnd);
// Sends WM_DESTROY; the window disappears. Its graphics context stays until Shutdown.
void DestroyWindow(HWND hwnd);
bool IsWindowDestroyed(HWND hwnd);
void PostQuitMessage(int exitCode);
void PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool PeekMessage(MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Waits until an event arrives or `milliseconds` pass (returns at once in fixed-step mode).
void WaitForEvent(std::uint32_t milliseconds);
// The system clipboard's text (UTF-8); headless, or without a window
// system, a clipboard of the process's own.
void SetClipboardText(const std::string& text);
std::string GetClipboardText();

// "SDL 2.26.5": the window system library the program runs on.
std::string WindowSystemVersion();
// Height of the menu bar above the scene, in pixels.
int MenuBarHeight();
// The status line under the scene: one line of text across the window, which
// covers neither the scene nor its overlay.
int StatusBarHeight();
void SetStatusText(const std::string& text);
const std::string& StatusText();
// A second text at the status line's right end (the preview's state): kept
// apart from the first, which says where the effect stands.
void SetStatusSegment(const std::string& text);
const std::string& StatusSegment();
// A mark the window draws over the scene at a point of it (scene pixels,
// 1280 x 720, from the top left): never part of the scene's own picture, so
// screenshots and exports do not show it.
struct SceneMarker {
  bool shown = false;
  float x = 0.0f, y = 0.0f;
};
void SetSceneMarker(const SceneMarker& marker);
const SceneMarker& GetSceneMarker();

// Modal message box; returns IDOK, IDYES, IDNO or IDCANCEL. Once the
// program is asked to quit (a termination signal), a box is not shown, or
// stops waiting, and gives the answer that does nothing: Cancel where the
// box offers it, else No, else OK (never its default, which may be Yes).
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Whether a termination signal asked the program to quit: WM_QUIT is
// posted once, and every box and file browser from then on gives way at once.
bool QuitRequested();
// Set, from any thread's point of view, once SIGTERM or SIGINT has come (the
// window system starts with handlers of ours for both). Runs that take long
// within one step, a loop search or a prewarm, look at it as they go, so a
// signal stops them within a moment, not when they are done.
const std::atomic<bool>& StopSignal();
struct ShownMessage {
  std::string caption, text, answer;
};
const std::vector<ShownMessage>& ShownMessages();

// Milliseconds from an arbitrary start, wrapping at 2^32. In fixed-step mode
// every call advances a virtual clock by exactly 16 ms.
std::uint32_t TimeGetTime();
void TimeBeginPeriod(UINT milliseconds);
void TimeEndPeriod(UINT milliseconds);
std::int64_t QueryPerformanceCounter();
std::int64_t QueryPerformanceFrequency();

// The graphics context of the window, for device creation.
bool HasGraphicsContext(HWND hwnd);
std::string GraphicsContextError(HWND hwnd);
// Where the window shows the 1280x720 scene, in window pixels from its
// top-left corner: between the menu bar and the status line, 1:1 at the
// window's own size, else scaled to fit that area with its aspect kept (bars
// at the sides or top and bottom).
struct SceneRect {
  int x = 0, y = 0, width = 1280, height = 720;
};
SceneRect PlaceScene(int windowWidth, int windowHeight);
// The scene as the main window shows it now.
SceneRect CurrentScene();
// Where the status line is now: across the bottom of the window.
SceneRect CurrentStatusBar();
// The window layer draws the scene and its interface when the device presents.
// `showScene` copies the back buffer into the window's scene rectangle.
void SetSceneSource(std::function<void(int windowWidth, int windowHeight, const SceneRect& rect)> showScene);
void PresentWindow();

// What the window layer knows for the input devices (the rule that turns
// these into "the editor has the input" lives in the platform's input):
// whether the main window receives keyboard input (it exists, is focused and
// not minimised, no message box is up, and no script took the focus away);
// whether the interface (an open menu, a panel) holds the keyboard; whether
// the pointer is over the interface, so its clicks and wheel belong there.
bool MainWindowHasFocus();
bool InterfaceHoldsKeyboard();
bool PointerOverInterface();
// The pointer's screen position from the window system; false when there is
// none to ask (headless) or a script drives the cursor.
bool SystemCursorPos(int& x, int& y);
// Screen position of the scene's top-left pixel.
void ClientOrigin(int& x, int& y);
// Window pixels per scene pixel (1 unless the window is resized or too small).
double SceneScale();

// The system cursor: screen pixels, and the window's client (scene) pixels.
struct POINT {
  LONG x = 0, y = 0;
};
BOOL GetCursorPos(POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);

// For automation, whose script events reach the window as the matching user
// action would: one drop of `paths` on the main window; the cursor driven by
// the script from now on instead of the pointer; the window losing (true) or
// regaining (false) the foreground.
void PostDropFiles(const std::vector<std::string>& paths);
// A scripted key offered to the interface first, as a typed one is: true when
// it takes the key (a key that opens or drives a menu).
bool InterfaceTakesKey(int keyCode, bool down);
void SetCursorScripted();
void SetScriptFocusLost(bool lost);
// An answer for the next message box that offers a choice (yes/no, ok/cancel,
// yes/no/cancel): that box is not shown and takes it (one it does not offer
// gives its default), before --answer is asked. Answers queue in order.
void QueueMessageBoxAnswer(Answer answer);
// A recording's replay answers every box, in a window too: none is shown, and
// one without a queued answer takes its default (a lone OK, as recorded).
void SetMessageBoxesScripted(bool scripted);

}  // namespace plat
