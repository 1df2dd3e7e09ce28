#include "platform/os/os.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/input/input.h"
#include "platform/input/input_device.h"
#include "platform/input/input_observer.h"
#include "platform/input/keycodes.h"
#include "platform/os/language.h"
#include "platform/os/window.h"
#include "platform/os/x11_pointer.h"
#include "resources/icon.h"

namespace plat {

namespace {

constexpr int MENU_BAR_HEIGHT = static_cast<int>(UI_FONT_SIZE + 2 * UI_FRAME_PADDING_Y);
constexpr int STATUS_BAR_HEIGHT = MENU_BAR_HEIGHT;
// What the window shows besides the scene: the menu bar above, the status line below.
constexpr int CHROME_HEIGHT = MENU_BAR_HEIGHT + STATUS_BAR_HEIGHT;
constexpr std::uint32_t FIXED_STEP_MS = 16;
constexpr int SCENE_WIDTH = 1280;
constexpr int SCENE_HEIGHT = 720;
// Room left for the window manager's frame when a window must fit the screen.
constexpr int FRAME_ROOM_X = 16;
constexpr int FRAME_ROOM_Y = 48;

struct State {
  Options options;
  std::string statusText;
  std::string statusSegment;
  SceneMarker marker;
  std::string clipboard;  // the process's own, headless
  bool started = false;
  InterfaceHooks ui;
  bool interfaceUp = false;  // the interface started over the main window
  std::unique_ptr<Window> main;
  std::deque<MSG> queue;
  std::vector<std::unique_ptr<DropFiles>> drops;  // records of queued drops
  std::unique_ptr<DropFiles> pendingDrop;          // files of a drop in progress
  std::vector<ShownMessage> messages;
  std::uint32_t virtualClock = 0;
  std::function<void(int, int, const SceneRect&)> showScene;
  bool modal = false;
  bool scriptFocusLost = false;  // a script made the window lose the foreground
  bool cursorScripted = false;   // a script moves the cursor, not the pointer
  std::deque<Answer> answers;    // a script's answers for the next boxes that offer a choice
  bool boxesScripted = false;    // a replay answers every box: none is shown
  bool quitRequested = false;    // a termination signal came: every box and browser gives way
} g;

// Set by SIGTERM and SIGINT; a lock-free atomic is safe to set in a handler.
std::atomic<bool> g_stopSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int) { g_stopSignal.store(true); }

// Ours, before the window system's (which would only queue a quit event that
// nobody reads while a long run holds the main thread).
void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

void Warn(const std::string& text) { std::fprintf(stderr, "glimmerloom: %s\n", text.c_str()); }

void ShowFrame(Window& w, const std::function<void()>& extra) {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w.sdl, &width, &height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  // Headless, nobody sees the window: the scene is not copied there.
  if (!g.options.headless) {
    glClearColor(0.75f, 0.75f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (g.showScene) g.showScene(width, height, PlaceScene(width, height));
  }
  if (g.interfaceUp) g.ui.draw(w, extra);
  SDL_GL_SwapWindow(w.sdl);
}

void Post(MSG m) { g.queue.push_back(m); }

// A termination signal (the window system turns it into a quit event): the
// main loop ends at its next message, and from now on no box or browser waits.
void RequestQuit() {
  if (!g.quitRequested) PostQuitMessage(0);
  g.quitRequested = true;
}

// The raw mouse's button for a window-system button: left, right, middle,
// then the extra buttons; -1 for none.
int RawButtonOf(Uint8 button) {
  static const int ORDER[] = {-1, 0, 2, 1, 3, 4, 5, 6, 7};
  return button < 9 ? ORDER[button] : -1;
}

// A window position as a scene pixel (the scene's own pixels, whatever its scale).
void SceneFromWindow(int wx, int wy, int& x, int& y) {
  const SceneRect r = CurrentScene();
  x = static_cast<int>(std::floor((wx - r.x) * static_cast<double>(SCENE_WIDTH) / r.width));
  y = static_cast<int>(std::floor((wy - r.y) * static_cast<double>(SCENE_HEIGHT) / r.height));
}

// The pointer moved over the window: the raw cursor, in scene pixels.
void RawCursorFromWindow(const SDL_MouseMotionEvent& motion) {
  int x = 0, y = 0;
  SceneFromWindow(motion.x, motion.y, x, y);
  RawCursor(x, y);
}

// Queues a drop; its record lives until its message has been handled.
void PostDrop(std::unique_ptr<DropFiles> drop) {
  NoteDrop(drop->paths);
  g.drops.push_back(std::move(drop));
  Post({g.main.get(), WM_DROPFILES, reinterpret_cast<WPARAM>(g.drops.back().get()), 0});
}

// Turns window-system events into messages and raw input.
// A signal that came since the last look asks the program to quit.
void TakeStopSignal() {
  if (g_stopSignal.load() && !g.quitRequested) RequestQuit();
}

void Pump() {
  TakeStopSignal();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (g.interfaceUp && g.ui.event(e)) continue;
    Window* w = g.main.get();
    switch (e.type) {
      case SDL_QUIT:  // a termination signal: stop in order, without asking
        RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        if (!w) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          NoteInput(InputEntry::Close);
          Post({w, WM_CLOSE, 0, 0});
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) RawReleaseAll();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;  // the device reports what is held, not the system's repeats
        const int code = KeyCodeFromSdlScancode(e.key.keysym.scancode);
        RawKeyEvent(code, e.type == SDL_KEYDOWN);
        if (w && e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && !InterfaceHoldsKeyboard())
          Post({w, WM_KEYDOWN, VK_ESCAPE, 0});
        break;
      }
      case SDL_MOUSEMOTION:
        RawCursorFromWindow(e.motion);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int button = RawButtonOf(e.button.button);
        // A press on a menu or panel is theirs, not the scene's; a release always counts.
        if (e.type == SDL_MOUSEBUTTONUP || !PointerOverInterface()) RawMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        // A wheel event carries a 16-bit delta, as the window message does.
        if (!PointerOverInterface())
          RawMouseWheel(static_cast<int>(std::clamp(e.wheel.y * 120LL, -32768LL, 32767LL)));
        break;
      case SDL_DROPBEGIN:
        g.pendingDrop = std::make_unique<DropFiles>();
        break;
      case SDL_DROPFILE:
        if (!g.pendingDrop) g.pendingDrop = std::make_unique<DropFiles>();
        g.pendingDrop->paths.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
        break;
      case SDL_DROPCOMPLETE:
        if (g.pendingDrop && !g.pendingDrop->paths.empty() && w) PostDrop(std::move(g.pendingDrop));
        g.pendingDrop.reset();
        break;
      default:
        break;
    }
  }
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDYES: return "yes";
    case IDNO: return "no";
    case IDCANCEL: return "cancel";
    default: return "ok";
  }
}

