// The whole frame of the shell (every module's update and draw, as the main
// loop runs them) with and without the diagnostics (debug text, frame-time
// panel and the log's 257 writes), and the diagnostics' own calls alone.
// Recording only: this is our CPU's work, no graphics API. Run from the
// repository root, where data/ is; the log goes to data/log.txt.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "diagnostics/debug_manager.h"
#include "diagnostics/debug_text.h"
#include "platform/gfx/gfx_gl.h"
#include "platform/input/input.h"
#include "platform/os/os.h"
#include "platform/platform.h"
#include "frame/renderer.h"
#include "shell/main.h"
#include "shell/modules.h"

namespace {

plat::HWND StandInWindow() {
  static int standIn = 0;
  return reinterpret_cast<plat::HWND>(&standIn);
}

struct ShellOnRecorder {
  GfxDevice* device = nullptr;
  bool Start(std::unique_ptr<GlBackend> backend = nullptr) {
    plat::Options options;
    options.headless = true;
    options.hasSeed = true;
    if (!plat::Startup(options)) return false;
    plat::SetInputFocusForTesting(1);
    device = new GfxDevice();
    if (backend) device->AttachBackend(std::move(backend));
    SetDeviceForTesting(device);
    SetDefaultRenderStates(device);
    InitModules(StandInWindow());
    for (int i = 0; i < 120; ++i) {  // particles in flight, the curve scrolled
      Update();
      Draw();
    }
    return true;
  }
  void Stop() {
    UninitModules();
    SetDeviceForTesting(nullptr);
    device->Release();
    plat::SetInputFocusForTesting(-1);
    plat::Shutdown();
  }
};

// Argument 1: with the diagnostics; 0: the debug text and the debug manager
// taken out first, so the shell's calls into them find nothing to do (the
// status text is still composed).
void BM_ShellFrame(benchmark::State& state) {
  ShellOnRecorder shell;
  if (!shell.Start()) {
    state.SkipWithError("no platform");
    return;
  }
  if (state.range(0) == 0) {
    UninitDebugText();
    UninitDebugManagers();
  }
  for (auto _ : state) {
    Update();
    Draw();
  }
  state.counters["draw_calls"] = shell.device->LastFrameStats().drawCalls;
  shell.Stop();
}
BENCHMARK(BM_ShellFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same with the OpenGL replay, finished each frame (software rasteriser
// here): the graph target's clear, the curve and the panel are pixels too.
void BM_ShellFrameOpenGl(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video");
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  std::string error;
  std::unique_ptr<GlBackend> backend = context ? CreateGlBackend(error) : nullptr;
  ShellOnRecorder shell;
  if (!backend) {
    state.SkipWithError("no OpenGL 3.3 context");
  } else if (!shell.Start(std::move(backend))) {
    state.SkipWithError("no platform");
  } else {
    if (state.range(0) == 0) {
      UninitDebugText();
      UninitDebugManagers();
    }
    for (auto _ : state) {
      Update();
      Draw();
      glFinish();
    }
    shell.Stop();
  }
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BM_ShellFrameOpenGl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The diagnostics' own calls of one frame, inside a recorded scene.
void BM_DiagnosticsOnly(benchmark::State& state) {
  ShellOnRecorder shell;
  if (!shell.Start()) {
    state.SkipWithError("no platform");
    return;
  }
  GfxDevice* device = shell.device;
  for (auto _ : state) {
    GetDebugManager(0)->StartMeasure();
    UpdateDebugText();
    UpdateDebugManagers();
    device->BeginScene();
    GetDebugManager(0)->EndMeasure();
    DrawDebugManagers();
    DrawDebugText();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  shell.Stop();
}
BENCHMARK(BM_DiagnosticsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
