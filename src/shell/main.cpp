#include "shell/main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/debug_manager.h"
#include "diagnostics/debug_text.h"
#include "editor/effect_document.h"
#include "editor/emitter_marker.h"
#include "editor/emitter_file.h"
#include "editor/menu.h"
#include "editor/panels/dome_panel.h"
#include "editor/panels/emitter_panel.h"
#include "editor/panels/extras_panel.h"
#include "editor/panels/particle_panel.h"
#include "editor/panels/emitter_list_panel.h"
#include "editor/panels/texture_panel.h"
#include "editor/tool_settings.h"
#include "export/export_panel.h"
#include "export/export_run.h"
#include "export/window_export.h"
#include "export/scene_shot.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "particle/effect_instance.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "particle/preview.h"
#include "platform/automation/automation.h"
#include "platform/automation/recorder.h"
#include "platform/automation/script_inject.h"
#include "platform/os/os.h"
#include "platform/os/language.h"
#include "platform/os/random_seed.h"
#include "platform/os/system.h"
#include "platform/platform.h"
#include "frame/frame_cost.h"
#include "frame/loop_stats.h"
#include "frame/renderer.h"
#include "scene/mesh_field.h"
#include "scene/mesh_wall.h"
#include "scene/model.h"
#include "scene/shadow.h"
#include "scene/sky_dome.h"
#include "shell/frame_clock.h"
#include "shell/modules.h"
#include "shell/state_dump.h"
#include "view/camera.h"
#include "view/light.h"

namespace {

constexpr const char* CLASS_NAME = "Glimmerloom";
constexpr const char* WINDOW_NAME = "Glimmerloom ver1.01";
constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 720;

shell::FrameClock g_clock;
bool g_bWireframe = false;  // state of the Ctrl+W fill-mode chord

// Automation of a run: scripted events by frame, and what to save when.
struct Automation {
  std::vector<plat::ScriptEvent> events;
  std::size_t next = 0;
  bool startAnswers = false;  // frame 1's answers went to the boxes of the start
  int exitCode = 0;
} g_auto;

void Fail(const std::string& text) {
  std::fprintf(stderr, "glimmerloom: %s\n", text.c_str());
  g_auto.exitCode = 2;
}

// Answers for message boxes and file browsers: they need no window.
bool IsAnswer(const plat::ScriptEvent& ev) {
  return ev.verb == plat::ScriptVerb::Answer || ev.verb == plat::ScriptVerb::File;
}

// Queues frame 1's answers before the window exists, so a box shown while
// the editor starts takes its answer as it did when the session was recorded.
void InjectStartAnswers() {
  for (const plat::ScriptEvent& ev : g_auto.events) {
    if (ev.frame != 1 || !IsAnswer(ev)) continue;
    std::string error;
    plat::InjectScriptEvent(ev, error);
  }
  g_auto.startAnswers = true;
}

// Hands the window and the raw devices the script's events of `frame`, so
// that step `frame` sees them.
void InjectEventsOf(long long frame) {
  while (g_auto.next < g_auto.events.size() && g_auto.events[g_auto.next].frame <= frame) {
    const plat::ScriptEvent& ev = g_auto.events[g_auto.next];
    const bool queuedAtStart = g_auto.startAnswers && ev.frame == 1 && IsAnswer(ev);
    if (ev.frame == frame && ev.verb != plat::ScriptVerb::Screenshot && ev.verb != plat::ScriptVerb::Dump &&
        !queuedAtStart) {
      std::string error;
      if (!plat::InjectScriptEvent(ev, error)) {
        Fail("script line " + std::to_string(ev.line) + ": " + error);
        plat::PostQuitMessage(0);
      }
    }
    ++g_auto.next;
  }
}

// Screenshots and dumps the script asks for after step `frame`.
void SaveOutputsOf(long long frame) {
  for (const plat::ScriptEvent& ev : g_auto.events) {
    if (ev.frame != frame) continue;
    std::string error;
    if (ev.verb == plat::ScriptVerb::Screenshot && !WriteScreenshot(ev.text, error)) Fail(error);
    if (ev.verb == plat::ScriptVerb::Dump && !WriteStateDump(ev.text, error)) Fail(error);
  }
}

int QuitQuestion() {
  return plat::MessageBox(nullptr, "終了しますか？", WINDOW_NAME,
                          plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_DEFBUTTON2);
}

}  // namespace

