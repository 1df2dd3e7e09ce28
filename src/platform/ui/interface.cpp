#include "platform/ui/interface.h"

#include <algorithm>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "platform/input/keycodes.h"
#include "platform/os/language.h"
#include "platform/os/window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/widgets.h"

namespace plat {

namespace {

const char* const JAPANESE_FONTS[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

struct State {
  bool started = false;
  std::deque<SDL_Event> uiKeys;  // key and text events waiting for the interface
  Uint16 uiMods = 0;             // modifier keys with the last key the interface was given
  bool dropText = false;         // the key before was the menu's: its text goes nowhere
  int pointerX = -1, pointerY = -1;  // the pointer in the window, from its motion events
  bool pressPending = false;         // a button went down since the last frame, here:
  int pressX = 0, pressY = 0;
} g;

bool StartInterface(Window& w) {
  g.started = true;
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
    if (FILE* f = std::fopen(path, "rb")) {
      std::fclose(f);
      if (io.Fonts->AddFontFromFileTTF(path, UI_FONT_SIZE, nullptr, io.Fonts->GetGlyphRangesJapanese())) {
        fontLoaded = true;
        break;
      }
    }
  }
  if (!fontLoaded) {
    std::fprintf(stderr, "glimmerloom: warning: no Japanese font found (install the fonts-ipafont-gothic package); "
                         "Japanese text will show as placeholders\n");
    ImFontConfig config;
    config.SizePixels = UI_FONT_SIZE;
    io.Fonts->AddFontDefault(&config);
  }
  InitDialogInterface();
  ImGui_ImplSDL2_InitForOpenGL(w.sdl, w.gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  return true;
}

// Hands the interface the queued key and text events, at most one key press
// a frame and never two changes of one key, so a key pressed and released
// between two frames still reaches a text field.
void FeedInterfaceKeys() {
  bool pressed = false;
  SDL_Scancode changed[8];
  int changedCount = 0;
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
    // A desktop edit control ignores Escape: what was typed stays.
    const bool escapeInField = (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
                               e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && ImGui::GetIO().WantTextInput;
    if (!escapeInField) ImGui_ImplSDL2_ProcessEvent(&e);
    // The modifiers as they were with this key, not as they are now.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) g.uiMods = e.key.keysym.mod;
    g.uiKeys.pop_front();
  }
}

// One frame of the interface: the menu bar, then `extra` (a modal box).
// The status line across the bottom of the window, in the menu bar's colours.
void DrawStatusBar() {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float height = static_cast<float>(StatusBarHeight());
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x, vp->Pos.y + vp->Size.y - height));
  ImGui::SetNextWindowSize(ImVec2(vp->Size.x, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(ImGui::GetStyle().ItemSpacing.x, ImGui::GetStyle().FramePadding.y));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_MenuBarBg));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (ImGui::Begin("##statusbar", nullptr, flags)) {
    ImGui::TextUnformatted(DisplayText(StatusText()).c_str());
    if (!StatusSegment().empty()) {
      const std::string segment = DisplayText(StatusSegment());
      const float width = ImGui::CalcTextSize(segment.c_str()).x;
      ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowWidth() - width - ImGui::GetStyle().ItemSpacing.x));
      ImGui::TextUnformatted(segment.c_str());
    }
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

// The scene's marker (a cross with a circle at its centre), under every
// panel: dark strokes under light ones, so it shows on sky and on light.
void DrawSceneMarker() {
  const SceneMarker& marker = GetSceneMarker();
  if (!marker.shown) return;
  const SceneRect scene = CurrentScene();
  const double scale = SceneScale();
  const ImVec2 c(static_cast<float>(scene.x + marker.x * scale), static_cast<float>(scene.y + marker.y * scale));
  if (c.x < scene.x || c.y < scene.y || c.x > scene.x + scene.width || c.y > scene.y + scene.height) return;
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  constexpr float ARM = 11.0f, RADIUS = 4.5f;
  const ImU32 colors[2] = {IM_COL32(0, 0, 0, 200), IM_COL32(255, 230, 60, 255)};
  const float widths[2] = {3.5f, 1.5f};
  for (int pass = 0; pass < 2; ++pass) {
    draw->AddLine(ImVec2(c.x - ARM, c.y), ImVec2(c.x - RADIUS, c.y), colors[pass], widths[pass]);
    draw->AddLine(ImVec2(c.x + RADIUS, c.y), ImVec2(c.x + ARM, c.y), colors[pass], widths[pass]);
    draw->AddLine(ImVec2(c.x, c.y - ARM), ImVec2(c.x, c.y - RADIUS), colors[pass], widths[pass]);
    draw->AddLine(ImVec2(c.x, c.y + RADIUS), ImVec2(c.x, c.y + ARM), colors[pass], widths[pass]);
    draw->AddCircle(c, RADIUS, colors[pass], 16, widths[pass]);
  }
}

