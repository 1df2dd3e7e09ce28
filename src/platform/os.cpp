/*
 * Provides a Win32-style window, message and timing layer on top of SDL2, with an OpenGL 3.3 core
 * context and a Dear ImGui interface drawn over the scene. Everything shares the single `State`
 * object `g`. Startup must run first, then CreateMainWindow, and Shutdown tears down in reverse.
 * PeekMessage pumps SDL events only when the message queue is empty. Pump turns events into posted
 * MSG records and raw input calls, and DispatchMessage hands each message to the window's proc.
 * Message boxes and modal windows run their own event loops and draw through ShowFrame. In
 * fixed-step mode a virtual clock replaces real time.
 */
#include "platform/os.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/dialog.h"
#include "platform/file_dialog.h"
#include "platform/input_device.h"
#include "platform/interface.h"
#include "platform/x11_pointer.h"
#include "platform/keycodes.h"
#include "platform/window.h"
#include "resources/icon.h"

namespace plat {

namespace {

// The menu bar is one line of the 18-pixel interface font with 3 pixels above and below.
constexpr float UI_FONT_SIZE = 18.0f;
constexpr float UI_FRAME_PADDING_Y = 3.0f;
// 18 + 2 * 3 = 24 pixels. The window is created this much taller than the client size, and cursor
// and origin conversions shift by it.
constexpr int MENU_BAR_HEIGHT = static_cast<int>(UI_FONT_SIZE + 2 * UI_FRAME_PADDING_Y);
// Each TimeGetTime call in fixed-step mode advances the virtual clock by this many milliseconds.
constexpr std::uint32_t FIXED_STEP_MS = 16;

// Tried in order; the first file that opens and loads becomes the interface font.
const char* const JAPANESE_FONTS[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

// The one instance `g` holds all platform state; every function in this file reads or changes it.
struct State {
  Options options;
  bool started = false;
  bool imgui = false;
  std::unique_ptr<Window> main;
  // Messages in FIFO order, filled by Post and drained by PeekMessage.
  std::deque<MSG> queue;
  std::vector<std::unique_ptr<DropFiles>> drops;  // records of queued drops
  std::unique_ptr<DropFiles> pendingDrop;          // files of a drop in progress
  std::vector<ShownMessage> messages;
  // Milliseconds advanced only by TimeGetTime in fixed-step mode; QueryPerformanceCounter reads it
  // without advancing it.
  std::uint32_t virtualClock = 0;
  // Called with the drawable width and height and the menu bar height, so the scene can draw below
  // the bar.
  std::function<void(int, int, int)> showScene;
  // True while RunModalBox or RunModalWindow runs; MainWindowHasFocus reports false meanwhile.
  bool modal = false;
  std::deque<SDL_Event> uiKeys;  // key and text events waiting for the interface
  Uint16 uiMods = 0;             // modifier keys with the last key the interface was given
  bool scriptFocusLost = false;  // a script made the window lose the foreground
  bool cursorScripted = false;   // a script moves the cursor, not the pointer
} g;

void Warn(const std::string& text) { std::fprintf(stderr, "glimmerloom: %s\n", text.c_str()); }

// Needs the window's GL context to be current. Setting `g.imgui` at the end is what enables every
// other ImGui call in this file.
void InitInterface(Window& w) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the user's files
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.FramePadding.y = UI_FRAME_PADDING_Y;
  style.WindowRounding = 0.0f;
  bool fontLoaded = false;
  for (const char* path : JAPANESE_FONTS) {
    // The file is opened first so a path that does not exist is skipped without asking the font
    // atlas to load it.
    if (FILE* f = std::fopen(path, "rb")) {
      std::fclose(f);
      if (io.Fonts->AddFontFromFileTTF(path, UI_FONT_SIZE, nullptr, io.Fonts->GetGlyphRangesJapanese())) {
        fontLoaded = true;
        break;
      }
    }
  }
  // The default font is given the same pixel size, so MENU_BAR_HEIGHT still matches the drawn bar.
  if (!fontLoaded) {
    Warn("warning: no Japanese font found (install the fonts-ipafont-gothic package); "
         "Japanese text will show as placeholders");
    ImFontConfig config;
    config.SizePixels = UI_FONT_SIZE;
    io.Fonts->AddFontDefault(&config);
  }
  InitDialogInterface();
  ImGui_ImplSDL2_InitForOpenGL(w.sdl, w.gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  g.imgui = true;
}

// Hands the interface the queued key and text events, at most one key press
// a frame and never two changes of one key, so a key pressed and released
// between two frames still reaches a text field.
void FeedInterfaceKeys() {
  bool pressed = false;
  SDL_Scancode changed[8];
  int changedCount = 0;
  // Example: the queue holds "down A", "text a", "up A". The down is fed and sets `pressed`, the
  // text event is fed, and the up stops the loop. The release stays queued and is fed next frame,
  // so the field sees the press in one frame and the release in the next.
  while (!g.uiKeys.empty()) {
    SDL_Event& e = g.uiKeys.front();
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      const SDL_Scancode sc = e.key.keysym.scancode;
      bool again = false;
      for (int i = 0; i < changedCount; ++i) again = again || changed[i] == sc;
      // Nothing after a press, so the press is seen with the modifiers it came with.
      if (again || pressed || changedCount == 8) break;
      changed[changedCount++] = sc;
      pressed = pressed || e.type == SDL_KEYDOWN;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    // The modifiers as they were with this key, not as they are now.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) g.uiMods = e.key.keysym.mod;
    g.uiKeys.pop_front();
  }
}

// One frame of the interface: the menu bar, then `extra` (a modal box).
void DrawInterface(Window& w, const std::function<void()>& extra) {
  // Without an interface nothing is drawn, but ShowFrame still swaps buffers.
  if (!g.imgui) return;
  FeedInterfaceKeys();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // These override the modifiers the backend read from the live keyboard, so each fed key is seen
  // with the modifiers recorded when it was queued.
  io.KeyCtrl = (g.uiMods & KMOD_CTRL) != 0;
  io.KeyShift = (g.uiMods & KMOD_SHIFT) != 0;
  io.KeyAlt = (g.uiMods & KMOD_ALT) != 0;
  io.KeySuper = (g.uiMods & KMOD_GUI) != 0;
  ImGui::NewFrame();
  DrawMenuBar();
  DrawDialogs();
  if (extra) extra();
  ImGui::Render();
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w.sdl, &width, &height);
  // Rebinds the window's framebuffer and viewport, whatever the scene callback left bound, so the
  // interface draws over the whole window.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ShowFrame(Window& w, const std::function<void()>& extra) {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w.sdl, &width, &height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  // Headless, nobody sees the window: the scene is not copied there.
  if (!g.options.headless) {
    // The grey shows wherever the scene callback draws nothing.
    glClearColor(0.75f, 0.75f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (g.showScene) g.showScene(width, height, MENU_BAR_HEIGHT);
  }
  DrawInterface(w, extra);
  SDL_GL_SwapWindow(w.sdl);
}

void Post(MSG m) { g.queue.push_back(m); }

// Turns window-system events into messages and raw input.
void Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    const bool keyEvent = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
    // Key and text events wait in `uiKeys` to be paced by FeedInterfaceKeys; other events reach
    // the backend at once. In both cases the switch below still turns them into raw input.
    if (g.imgui && keyEvent) g.uiKeys.push_back(e);
    else if (g.imgui) ImGui_ImplSDL2_ProcessEvent(&e);
    Window* w = g.main.get();
    switch (e.type) {
      case SDL_QUIT:  // a termination signal: stop in order, without asking
        PostQuitMessage(0);
        break;
      case SDL_WINDOWEVENT:
        if (!w) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Post({w, WM_CLOSE, 0, 0});
        // Releases all raw input so no key or button stays held while another window has focus.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) RawReleaseAll();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;  // the device reports what is held, not the system's repeats
        const int code = KeyCodeFromSdlScancode(e.key.keysym.scancode);
        RawKeyEvent(code, e.type == SDL_KEYDOWN);
        // Escape becomes a window message only when no text field, control or menu holds the
        // keyboard, so closing a menu does not also reach the window proc.
        if (w && e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && !InterfaceHoldsKeyboard())
          Post({w, WM_KEYDOWN, VK_ESCAPE, 0});
        break;
      }
      case SDL_MOUSEMOTION:
        // Makes y relative to the client area: a pointer at window y = 30 becomes 30 - 24 = 6; it
        // is negative over the menu bar.
        RawCursor(e.motion.x, e.motion.y - MENU_BAR_HEIGHT);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Left, right, middle, then the extra buttons.
        static const int ORDER[] = {-1, 0, 2, 1, 3, 4, 5, 6, 7};
        // SDL numbers buttons from 1 (left), 2 (middle), 3 (right); for example, right is 3, so
        // ORDER[3] = 1. Number 0 and numbers of 9 or more give -1.
        const int button = e.button.button < 9 ? ORDER[e.button.button] : -1;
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
        // A file arriving without a begin event still gets a record.
        if (!g.pendingDrop) g.pendingDrop = std::make_unique<DropFiles>();
        g.pendingDrop->paths.emplace_back(e.drop.file);
        // The path is copied into the record before SDL's string is freed.
        SDL_free(e.drop.file);
        break;
      case SDL_DROPCOMPLETE:
        // Only a drop with files and a main window is posted. WPARAM carries the record's address,
        // which stays valid in `g.drops` until PeekMessage finds the queue empty.
        if (g.pendingDrop && !g.pendingDrop->paths.empty() && w) {
          g.drops.push_back(std::move(g.pendingDrop));
          Post({w, WM_DROPFILES, reinterpret_cast<WPARAM>(g.drops.back().get()), 0});
        }
        // Also discards a drop that had no files or was not posted.
        g.pendingDrop.reset();
        break;
      default:
        break;
    }
  }
}