// Yes/no, ok/cancel and yes/no/cancel boxes; a lone OK is no choice.
bool OffersChoice(UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  return buttons == MB_YESNO || buttons == MB_YESNOCANCEL || buttons == MB_OKCANCEL;
}

// `given` where the box offers it, else the box's default.
int AnswerFor(Answer given, UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  switch (given) {
    case Answer::Yes: if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) return IDYES; break;
    case Answer::No: if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) return IDNO; break;
    case Answer::Ok: if (buttons == MB_OK || buttons == MB_OKCANCEL) return IDOK; break;
    case Answer::Cancel: if (buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL) return IDCANCEL; break;
    case Answer::Default: break;
  }
  return DefaultMessageBoxAnswer(type);
}

std::string OneLine(const char* text) {
  std::string s = text ? text : "";
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c != '\r') out += c;
  }
  return out;
}

}  // namespace

SceneRect PlaceScene(int windowWidth, int windowHeight) {
  const int areaHeight = std::max(1, windowHeight - CHROME_HEIGHT);
  windowWidth = std::max(1, windowWidth);
  if (windowWidth == SCENE_WIDTH && areaHeight == SCENE_HEIGHT) return {0, MENU_BAR_HEIGHT, SCENE_WIDTH, SCENE_HEIGHT};
  const double scale = std::min(windowWidth / static_cast<double>(SCENE_WIDTH), areaHeight / static_cast<double>(SCENE_HEIGHT));
  SceneRect r;
  r.width = std::max(1, static_cast<int>(std::lround(SCENE_WIDTH * scale)));
  r.height = std::max(1, static_cast<int>(std::lround(SCENE_HEIGHT * scale)));
  r.x = (windowWidth - r.width) / 2;
  r.y = MENU_BAR_HEIGHT + (areaHeight - r.height) / 2;
  return r;
}

namespace {
void CurrentWindowSize(int& width, int& height) {
  width = SCENE_WIDTH;
  height = SCENE_HEIGHT + CHROME_HEIGHT;
  if (g.main && g.main->sdl && !g.options.headless) SDL_GetWindowSize(g.main->sdl, &width, &height);
}
}  // namespace