void DrawInterface(Window& w, const std::function<void()>& extra) {
  FeedInterfaceKeys();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // The pointer as the window's own motion events place it: the window
  // system's global position can miss a pointer that was warped.
  // A press is seen where it happened, even when the pointer moved on before
  // this frame (a drag begun on a slow frame still starts on the title bar).
  if (g.pointerX >= 0 && SDL_GetMouseFocus() == w.sdl) {
    io.MousePos = g.pressPending ? ImVec2(static_cast<float>(g.pressX), static_cast<float>(g.pressY))
                                 : ImVec2(static_cast<float>(g.pointerX), static_cast<float>(g.pointerY));
  }
  g.pressPending = false;
  // A menu the keyboard drives is not taken over by a pointer resting on it.
  if (MenuBarHasKeyboard() && MenuBarKeyboardDriven()) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  io.KeyCtrl = (g.uiMods & KMOD_CTRL) != 0;
  io.KeyShift = (g.uiMods & KMOD_SHIFT) != 0;
  io.KeyAlt = (g.uiMods & KMOD_ALT) != 0;
  io.KeySuper = (g.uiMods & KMOD_GUI) != 0;
  ImGui::NewFrame();
  DrawSceneMarker();
  DrawMenuBar();
  DrawStatusBar();
  DrawDialogs();
  if (extra) extra();
  ImGui::Render();
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w.sdl, &width, &height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void StopInterface() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  g.started = false;
}

bool TextFieldActive() { return ImGui::GetIO().WantTextInput; }

// A key (our code) for the menu first; true when the menu takes it.
bool TakeKey(int keyCode, bool down) { return MenuBarKey(keyCode, down, TextFieldActive()); }

// The pointer the interface reads at its next frame, from the window's own
// motion and button events (the main loop's and every modal loop's).
void TrackPointer(const SDL_Event& e) {
  if (e.type == SDL_MOUSEMOTION) {
    g.pointerX = e.motion.x;
    g.pointerY = e.motion.y;
    PointerMoved();
  }
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    PointerMoved();
    if (!g.pressPending) {
      g.pressPending = true;
      g.pressX = g.pointerX = e.button.x;
      g.pressY = g.pointerY = e.button.y;
    }
  }
}

// Keys and text wait for the interface's next frame, so quick typing keeps
// every key; everything else reaches it at once.
void GiveInterface(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT) g.uiKeys.push_back(e);
  else ImGui_ImplSDL2_ProcessEvent(&e);
}

// An event while a modal window (a box, the file browser) is up: the
// pointer and the keys as the main loop gives them, but nothing for the menu.
void TakeModalEvent(const SDL_Event& e) {
  TrackPointer(e);
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) MenuBarFocusLost();
  GiveInterface(e);
}

// Keys first go to the menu, the rest to the interface. True for what the
// interface takes for itself.
bool TakeEvent(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) MenuBarFocusLost();
  TrackPointer(e);
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    const bool taken = TakeKey(KeyCodeFromSdlScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
    if (e.type == SDL_KEYDOWN && !e.key.repeat) g.dropText = taken;
    if (taken) return true;
  }
  if (e.type == SDL_TEXTINPUT && (g.dropText || MenuBarHasKeyboard())) return true;
  GiveInterface(e);
  return false;
}

// A text field or a focused control takes the keys, and so does the menu
// while it has the keyboard or a popup is open.
bool HoldsKeyboard() {
  return ImGui::GetIO().WantCaptureKeyboard || MenuBarHasKeyboard();
}

bool PointerOver() { return ImGui::GetIO().WantCaptureMouse; }

// Closes the popups opened at `level` and above, giving the focus back to the
// window that had it before.
void ClosePopupsFrom(int level) {
  const ImGuiContext& context = *ImGui::GetCurrentContext();
  if (level >= 0 && level < context.OpenPopupStack.Size) ImGui::ClosePopupToLevel(level, true);
}