// Every other id, IDOK included, is reported as "ok".
const char* AnswerName(int answer) {
  switch (answer) {
    case IDYES: return "yes";
    case IDNO: return "no";
    case IDCANCEL: return "cancel";
    default: return "ok";
  }
}

// MB_DEFBUTTON2 picks the second button: IDNO for yes/no and IDCANCEL for OK/cancel. Every other
// button set answers IDOK.
int DefaultAnswer(UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  const bool second = (type & MB_DEFBUTTON2) != 0;
  if (buttons == MB_YESNO) return second ? IDNO : IDYES;
  if (buttons == MB_OKCANCEL) return second ? IDCANCEL : IDOK;
  return IDOK;
}

// The scripted answer applies only when the box offers that button. For example, Answer::Yes on an
// MB_OK box falls back to DefaultAnswer and gives IDOK.
int ScriptedAnswer(UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  switch (g.options.answer) {
    case Answer::Yes: if (buttons == MB_YESNO) return IDYES; break;
    case Answer::No: if (buttons == MB_YESNO) return IDNO; break;
    case Answer::Ok: if (buttons == MB_OK || buttons == MB_OKCANCEL) return IDOK; break;
    case Answer::Default: break;
  }
  return DefaultAnswer(type);
}

// Newlines become a literal backslash-n and carriage returns are dropped, so each box logs as one
// stderr line; a null text gives an empty string.
std::string OneLine(const char* text) {
  std::string s = text ? text : "";
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c != '\r') out += c;
  }
  return out;
}