SceneRect CurrentScene() {
  int width = 0, height = 0;
  CurrentWindowSize(width, height);
  return PlaceScene(width, height);
}

SceneRect CurrentStatusBar() {
  int width = 0, height = 0;
  CurrentWindowSize(width, height);
  return {0, std::max(0, height - STATUS_BAR_HEIGHT), width, STATUS_BAR_HEIGHT};
}

double SceneScale() { return CurrentScene().width / static_cast<double>(SCENE_WIDTH); }

int DefaultMessageBoxAnswer(UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  const bool second = (type & MB_DEFBUTTON2) != 0;
  if (buttons == MB_YESNO) return second ? IDNO : IDYES;
  if (buttons == MB_YESNOCANCEL) return (type & MB_DEFBUTTON3) ? IDCANCEL : second ? IDNO : IDYES;
  if (buttons == MB_OKCANCEL) return second ? IDCANCEL : IDOK;
  return IDOK;
}

void SetInterfaceHooks(const InterfaceHooks& hooks) { g.ui = hooks; }

void ShowWindowFrame(Window& w, const std::function<void()>& extra) { ShowFrame(w, extra); }

void SetModal(bool modal) { g.modal = modal; }

bool PumpModalEvents(const std::function<void(const SDL_Event&)>& toInterface) {
  TakeStopSignal();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (toInterface) toInterface(e);
    switch (e.type) {
      case SDL_QUIT:
        RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) RawReleaseAll();
        break;
      // Keys and buttons let go meanwhile are let go in the raw tables too;
      // what is pressed belongs to the modal window.
      case SDL_KEYUP:
        RawKeyEvent(KeyCodeFromSdlScancode(e.key.keysym.scancode), false);
        break;
      case SDL_MOUSEBUTTONUP:
        RawMouseButton(RawButtonOf(e.button.button), false);
        break;
      case SDL_MOUSEMOTION:
        RawCursorFromWindow(e.motion);
        break;
      case SDL_DROPFILE:  // nothing is dropped on a window that waits for an answer
      case SDL_DROPTEXT:
        SDL_free(e.drop.file);
        break;
      default:
        break;
    }
  }
  return !g.quitRequested;
}

int EscapeMessageBoxAnswer(UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  if (buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL) return IDCANCEL;
  if (buttons == MB_YESNO) return IDNO;
  return IDOK;
}

bool QuitRequested() { return g.quitRequested || g_stopSignal.load(); }

const std::atomic<bool>& StopSignal() { return g_stopSignal; }

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  if (!drop) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->paths.size());
  if (index >= drop->paths.size()) return 0;
  const std::string& path = drop->paths[index];
  if (buffer && size > 0) {
    const std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
  }
  return static_cast<UINT>(path.size());
}

void DragFinish(HDROP) {}

bool StartWindowSystem(const Options& options) {
  g.options = options;
  g.quitRequested = false;
  SetLanguage(options.language);
  // The input devices ask the window whether the editor has the input.
  FocusSource focus;
  focus.windowHasFocus = MainWindowHasFocus;
  focus.interfaceHoldsKeyboard = InterfaceHoldsKeyboard;
  SetFocusSource(focus);
  if (options.headless && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  InstallStopSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    Warn(std::string("cannot open the display: ") + SDL_GetError());
    if (!options.headless) Warn("to run without a display, add --headless (see --help)");
    return false;
  }
  g.started = true;
  return true;
}

void StopWindowSystem() {
  if (g.interfaceUp) {
    g.ui.stop();
    g.interfaceUp = false;
  }
  if (g.main) {
    if (g.main->gl) SDL_GL_DeleteContext(g.main->gl);
    if (g.main->sdl) SDL_DestroyWindow(g.main->sdl);
    g.main.reset();
  }
  g.queue.clear();
  g.drops.clear();
  g.showScene = nullptr;
  if (g.started) SDL_Quit();
  g.started = false;
}

const Options& CurrentOptions() { return g.options; }

void GetDesktopSize(int& width, int& height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    width = mode.w;
    height = mode.h;
  } else {
    width = 1280;
    height = 720;
  }
}

void GetOuterSize(int clientWidth, int clientHeight, int& width, int& height) {
  width = clientWidth;
  height = clientHeight + CHROME_HEIGHT;
  if (g.main && g.main->sdl) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(g.main->sdl, &top, &left, &bottom, &right) == 0) {
      width += left + right;
      height += top + bottom;
    }
  }
}