int WinMain(const plat::Options& options) {
  plat::WindowDesc desc;
  desc.className = CLASS_NAME;
  desc.title = WINDOW_NAME;
  desc.proc = WndProc;
  desc.clientWidth = SCREEN_WIDTH;
  desc.clientHeight = SCREEN_HEIGHT;
  desc.acceptFiles = true;
  SetExportPanelProc(ExportPanelProc);

  // The window is centred on the desktop; an axis where it does not fit starts at 0.
  int windowWidth = 0, windowHeight = 0, desktopWidth = 0, desktopHeight = 0;
  plat::GetOuterSize(SCREEN_WIDTH, SCREEN_HEIGHT, windowWidth, windowHeight);
  plat::GetDesktopSize(desktopWidth, desktopHeight);
  const shell::WindowPosition pos = shell::PlaceWindow(desktopWidth, desktopHeight, windowWidth, windowHeight);

  InjectStartAnswers();
  plat::HWND hWnd = plat::CreateMainWindow(desc, pos.x, pos.y);
  if (!hWnd) return 1;

  if (FAILED(Init(hWnd, TRUE))) {
    // Nothing can be drawn without a device: say why and stop in order.
    std::string reason = plat::GraphicsContextError(hWnd);
    std::string text = "描画デバイスを作成できませんでした。\nOpenGL 3.3 core が必要です。";
    if (!reason.empty()) text += "\n(" + reason + ")";
    plat::MessageBox(hWnd, text.c_str(), WINDOW_NAME, plat::MB_OK | plat::MB_ICONERROR);
    Uninit();
    return 1;
  }

  // The user's tool settings (a bad file is reported here), then the start
  // state New returns to, then the file of the command line.
  LoadToolSettings();
  InitEffectDocument();
  const bool loaded = LoadEmitterFromCommandLine(options.emitterFile.c_str()) &&
                      LoadEffectFromCommandLine(options.emitterFile.c_str());
  plat::SetRecordingStart(plat::RandomSeed(), options.emitterFile, plat::CurrentLanguage());

  // An export draws the file it was given or nothing at all.
  const bool exporting = options.exporting.kind != plat::ExportKind::None;
  if (exporting) {
    std::string error;
    if (!loaded) error = "\"" + options.emitterFile + "\" could not be loaded";
    if (error.empty() && !BeginExport(options, error)) error.insert(0, "export: ");
    if (!error.empty()) {
      Fail(error);
      // Stopped by a signal, not refused: nothing was written.
      if (plat::StopSignal().load()) g_auto.exitCode = 1;
      Uninit();
      return g_auto.exitCode;
    }
  }

  plat::ShowWindow(hWnd);
  plat::UpdateWindow(hWnd);
  plat::TimeBeginPeriod(1);

  g_clock.Start(plat::TimeGetTime());
  InjectEventsOf(1);

  plat::MSG msg;
  for (;;) {
    CountLoopPass();
    if (plat::PeekMessage(&msg)) {
      if (msg.message == plat::WM_QUIT) break;
      plat::DispatchMessage(&msg);
      continue;
    }
    const std::uint32_t now = plat::TimeGetTime();
    g_clock.Measure(now);
    SetFPS(g_clock.fps);
    if (g_clock.StepDue(now)) {
      plat::RecordStepBegins();
      Update();
      // The pointer as this step's scene saw it.
      plat::RecordPointer(GetMouseX(), GetMouseY());
      // An export draws its picture offscreen in the same frame; headless,
      // where no one sees the scene, only the picture is drawn.
      const long long step = static_cast<long long>(GetLoopCounts().steps) + 1;
      // A signal to stop: the step's pictures would be thrown away, so none are drawn.
      const bool stopping = plat::StopSignal().load();
      const bool capture = !stopping && ExportCapturesStep(step);
      if (capture) DrawExportPicture();
      if (!stopping && !(ExportRunning() && options.headless)) Draw();
      else if (capture) GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
      const bool exportFailed = capture && !TakeExportPicture();
      EndCostSpan(CostSpan::Frame);
      FrameCostDone();
      g_clock.StepDone();
      CountLoopStep();
      plat::RecordStepDone(step);
      SaveOutputsOf(step);
      if ((options.frames > 0 && step >= options.frames) || exportFailed ||
          (ExportRunning() && step >= ExportLastStep())) {
        plat::PostQuitMessage(0);
        continue;
      }
      InjectEventsOf(step + 1);
    } else {
      // Sleep until the next step is due or an event arrives, instead of spinning.
      plat::WaitForEvent(g_clock.UntilNextStep(now));
    }
  }

  if (exporting && EndExport() != 0 && g_auto.exitCode == 0) g_auto.exitCode = 1;
  // A signal that cut a prewarm short (an effect being opened) stopped a run that did not do its job.
  if (plat::StopSignal().load() && g_auto.exitCode == 0 && GetLiveInstance().PrewarmCut()) g_auto.exitCode = 1;
  EndWindowExport();
  std::string error;
  if (!options.screenshotPath.empty() && !WriteScreenshot(options.screenshotPath, error)) Fail(error);
  if (!options.dumpPath.empty() && !WriteStateDump(options.dumpPath, error)) Fail(error);
  if (!plat::FinishRecording(error)) Fail(error);

  Uninit();
  plat::TimeEndPeriod(1);
  return g_auto.exitCode != 0 ? g_auto.exitCode : static_cast<int>(msg.wParam);
}