// The box itself, drawn as a centred modal window over the last frame.
int RunModalBox(Window& w, const char* text, const char* caption, UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  const int defaultAnswer = DefaultAnswer(type);
  int answer = 0;
  bool opened = false;
  // The text after "###" fixes the popup's ImGui id whatever the caption is, while only the
  // caption is shown as the title.
  const std::string title = std::string(caption ? caption : "") + "###messagebox";
  g.modal = true;
  while (answer == 0) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (g.imgui) ImGui_ImplSDL2_ProcessEvent(&e);
      // A quit is posted on to the main loop and closes the box with its default answer.
      if (e.type == SDL_QUIT) {
        PostQuitMessage(0);
        answer = defaultAnswer;
      }
      if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        const SDL_Scancode s = e.key.keysym.scancode;
        if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER || s == SDL_SCANCODE_SPACE) answer = defaultAnswer;
        if (buttons == MB_YESNO && s == SDL_SCANCODE_Y) answer = IDYES;
        if (buttons == MB_YESNO && (s == SDL_SCANCODE_N || s == SDL_SCANCODE_ESCAPE)) answer = IDNO;
        if (buttons != MB_YESNO && s == SDL_SCANCODE_ESCAPE) answer = buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
      }
    }
    if (answer) break;
    ShowFrame(w, [&] {
      // The popup is opened only on the first frame; BeginPopupModal keeps it open after that.
      if (!opened) {
        ImGui::OpenPopup(title.c_str());
        opened = true;
      }
      const ImGuiViewport* vp = ImGui::GetMainViewport();
      // The pivot (0.5, 0.5) puts the box's centre on the viewport's centre.
      ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
                              ImVec2(0.5f, 0.5f));
      if (ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        const UINT icon = type & MB_ICONMASK;
        if (icon == MB_ICONWARNING) ImGui::TextColored(ImVec4(0.8f, 0.55f, 0.0f, 1.0f), "(!)");
        else if (icon == MB_ICONERROR) ImGui::TextColored(ImVec4(0.85f, 0.1f, 0.1f, 1.0f), "(x)");
        if (icon == MB_ICONWARNING || icon == MB_ICONERROR) ImGui::SameLine();
        ImGui::TextUnformatted(text ? text : "");
        ImGui::Spacing();
        auto button = [&](const char* label, int id) {
          // The default button takes keyboard focus and is drawn as the default.
          if (id == defaultAnswer) ImGui::SetItemDefaultFocus();
          if (InterfaceButton(label, ImVec2(96, 0), id == defaultAnswer)) answer = id;
          ImGui::SameLine();
        };
        if (buttons == MB_YESNO) {
          button("はい(Y)", IDYES);
          button("いいえ(N)", IDNO);
        } else {
          button("OK", IDOK);
          if (buttons == MB_OKCANCEL) button("キャンセル", IDCANCEL);
        }
        ImGui::NewLine();
        // Once a button has set an answer, the popup is closed in the same frame and the outer
        // loop exits.
        if (answer) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
      }
    });
    // Waits up to 16 ms for an event, so the loop redraws about once a frame instead of spinning.
    SDL_WaitEventTimeout(nullptr, 16);
  }
  g.modal = false;
  return answer;
}

}  // namespace