HWND CreateMainWindow(const WindowDesc& desc, int x, int y) {
  auto w = std::make_unique<Window>();
  w->proc = desc.proc;
  w->clientWidth = desc.clientWidth;
  w->clientHeight = desc.clientHeight;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  // A window that does not fit the screen (with room for its frame) is made
  // smaller, the scene scaled in it, and placed on the screen.
  int clientWidth = desc.clientWidth, clientHeight = desc.clientHeight;
  SDL_Rect usable;
  if (!g.options.headless && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int roomWidth = usable.w - FRAME_ROOM_X, roomHeight = usable.h - FRAME_ROOM_Y - CHROME_HEIGHT;
    if (roomWidth > 0 && roomHeight > 0 && (clientWidth > roomWidth || clientHeight > roomHeight)) {
      const double scale = std::min(roomWidth / static_cast<double>(clientWidth), roomHeight / static_cast<double>(clientHeight));
      clientWidth = static_cast<int>(clientWidth * scale);
      clientHeight = static_cast<int>(clientHeight * scale);
      // Centred; the window manager puts its frame at this place.
      x = usable.x + (usable.w - FRAME_ROOM_X - clientWidth) / 2;
      y = usable.y + (roomHeight - clientHeight) / 2;
    }
  }
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  w->sdl = SDL_CreateWindow(desc.title, x, y, clientWidth, clientHeight + CHROME_HEIGHT, flags | SDL_WINDOW_OPENGL);
  if (!w->sdl) {
    // No OpenGL on this display: keep a plain window so start-up can report it in order.
    w->glError = SDL_GetError();
    w->sdl = SDL_CreateWindow(desc.title, x, y, clientWidth, clientHeight + CHROME_HEIGHT, flags);
  }
  if (!w->sdl) {
    Warn(std::string("cannot create the window: ") + SDL_GetError());
    return nullptr;
  }
  const auto icon = res::KittyIconPixels();
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.data()), res::ICON_SIZE,
                                                                res::ICON_SIZE, 32, res::ICON_SIZE * 4,
                                                                SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(w->sdl, surface);
    SDL_FreeSurface(surface);
  }
  SDL_SetWindowMinimumSize(w->sdl, 320, 180 + CHROME_HEIGHT);
  if (SDL_Cursor* cross = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR)) SDL_SetCursor(cross);
  SDL_EventState(SDL_DROPFILE, desc.acceptFiles ? SDL_ENABLE : SDL_DISABLE);
  if (w->glError.empty()) w->gl = SDL_GL_CreateContext(w->sdl);
  if (!w->gl) {
    if (w->glError.empty()) w->glError = SDL_GetError();
  } else {
    SDL_GL_MakeCurrent(w->sdl, w->gl);
    SDL_GL_SetSwapInterval(g.options.headless ? 0 : 1);
    if (epoxy_gl_version() < 33) w->glError = "OpenGL 3.3 is not available";
    else if (g.ui.start) g.interfaceUp = g.ui.start(*w);
  }
  g.main = std::move(w);
  if (g.main->proc) g.main->proc(g.main.get(), WM_CREATE, 0, 0);
  return g.main.get();
}

HWND GetMainWindow() { return g.main.get(); }

void ShowWindow(HWND hwnd, int nCmdShow) {
  if (hwnd && hwnd->show) {
    hwnd->show(hwnd, nCmdShow != SW_HIDE);
    return;
  }
  if (!hwnd || hwnd->destroyed || g.options.headless) return;
  SDL_ShowWindow(hwnd->sdl);
  hwnd->shown = true;
}

void UpdateWindow(HWND hwnd) {
  if (hwnd && hwnd->shown && hwnd->gl) ShowFrame(*hwnd, nullptr);
}

void DestroyWindow(HWND hwnd) {
  if (!hwnd || hwnd->destroyed) return;
  hwnd->destroyed = true;
  if (hwnd->sdl) SDL_HideWindow(hwnd->sdl);
  if (hwnd->proc) hwnd->proc(hwnd, WM_DESTROY, 0, 0);
}

bool IsWindowDestroyed(HWND hwnd) { return !hwnd || hwnd->destroyed; }

void PostQuitMessage(int exitCode) { Post({nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0}); }

void PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { Post({hwnd, message, wParam, lParam}); }