plat::LRESULT WndProc(plat::HWND hWnd, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (uMsg) {
    case plat::WM_CREATE: {
      InitMenu(hWnd);
      // The emitter status panel opens with the window; the shell keeps no handle to it.
      const auto hInstance = reinterpret_cast<plat::HINSTANCE>(plat::GetWindowLongA(hWnd, plat::GWL_HINSTANCE));
      plat::HWND hDlg = plat::CreateDialogParamA(hInstance, 102, hWnd, EmitterPanelProc, 0);
      plat::ShowWindow(hDlg, plat::SW_SHOW);
      plat::UpdateWindow(hDlg);
      break;
    }
    case plat::WM_DESTROY:
      plat::PostQuitMessage(0);
      break;
    case plat::WM_CLOSE:
      if (!MayQuitEditor(QuitQuestion() == plat::IDYES)) {
        // The close is swallowed: the window stays.
        return plat::DefWindowProc(hWnd, plat::WM_NULL, wParam, lParam);
      }
      break;
    case plat::WM_KEYDOWN:
      if (wParam == plat::VK_ESCAPE && MayQuitEditor(QuitQuestion() == plat::IDYES)) plat::DestroyWindow(hWnd);
      break;
    case plat::WM_COMMAND:
      OnMenuCommand(hWnd, wParam);
      break;
    case plat::WM_DROPFILES:
      OnDropFiles(reinterpret_cast<plat::HDROP>(wParam));
      break;
    default:
      break;
  }
  return plat::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

void Update() {
  // The frame's time measurement starts before any other work (with no
  // manager in the list there is nothing to measure with).
  if (GetDebugManagerNum() > 0) GetDebugManager(0)->StartMeasure();
  BeginCostSpan(CostSpan::Frame);
  UpdateKeyboard();
  UpdateMouse();
  UpdateShadow();
  UpdateModel();
  UpdateMeshField();
  UpdateMeshWall();
  UpdateSkyDome();
  // The preview's keys say how many updates the simulation runs this frame
  // (one, unless it is paused or runs slower or faster): each is the
  // emission pass, every slot in use the lower slots first, then the move.
  const int updates = UpdatePreview();
  UpdateEmitterKeys();
  BeginCostSpan(CostSpan::Simulate);
  for (int n = 0; n < updates; ++n) {
    BeforeExportUpdate();
    EmitParticles();
    UpdateParticle();
  }
  EndCostSpan(CostSpan::Simulate);
  // An export started from its panel runs its own instance a little every frame.
  StepWindowExport();
  // The right end of the status line: the preview's state, then what the effect costs.
  const std::string preview = PreviewStatusText();
  const std::string cost = FrameCostStatusText(GetLiveParticleCount(), GetParticleCapacity());
  plat::SetStatusSegment(preview.empty() ? cost : preview + "    " + cost);
  UpdateCamera();
  UpdateEmitterMarker();
  UpdateLight();
  UpdateDebugText();

  // Left Ctrl + W toggles wireframe. The flag is the chord's own: a fill mode
  // set elsewhere does not change it.
  if (GetKeyboardTrigger(DIK_W) && GetKeyboardPress(DIK_LCONTROL)) {
    if (g_bWireframe) {
      g_bWireframe = false;
      GetDevice()->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    } else {
      g_bWireframe = true;
      GetDevice()->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    }
  }
  // F12: a picture of the scene without the overlay, beside the quick saves.
  if (GetKeyboardTrigger(DIK_F12)) RequestSceneShot();

  UpdateEffectDocument();
  UpdateDebugManagers();
  RefreshEmitterPanel();
  RefreshParticlePanel();
  RefreshDomePanel();
  RefreshFieldPanel();
  RefreshWallPanel();
  RefreshClearColorPanel();
  RefreshExtrasPanel();
  RefreshTexturePanel();
  RefreshEmitterListPanel();
  RefreshExportPanel();
}

void Draw() {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, static_cast<D3DCOLOR>(GetClearColor()), 1.0f, 0);
  if (SUCCEEDED(pDevice->BeginScene())) {
    DrawMeshField();
    DrawSkyDome();
    DrawShadow();
    BeginCostSpan(CostSpan::Draw);
    pDevice->BeginTimedSpan();
    DrawParticle();
    pDevice->EndTimedSpan();
    EndCostSpan(CostSpan::Draw);
    // The measured span ends with the particles; the diagnostics draw outside it.
    if (GetDebugManagerNum() > 0) GetDebugManager(0)->EndMeasure();
    DrawDebugManagers();
    DrawDebugText();
    pDevice->EndScene();
  }
  DrawSceneShot();
  DrawWindowExportPicture();
  pDevice->Present(nullptr, nullptr, nullptr, nullptr);
  // The fixed clock measures nothing, so a replay's figures stay the same.
  if (!plat::CurrentOptions().fixedStep) AddCostMilliseconds(CostSpan::Draw, pDevice->TimedSpanMilliseconds());
  SaveSceneShot();
  TakeWindowExportPicture();
}