// Index 0xFFFFFFFF returns the file count. With a buffer, the path is truncated to size - 1
// characters and NUL-terminated: a 7-character path with size 4 copies 3 characters and returns 3.
// With a null buffer or size 0, it returns the full length.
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

// Records are released by PeekMessage once the queue drains, so this has nothing to do.
void DragFinish(HDROP) {}

bool Startup(const Options& options) {
  g.options = options;
  // Headless runs use the offscreen driver unless SDL_VIDEODRIVER already names one.
  if (options.headless && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Closing the last window does not produce SDL_QUIT, so a close arrives as a window event and
  // becomes WM_CLOSE instead.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click that activates the window is also delivered as a click.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    Warn(std::string("cannot open the display: ") + SDL_GetError());
    if (!options.headless) Warn("to run without a display, add --headless (see --help)");
    return false;
  }
  g.started = true;
  return true;
}

// The ImGui backends go before the GL context they render with, and the context before its window.
// Each step is guarded, so a second call does nothing more.
void Shutdown() {
  if (g.imgui) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    g.imgui = false;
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
    // The size used when SDL cannot report the desktop mode.
    width = 1280;
    height = 720;
  }
}

// Example: a 640x480 client with borders of 30 at the top and 1 on the other sides gives 642 by
// 480 + 24 + 30 + 1 = 535. Borders are added only when the main window exists and the query
// succeeds.
void GetOuterSize(int clientWidth, int clientHeight, int& width, int& height) {
  width = clientWidth;
  height = clientHeight + MENU_BAR_HEIGHT;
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
  // Requests a 3.3 core, double-buffered context with no depth buffer.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  // The window is created hidden and 24 pixels taller than the client area, for the menu bar;
  // ShowWindow reveals it.
  w->sdl = SDL_CreateWindow(desc.title, x, y, desc.clientWidth, desc.clientHeight + MENU_BAR_HEIGHT,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w->sdl) {
    // No OpenGL on this display: keep a plain window so start-up can report it in order.
    w->glError = SDL_GetError();
    w->sdl = SDL_CreateWindow(desc.title, x, y, desc.clientWidth, desc.clientHeight + MENU_BAR_HEIGHT,
                              SDL_WINDOW_HIDDEN);
  }
  if (!w->sdl) {
    Warn(std::string("cannot create the window: ") + SDL_GetError());
    return nullptr;
  }
  const auto icon = res::KittyIconPixels();
  // The pitch is 4 bytes per RGBA pixel times ICON_SIZE.
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.data()), res::ICON_SIZE,
                                                                res::ICON_SIZE, 32, res::ICON_SIZE * 4,
                                                                SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(w->sdl, surface);
    SDL_FreeSurface(surface);
  }
  if (SDL_Cursor* cross = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR)) SDL_SetCursor(cross);
  // File drops reach Pump only for windows created with acceptFiles.
  SDL_EventState(SDL_DROPFILE, desc.acceptFiles ? SDL_ENABLE : SDL_DISABLE);
  if (w->glError.empty()) w->gl = SDL_GL_CreateContext(w->sdl);
  if (!w->gl) {
    if (w->glError.empty()) w->glError = SDL_GetError();
  } else {
    SDL_GL_MakeCurrent(w->sdl, w->gl);
    // Headless frames do not wait for the display's refresh.
    SDL_GL_SetSwapInterval(g.options.headless ? 0 : 1);
    // epoxy reports the version as major * 10 + minor, so 33 means 3.3. Below that, the interface
    // is never initialised and HasGraphicsContext returns false.
    if (epoxy_gl_version() >= 33) InitInterface(*w);
    else w->glError = "OpenGL 3.3 is not available";
  }
  // The window is stored before WM_CREATE, so the proc can already reach it through GetMainWindow.
  g.main = std::move(w);
  if (g.main->proc) g.main->proc(g.main.get(), WM_CREATE, 0, 0);
  return g.main.get();
}