bool PeekMessage(MSG* msg) {
  if (g.queue.empty() && g.started) Pump();
  if (g.queue.empty()) {
    // Drop records whose messages have all been handled.
    g.drops.clear();
    return false;
  }
  *msg = g.queue.front();
  g.queue.pop_front();
  return true;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd || msg->hwnd->destroyed || !msg->hwnd->proc) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

void WaitForEvent(std::uint32_t milliseconds) {
  if (g.options.fixedStep || !g.started || milliseconds == 0) return;
  SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
}

int MenuBarHeight() { return MENU_BAR_HEIGHT; }

int StatusBarHeight() { return STATUS_BAR_HEIGHT; }

void SetClipboardText(const std::string& text) {
  g.clipboard = text;
  if (!g.options.headless && g.started) SDL_SetClipboardText(text.c_str());
}

std::string GetClipboardText() {
  if (g.options.headless || !g.started) return g.clipboard;
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  // Text another program put there is input from outside.
  if (out != g.clipboard) {
    NoteInput(InputEntry::Clipboard, 0, 0, 0, out);
    g.clipboard = out;
  }
  return out;
}

std::string WindowSystemVersion() {
  SDL_version v;
  SDL_GetVersion(&v);
  return "SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

void SetStatusText(const std::string& text) { g.statusText = text; }

const std::string& StatusText() { return g.statusText; }

void SetStatusSegment(const std::string& text) { g.statusSegment = text; }

const std::string& StatusSegment() { return g.statusSegment; }

void SetSceneMarker(const SceneMarker& marker) { g.marker = marker; }

const SceneMarker& GetSceneMarker() { return g.marker; }

int MessageBox(HWND, const char* rawText, const char* rawCaption, UINT type) {
  // The texts as the interface's language shows them, everywhere they go.
  const std::string shownText = DisplayText(rawText ? rawText : "");
  const std::string shownCaption = DisplayText(rawCaption ? rawCaption : "");
  const char* text = shownText.c_str();
  const char* caption = shownCaption.c_str();
  int answer;
  Window* w = g.main.get();
  const bool choice = OffersChoice(type);
  const bool queued = choice && !g.answers.empty();
  TakeStopSignal();
  if (g.quitRequested) {
    // The editor is ending: the box gives way at once with the answer that does nothing.
    answer = EscapeMessageBoxAnswer(type);
    std::fprintf(stderr, "MessageBox: %s | %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
    std::fflush(stderr);
  } else if (queued || g.options.headless || g.options.answer != Answer::Default || g.boxesScripted) {
    // Answered without being shown: by a script's answer for this box, else the run's.
    answer = AnswerFor(queued ? g.answers.front() : g.options.answer, type);
    if (queued) g.answers.pop_front();
    std::fprintf(stderr, "MessageBox: %s | %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
    std::fflush(stderr);
  } else if (w && w->gl && g.interfaceUp && g.ui.messageBox && !w->destroyed) {
    SDL_ShowWindow(w->sdl);
    w->shown = true;
    answer = g.ui.messageBox(*w, text, caption, type);
  } else {
    // No window to draw in yet (or any more): the window system's own box.
    const UINT buttons = type & MB_TYPEMASK;
    const std::string no = DisplayText("いいえ"), yes = DisplayText("はい");
    const std::string cancel = DisplayText("キャンセル");
    SDL_MessageBoxButtonData yesNo[] = {{0, IDCANCEL, cancel.c_str()}, {0, IDNO, no.c_str()}, {0, IDYES, yes.c_str()}};
    SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"}};
    const int def = DefaultMessageBoxAnswer(type);
    for (auto& b : yesNo)
      if (b.buttonid == def) b.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Yes/No shows the last two; Yes/No/Cancel all three, Cancel on Escape.
    if (buttons == MB_YESNOCANCEL) yesNo[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    const bool withCancel = buttons == MB_YESNOCANCEL, question = buttons == MB_YESNO || withCancel;
    SDL_MessageBoxData data{};
    data.flags = (type & MB_ICONMASK) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    data.title = caption;
    data.message = text;
    data.numbuttons = withCancel ? 3 : question ? 2 : 1;
    data.buttons = withCancel ? yesNo : question ? yesNo + 1 : ok;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed <= 0) {
      std::fprintf(stderr, "MessageBox: %s | %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
      pressed = def;
    }
    answer = pressed;
  }
  g.messages.push_back({shownCaption, shownText, AnswerName(answer)});
  if (choice) NoteInput(InputEntry::Answer, answer);
  return answer;
}

const std::vector<ShownMessage>& ShownMessages() { return g.messages; }

std::uint32_t TimeGetTime() {
  if (g.options.fixedStep) return g.virtualClock += FIXED_STEP_MS;
  return SDL_GetTicks();
}
void TimeBeginPeriod(UINT) {}
void TimeEndPeriod(UINT) {}
// In fixed-step mode the counter follows the virtual clock (microsecond
// ticks), so what is measured, and drawn, repeats exactly from run to run.
constexpr std::int64_t VIRTUAL_COUNTER_FREQUENCY = 1000000;
std::int64_t QueryPerformanceCounter() {
  if (g.options.fixedStep) return static_cast<std::int64_t>(g.virtualClock) * (VIRTUAL_COUNTER_FREQUENCY / 1000);
  return static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}
std::int64_t QueryPerformanceFrequency() {
  if (g.options.fixedStep) return VIRTUAL_COUNTER_FREQUENCY;
  return static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
}

bool HasGraphicsContext(HWND hwnd) { return hwnd && hwnd->gl && hwnd->glError.empty(); }
std::string GraphicsContextError(HWND hwnd) {
  if (!hwnd) return "no window";
  return hwnd->glError;
}

void SetSceneSource(std::function<void(int, int, const SceneRect&)> showScene) { g.showScene = std::move(showScene); }

void PresentWindow() {
  Window* w = g.main.get();
  if (!w || !w->gl || w->destroyed) return;
  ShowFrame(*w, nullptr);
}

bool MainWindowHasFocus() {
  const Window* w = g.main.get();
  if (!w || w->destroyed || g.modal || g.scriptFocusLost) return false;
  if (g.options.headless) return true;
  const Uint32 flags = SDL_GetWindowFlags(w->sdl);
  return (flags & SDL_WINDOW_INPUT_FOCUS) && !(flags & SDL_WINDOW_MINIMIZED);
}

bool InterfaceHoldsKeyboard() { return g.interfaceUp && g.ui.holdsKeyboard(); }

bool PointerOverInterface() { return g.interfaceUp && g.ui.pointerOver(); }

bool SystemCursorPos(int& x, int& y) {
  if (g.options.headless || !g.started || g.cursorScripted) return false;
  // On X the server is asked directly: the window system's cached global
  // position misses pointer warps (as automation tools make them).
  if (g.main && QueryX11Pointer(g.main->sdl, x, y)) return true;
  SDL_GetGlobalMouseState(&x, &y);
  return true;
}

void ClientOrigin(int& x, int& y) {
  x = y = 0;
  if (g.main && g.main->sdl && !g.options.headless && !QueryX11WindowOrigin(g.main->sdl, x, y))
    SDL_GetWindowPosition(g.main->sdl, &x, &y);
  const SceneRect r = CurrentScene();
  x += r.x;
  y += r.y;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  int x = 0, y = 0;
  if (SystemCursorPos(x, y)) {
    point->x = x;
    point->y = y;
    return TRUE;
  }
  // Headless or scripted: the scripted position in scene pixels.
  ClientOrigin(x, y);
  const double scale = SceneScale();
  point->x = x + static_cast<LONG>(std::lround(RawCursorX() * scale));
  point->y = y + static_cast<LONG>(std::lround(RawCursorY() * scale));
  return TRUE;
}

// Client coordinates are scene pixels, whatever the scene's scale in the window.
BOOL ScreenToClient(HWND, POINT* point) {
  if (!point) return FALSE;
  int x = 0, y = 0;
  ClientOrigin(x, y);
  const double scale = SceneScale();
  point->x = static_cast<LONG>(std::floor((point->x - x) / scale));
  point->y = static_cast<LONG>(std::floor((point->y - y) / scale));
  return TRUE;
}

void PostDropFiles(const std::vector<std::string>& paths) {
  if (!g.main) return;
  auto drop = std::make_unique<DropFiles>();
  drop->paths = paths;  // one gesture, all its files
  PostDrop(std::move(drop));
}

void SetCursorScripted() { g.cursorScripted = true; }

bool InterfaceTakesKey(int keyCode, bool down) { return g.interfaceUp && g.ui.key && g.ui.key(keyCode, down); }

void SetScriptFocusLost(bool lost) { g.scriptFocusLost = lost; }

void QueueMessageBoxAnswer(Answer answer) { g.answers.push_back(answer); }

void SetMessageBoxesScripted(bool scripted) { g.boxesScripted = scripted; }

}  // namespace plat