// The one modal loop of the interface, for the boxes and the file browser:
// the window's events as PumpModalEvents takes them (each also offered to
// `answers`, true when it answers the modal window), then a frame of the
// scene and the interface with `frame` drawn last, until `frame` returns
// true. Answered by an event, or asked to quit, it ends without drawing
// `frame` again: one more frame closes what it opened, or the interface
// would go on holding the keyboard and the pointer. False on a quit.
bool ModalLoop(Window& w, const std::function<bool(const SDL_Event&)>& answers, const std::function<bool()>& frame) {
  SetModal(true);
  int level = -1;  // where its popups start
  bool done = false, quit = false;
  while (!done) {
    bool answered = false;
    quit = !PumpModalEvents([&](const SDL_Event& e) {
      TakeModalEvent(e);
      if (answers && !answered) answered = answers(e);
    });
    if (answered || quit) {
      if (level >= 0) ShowWindowFrame(w, [level] { ClosePopupsFrom(level); });
      done = !quit;
      break;
    }
    ShowWindowFrame(w, [&] {
      if (level < 0) level = ImGui::GetCurrentContext()->OpenPopupStack.Size;
      done = frame();
    });
    if (!done) SDL_WaitEventTimeout(nullptr, 16);
  }
  SetModal(false);
  return done;
}

// The box itself, drawn as a centred modal window over the last frame.
int RunModalBox(Window& w, const char* text, const char* caption, UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  const int defaultAnswer = DefaultMessageBoxAnswer(type);
  int answer = 0;
  bool opened = false;
  const std::string title = std::string(caption ? caption : "") + "###messagebox";
  const auto byKey = [&](const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    const SDL_Scancode s = e.key.keysym.scancode;
    if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER || s == SDL_SCANCODE_SPACE) answer = defaultAnswer;
    const bool question = buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
    if (question && s == SDL_SCANCODE_Y) answer = IDYES;
    if (question && s == SDL_SCANCODE_N) answer = IDNO;
    if (s == SDL_SCANCODE_ESCAPE) answer = EscapeMessageBoxAnswer(type);
    return answer != 0;
  };
  const auto draw = [&] {
    CentreModalPopup(title.c_str(), opened);
    if (ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
      const UINT icon = type & MB_ICONMASK;
      if (icon == MB_ICONWARNING) ImGui::TextColored(ImVec4(0.8f, 0.55f, 0.0f, 1.0f), "(!)");
      else if (icon == MB_ICONERROR) ImGui::TextColored(ImVec4(0.85f, 0.1f, 0.1f, 1.0f), "(x)");
      if (icon == MB_ICONWARNING || icon == MB_ICONERROR) ImGui::SameLine();
      ImGui::TextUnformatted(text ? text : "");
      ImGui::Spacing();
      auto button = [&](const char* label, int id) {
        if (id == defaultAnswer) ImGui::SetItemDefaultFocus();
        if (InterfaceButton(label, ImVec2(96, 0), id == defaultAnswer)) answer = id;
        ImGui::SameLine();
      };
      if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) {
        button(DisplayText("はい(Y)").c_str(), IDYES);
        button(DisplayText("いいえ(N)").c_str(), IDNO);
        if (buttons == MB_YESNOCANCEL) button(DisplayText("キャンセル").c_str(), IDCANCEL);
      } else {
        button("OK", IDOK);
        if (buttons == MB_OKCANCEL) button(DisplayText("キャンセル").c_str(), IDCANCEL);
      }
      ImGui::NewLine();
      if (answer) ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    return answer != 0;
  };
  // Asked to quit: the answer that does nothing, whatever was pressed.
  if (!ModalLoop(w, byKey, draw)) answer = EscapeMessageBoxAnswer(type);
  return answer;
}

}  // namespace

void InstallInterface() {
  InterfaceHooks hooks;
  hooks.start = StartInterface;
  hooks.stop = StopInterface;
  hooks.event = TakeEvent;
  hooks.key = TakeKey;
  hooks.draw = DrawInterface;
  hooks.holdsKeyboard = HoldsKeyboard;
  hooks.pointerOver = PointerOver;
  hooks.messageBox = RunModalBox;
  SetInterfaceHooks(hooks);
}

bool RunModalWindow(const std::function<bool()>& frame) {
  Window* w = GetMainWindow();
  if (CurrentOptions().headless || !w || !w->gl || !g.started || w->destroyed || QuitRequested()) return false;
  SDL_ShowWindow(w->sdl);
  w->shown = true;
  return ModalLoop(*w, nullptr, frame);
}

}  // namespace plat