HWND GetMainWindow() { return g.main.get(); }

void ShowWindow(HWND hwnd, int nCmdShow) {
  if (hwnd && hwnd->dialog) {
    ShowDialog(hwnd, nCmdShow != SW_HIDE);
    return;
  }
  // A headless window is never shown, so `shown` stays false and UpdateWindow draws nothing.
  if (!hwnd || hwnd->destroyed || g.options.headless) return;
  SDL_ShowWindow(hwnd->sdl);
  hwnd->shown = true;
}

void UpdateWindow(HWND hwnd) {
  if (hwnd && hwnd->shown && hwnd->gl) ShowFrame(*hwnd, nullptr);
}

// Only marks the window and hides it; the SDL window and GL context are freed by Shutdown. The
// flag makes WM_DESTROY arrive once.
void DestroyWindow(HWND hwnd) {
  if (!hwnd || hwnd->destroyed) return;
  hwnd->destroyed = true;
  if (hwnd->sdl) SDL_HideWindow(hwnd->sdl);
  if (hwnd->proc) hwnd->proc(hwnd, WM_DESTROY, 0, 0);
}

bool IsWindowDestroyed(HWND hwnd) { return !hwnd || hwnd->destroyed; }

// The message has a null window, so DispatchMessage ignores it; the loop must test for WM_QUIT
// itself.
void PostQuitMessage(int exitCode) { Post({nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0}); }

void PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { Post({hwnd, message, wParam, lParam}); }