int RunApplication(int argc, const char* const* argv) {
  const plat::OptionsResult parsed = plat::ParseCommandLine(argc, argv);
  if (parsed.ok && parsed.options.help) {
    std::fputs(plat::UsageText().c_str(), stdout);
    return 0;
  }
  if (!parsed.ok) {
    std::fprintf(stderr, "glimmerloom: %s (see glimmerloom --help)\n", parsed.error.c_str());
    return 2;
  }
  plat::Options options = parsed.options;
  if (const std::string bad = CheckExportTargets(options); !bad.empty()) {
    std::fprintf(stderr, "glimmerloom: %s\n", bad.c_str());
    return 2;
  }
  // Exports step a fixed 16 ms at a time, as fast as they can be drawn.
  if (options.exporting.kind != plat::ExportKind::None) options.fixedStep = true;
  options.exporting.path = plat::AbsolutePath(options.exporting.path);
  // Outputs stay where they were asked for even after Open changes the directory.
  options.screenshotPath = plat::AbsolutePath(options.screenshotPath);
  options.dumpPath = plat::AbsolutePath(options.dumpPath);
  if (!options.scriptPath.empty()) {
    plat::ScriptResult script = plat::LoadScript(options.scriptPath);
    if (!script.ok) {
      std::fprintf(stderr, "glimmerloom: %s\n", script.error.c_str());
      return 2;
    }
    // A recorded session's settings, where the command line gives none.
    plat::ApplyScriptHeader(script.header, options);
    plat::SetRawScriptInput(script.header.rawInput);
    if (const std::string late = plat::CheckScriptOutputs(script.events, options.frames); !late.empty()) {
      std::fprintf(stderr, "glimmerloom: %s: %s\n", options.scriptPath.c_str(), late.c_str());
      return 2;
    }
    g_auto.events = std::move(script.events);
  }
  if (!options.recordPath.empty()) {
    std::string error;
    if (!plat::StartRecording(options.recordPath, error)) {
      std::fprintf(stderr, "glimmerloom: %s\n", error.c_str());
      return 2;
    }
  }
  if (!plat::Startup(options)) return 1;
  const int code = WinMain(options);
  plat::Shutdown();
  return code;
}