bool PeekMessage(MSG* msg) {
  // Events are pumped only when the queue is empty, so already posted messages come out before new
  // input.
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
  // A missing, destroyed or proc-less target yields 0 without a call.
  if (!msg || !msg->hwnd || msg->hwnd->destroyed || !msg->hwnd->proc) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  // WM_CLOSE is the only message with a default action, which destroys the window.
  if (message == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

void WaitForEvent(std::uint32_t milliseconds) {
  // In fixed-step mode the loop never sleeps; otherwise any event ends the wait early.
  if (g.options.fixedStep || !g.started || milliseconds == 0) return;
  SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
}

int MenuBarHeight() { return MENU_BAR_HEIGHT; }

int MessageBox(HWND, const char* text, const char* caption, UINT type) {
  int answer;
  Window* w = g.main.get();
  // Headless or scripted runs show no box: the answer is computed and the box is logged to stderr.
  if (g.options.headless || g.options.answer != Answer::Default) {
    answer = ScriptedAnswer(type);
    std::fprintf(stderr, "MessageBox: %s | %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
    std::fflush(stderr);
  } else if (w && w->gl && g.imgui && !w->destroyed) {
    SDL_ShowWindow(w->sdl);
    w->shown = true;
    answer = RunModalBox(*w, text, caption, type);
  } else {
    // No window to draw in yet (or any more): the window system's own box.
    const UINT buttons = type & MB_TYPEMASK;
    // The Return key picks whichever yes/no button equals the default answer.
    SDL_MessageBoxButtonData yesNo[] = {{0, IDNO, "いいえ"}, {0, IDYES, "はい"}};
    SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"}};
    const int def = DefaultAnswer(type);
    for (auto& b : yesNo)
      if (b.buttonid == def) b.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    SDL_MessageBoxData data{};
    data.flags = (type & MB_ICONMASK) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    data.title = caption;
    data.message = text;
    data.numbuttons = buttons == MB_YESNO ? 2 : 1;
    data.buttons = buttons == MB_YESNO ? yesNo : ok;
    int pressed = 0;
    // A failure, or a box closed without a button (pressed <= 0), is logged and gets the default
    // answer.
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed <= 0) {
      std::fprintf(stderr, "MessageBox: %s | %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
      pressed = def;
    }
    answer = pressed;
  }
  // Every box is recorded, whichever path answered it, for ShownMessages.
  g.messages.push_back({caption ? caption : "", text ? text : "", AnswerName(answer)});
  return answer;
}

const std::vector<ShownMessage>& ShownMessages() { return g.messages; }

// `frame` draws one frame of ImGui content and returns true when finished. The result is false
// when no usable window exists, in headless mode, or when a quit arrives first.
bool RunModalWindow(const std::function<bool()>& frame) {
  Window* w = g.main.get();
  if (g.options.headless || !w || !w->gl || !g.imgui || w->destroyed) return false;
  SDL_ShowWindow(w->sdl);
  w->shown = true;
  g.modal = true;
  bool done = false, quit = false;
  while (!done && !quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // Keys go through the interface's queue, so quick typing keeps every key.
      if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT) g.uiKeys.push_back(e);
      else ImGui_ImplSDL2_ProcessEvent(&e);
      // The path string SDL passed is freed and the drop discarded.
      if (e.type == SDL_DROPFILE) SDL_free(e.drop.file);  // no drops while a modal window is open
      if (e.type == SDL_QUIT) {
        PostQuitMessage(0);
        quit = true;
      }
    }
    if (quit) break;
    ShowFrame(*w, [&] { done = frame(); });
    // No wait after the finishing frame, so control returns at once.
    if (!done) SDL_WaitEventTimeout(nullptr, 16);
  }
  g.modal = false;
  // Keys and buttons that went up while the window was open must not stay held.
  RawReleaseAll();
  return done;
}

std::uint32_t TimeGetTime() {
  // Each call advances the clock: the third call returns 48.
  if (g.options.fixedStep) return g.virtualClock += FIXED_STEP_MS;
  return SDL_GetTicks();
}
void TimeBeginPeriod(UINT) {}
void TimeEndPeriod(UINT) {}
// In fixed-step mode the counter follows the virtual clock (microsecond
// ticks), so what is measured, and drawn, repeats exactly from run to run.
constexpr std::int64_t VIRTUAL_COUNTER_FREQUENCY = 1000000;
std::int64_t QueryPerformanceCounter() {
  // Milliseconds times 1000 gives microsecond ticks: a clock of 48 gives 48000.
  if (g.options.fixedStep) return static_cast<std::int64_t>(g.virtualClock) * (VIRTUAL_COUNTER_FREQUENCY / 1000);
  return static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}
std::int64_t QueryPerformanceFrequency() {
  if (g.options.fixedStep) return VIRTUAL_COUNTER_FREQUENCY;
  return static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
}

// True only with a context and no recorded error, as when OpenGL is below 3.3.
bool HasGraphicsContext(HWND hwnd) { return hwnd && hwnd->gl && hwnd->glError.empty(); }
std::string GraphicsContextError(HWND hwnd) {
  if (!hwnd) return "no window";
  return hwnd->glError;
}

void SetSceneSource(std::function<void(int, int, int)> showScene) { g.showScene = std::move(showScene); }

void PresentWindow() {
  Window* w = g.main.get();
  if (!w || !w->gl || w->destroyed) return;
  ShowFrame(*w, nullptr);
}

// False while a modal loop runs or a script removed focus. Headless otherwise counts as focused; a
// real window needs input focus and must not be minimized.
bool MainWindowHasFocus() {
  const Window* w = g.main.get();
  if (!w || w->destroyed || g.modal || g.scriptFocusLost) return false;
  if (g.options.headless) return true;
  const Uint32 flags = SDL_GetWindowFlags(w->sdl);
  return (flags & SDL_WINDOW_INPUT_FOCUS) && !(flags & SDL_WINDOW_MINIMIZED);
}

bool InterfaceHoldsKeyboard() {
  if (!g.imgui) return false;
  // A text field or a focused control takes the keys, and so does an open menu.
  return ImGui::GetIO().WantCaptureKeyboard || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
}

bool PointerOverInterface() { return g.imgui && ImGui::GetIO().WantCaptureMouse; }

bool SystemCursorPos(int& x, int& y) {
  // False means the caller gets no position: headless, before Startup, or once a script has moved
  // the cursor.
  if (g.options.headless || !g.started || g.cursorScripted) return false;
  // On X the server is asked directly: the window system's cached global
  // position misses pointer warps (as automation tools make them).
  if (g.main && QueryX11Pointer(g.main->sdl, x, y)) return true;
  SDL_GetGlobalMouseState(&x, &y);
  return true;
}

// The screen position of the client area's top-left corner, below the menu bar; headless it is (0,
// 24).
void ClientOrigin(int& x, int& y) {
  x = y = 0;
  if (g.main && g.main->sdl && !g.options.headless) SDL_GetWindowPosition(g.main->sdl, &x, &y);
  y += MENU_BAR_HEIGHT;
}

// Feeds a script step through the same raw input and message paths as Pump. Escape is posted here
// whether or not the interface holds the keyboard.
bool InjectScriptEvent(const ScriptEvent& ev, std::string& error) {
  Window* w = g.main.get();
  switch (ev.verb) {
    case ScriptVerb::KeyDown:
    case ScriptVerb::KeyUp:
      RawKeyEvent(ev.a, ev.verb == ScriptVerb::KeyDown);
      if (w && ev.verb == ScriptVerb::KeyDown && ev.a == DIK_ESCAPE) Post({w, WM_KEYDOWN, VK_ESCAPE, 0});
      return true;
    case ScriptVerb::MouseMove:
      // Once set, it is never cleared here, so SystemCursorPos keeps returning false from then on.
      g.cursorScripted = true;
      RawCursor(ev.a, ev.b);
      return true;
    case ScriptVerb::FocusLost:
    case ScriptVerb::FocusGained:
      // Keys and buttons stay as they are physically: a key held through the
      // switch is still down when the window comes back.
      g.scriptFocusLost = ev.verb == ScriptVerb::FocusLost;
      return true;
    case ScriptVerb::MouseDown:
    case ScriptVerb::MouseUp:
      RawMouseButton(ev.a, ev.verb == ScriptVerb::MouseDown);
      return true;
    case ScriptVerb::Wheel:
      RawMouseWheel(ev.a);
      return true;
    case ScriptVerb::Menu:
      // The command id passes through uint32 so a negative value is not sign-extended into WPARAM.
      if (w) Post({w, WM_COMMAND, static_cast<WPARAM>(static_cast<std::uint32_t>(ev.a)), 0});
      return true;
    case ScriptVerb::Drop: {
      if (!w) return true;
      auto drop = std::make_unique<DropFiles>();
      drop->paths = ev.paths;  // one gesture, all its files
      g.drops.push_back(std::move(drop));
      Post({w, WM_DROPFILES, reinterpret_cast<WPARAM>(g.drops.back().get()), 0});
      return true;
    }
    case ScriptVerb::Close:
      // A nonzero `a` names a panel, so the close goes to the dialog code instead of the main
      // window.
      if (ev.a != 0) return InjectDialogEvent(ev, error);  // a panel's close box
      if (w) Post({w, WM_CLOSE, 0, 0});
      return true;
    case ScriptVerb::File:
      if (ev.a == FILE_ANSWER_CANCEL) QueueFileDialogCancel();
      else QueueFileDialogAnswer(ev.text);
      return true;
    case ScriptVerb::Type:
    case ScriptVerb::Click:
      return InjectDialogEvent(ev, error);
    case ScriptVerb::Screenshot:
    case ScriptVerb::Dump:
      error = "screenshots and dumps are taken by the main loop";
      return false;
  }
  // Reached only for a verb value outside the enumeration.
  return false;
}

}  // namespace plat
