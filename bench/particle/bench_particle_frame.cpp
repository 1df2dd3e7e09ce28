// Frames of the editor. A full pool of particles: simulation and draw
// recording alone, and with the OpenGL replay on an offscreen context, each
// with draw merging on (argument 1) and off (argument 0). The editor's step
// on the default scene (diagnostics aside), headless and in a window. Then one recorded
// frame (the default scene, or the full pool) replayed in turn with our
// programs, with the generic reference program and with the simplest shader
// that can draw the same quads, so the ratios are taken side by side.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/gfx/gfx_gl.h"
#include "platform/input/input.h"
#include "platform/platform.h"
#include "frame/renderer.h"
#include "scene/mesh_field.h"
#include "scene/shadow.h"
#include "scene/sky_dome.h"
#include "shell/main.h"
#include "shell/modules.h"
#include "tests/support/full_pool.h"
#include "view/camera.h"

namespace {

// 32 emitters over 4 textures, lives long enough to keep the pool full.
void FillPool(GfxDevice* device) { testsupport::FillParticlePool(device); }

void Frame(GfxDevice* device) {
  UpdateEmitter();
  UpdateParticle();
  UpdateCamera();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 192, 192, 192), 1.0f, 0);
  device->BeginScene();
  DrawParticle();
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

void Report(benchmark::State& state, GfxDevice* device) {
  const GfxStats& s = device->LastFrameStats();
  state.counters["live"] = GetLiveParticleCount();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["batches"] = s.batches;
  state.counters["gl_draws"] = s.backendDraws;
}

void TearDown(GfxDevice* device) {
  UninitParticle();
  UninitEmitter();
  SetDeviceForTesting(nullptr);
  device->Release();
}

// Our own work: simulation and recording, no graphics API.
void BM_ParticleFrameRecord(benchmark::State& state) {
  GfxDevice* device = new GfxDevice();
  device->SetDrawMerging(state.range(0) != 0);
  FillPool(device);
  for (auto _ : state) Frame(device);
  Report(state, device);
  TearDown(device);
}
BENCHMARK(BM_ParticleFrameRecord)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same with the OpenGL replay, finished each frame (software rasteriser here).
void BM_ParticleFrameOpenGl(benchmark::State& state) {
  bench::OffscreenContext gl;
  if (!gl.Start()) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  GfxDevice* device = new GfxDevice();
  device->AttachBackend(std::move(gl.backend));
  device->SetDrawMerging(state.range(0) != 0);
  FillPool(device);
  for (auto _ : state) {
    Frame(device);
    glFinish();
  }
  Report(state, device);
  TearDown(device);
}
BENCHMARK(BM_ParticleFrameOpenGl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The platform as a seeded headless run starts it.
bool StartPlatform() {
  plat::Options options;
  options.headless = true;
  options.hasSeed = true;
  options.seed = 7;
  return plat::Startup(options);
}

// What the editor draws headless, diagnostics aside: field, dome, shadow and
// one emitter's particles, 120 steps after the start (99 particles).
void StartDefaultScene(GfxDevice* device) {
  plat::SetInputFocusForTesting(1);
  static int standIn = 0;
  SetDeviceForTesting(device);
  SetDefaultRenderStates(device);
  InitModules(reinterpret_cast<plat::HWND>(&standIn));
  for (int step = 0; step < 120; ++step) {
    UpdateEmitter();
    UpdateParticle();
  }
}

// The shell's drawing of the scene, without the diagnostics over it.
void DrawDefaultScene() {
  LPDIRECT3DDEVICE9 device = GetDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 192, 192, 192), 1.0f, 0);
  device->BeginScene();
  DrawMeshField();
  DrawSkyDome();
  DrawShadow();
  DrawParticle();
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

void StopDefaultScene(GfxDevice* device) {
  UninitModules();
  SetDeviceForTesting(nullptr);
  device->Release();
  plat::SetInputFocusForTesting(-1);
}

// The editor's step on the default scene as the main loop runs it headless,
// diagnostics aside: update, draw, replay, finished.
void BM_DefaultSceneFrame(benchmark::State& state) {
  if (!StartPlatform()) {
    state.SkipWithError("no platform");
    return;
  }
  {
    bench::OffscreenContext gl;
    if (!gl.Start()) {
      state.SkipWithError("no OpenGL 3.3 context");
    } else {
      GfxDevice* device = new GfxDevice();
      device->AttachBackend(std::move(gl.backend));
      StartDefaultScene(device);
      for (auto _ : state) {
        Update();
        DrawDefaultScene();
        glFinish();
      }
      Report(state, device);
      StopDefaultScene(device);
    }
  }
  plat::Shutdown();
}
BENCHMARK(BM_DefaultSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The same step in a shown window (needs a display, such as Xvfb): argument 0
// the whole step, argument 1 the window path alone (the scene copied below
// the menu bar, the interface drawn, the buffers swapped).
void BM_DefaultSceneWindowed(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  plat::Options options;
  options.hasSeed = true;
  options.seed = 7;
  options.answer = plat::Answer::Ok;  // the start-up caution box is answered, not shown
  if (!plat::Startup(options)) {
    state.SkipWithError("no platform");
    return;
  }
  plat::WindowDesc desc;
  desc.title = "bench";
  desc.proc = [](plat::HWND, UINT, plat::WPARAM, plat::LPARAM) -> plat::LRESULT { return 0; };
  plat::HWND window = plat::CreateMainWindow(desc, 0, 0);
  if (!window || FAILED(Init(window, TRUE))) {
    state.SkipWithError("no window with OpenGL 3.3");
  } else {
    plat::ShowWindow(window);
    for (int step = 0; step < 120; ++step) {
      UpdateEmitter();
      UpdateParticle();
    }
    Update();
    DrawDefaultScene();
    for (auto _ : state) {
      if (state.range(0) == 0) {
        Update();
        DrawDefaultScene();
      } else {
        plat::PresentWindow();
      }
      glFinish();
    }
  }
  Uninit();
  plat::Shutdown();
}
BENCHMARK(BM_DefaultSceneWindowed)
    ->ArgName("window_path_only")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

enum Scene { DEFAULT_SCENE = 0, FULL_POOL = 1 };

// One recorded frame replayed with each kind of program in turn, every
// replay finished before the clock stops. The benchmark's time is ours; the
// counters give the generic and bound times and the ratios of the same
// iterations; `ours_cpu_ms` is the thread's processor time inside our replay
// (uploads, state changes and the driver's own vertex and binning work), and
// `replay_own_cpu_ms` the part of it that is ours.
void BM_FrameAgainstBound(benchmark::State& state) {
  const auto scene = static_cast<Scene>(state.range(0));
  if (scene == DEFAULT_SCENE && !StartPlatform()) {
    state.SkipWithError("no platform");
    return;
  }
  auto gl = std::make_unique<bench::OffscreenContext>();
  if (!gl->Start()) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  GlBackend* backend = gl->backend.get();
  GfxDevice* device = new GfxDevice();
  device->AttachBackend(std::move(gl->backend));
  GfxFrame frame;
  device->SetPresentHook([&] { frame = device->Recorded(); });
  if (scene == DEFAULT_SCENE) {
    StartDefaultScene(device);
    Update();
    DrawDefaultScene();
  } else {
    FillPool(device);
    Frame(device);
  }
  device->SetPresentHook(nullptr);

  GfxStats stats;
  auto replay = [&](GlPrograms programs, double* cpu) {
    backend->SetPrograms(programs);
    stats = GfxStats{};
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = bench::ThreadSeconds();
    backend->Replay(frame, stats);
    if (cpu) *cpu += bench::ThreadSeconds() - cpuStart;
    glFinish();
    return Seconds(std::chrono::steady_clock::now() - start);
  };
  // Programs are built on first use, outside the measurement.
  for (GlPrograms p : {GlPrograms::Specialised, GlPrograms::Generic, GlPrograms::Bound}) replay(p, nullptr);

  // Our own share of the replay: the same uploads, state changes and
  // programs, with every draw cut down to one empty triangle, so the
  // rasteriser's vertex and pixel work drop out.
  GfxFrame hollow = frame;
  const auto empty = static_cast<std::uint32_t>(hollow.indices.size());
  hollow.indices.insert(hollow.indices.end(), {0, 0, 0});
  for (GfxCommand& c : hollow.commands) {
    if (c.kind != GfxCommandKind::Draw) continue;
    c.firstIndex = empty;
    c.indexCount = 3;
  }
  backend->SetPrograms(GlPrograms::Specialised);
  constexpr int HOLLOW_REPLAYS = 50;
  double replayCpu = 0;
  for (int i = 0; i < HOLLOW_REPLAYS; ++i) {
    const double start = bench::ThreadSeconds();
    backend->Replay(hollow, stats);
    replayCpu += (bench::ThreadSeconds() - start) / HOLLOW_REPLAYS;
    glFinish();
  }

  double ours = 0, generic = 0, bound = 0, oursCpu = 0;
  for (auto _ : state) {
    const double t = replay(GlPrograms::Specialised, &oursCpu);
    generic += replay(GlPrograms::Generic, nullptr);
    bound += replay(GlPrograms::Bound, nullptr);
    ours += t;
    state.SetIterationTime(t);
  }
  backend->SetPrograms(GlPrograms::Specialised);
  const auto n = static_cast<double>(state.iterations());
  state.counters["generic_ms"] = generic / n * 1e3;
  state.counters["bound_ms"] = bound / n * 1e3;
  state.counters["ours_per_generic"] = ours / generic;
  state.counters["ours_per_bound"] = ours / bound;
  state.counters["ours_cpu_ms"] = oursCpu / n * 1e3;
  state.counters["replay_own_cpu_ms"] = replayCpu * 1e3;
  state.counters["live"] = GetLiveParticleCount();
  state.counters["gl_draws"] = stats.backendDraws;
  state.counters["programs"] = static_cast<double>(backend->SpecialisedProgramCount());

  if (scene == DEFAULT_SCENE) {
    StopDefaultScene(device);
    gl.reset();
    plat::Shutdown();
  } else {
    TearDown(device);
  }
}
BENCHMARK(BM_FrameAgainstBound)
    ->ArgName("full_pool")
    ->Arg(DEFAULT_SCENE)
    ->Arg(FULL_POOL)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseManualTime();

}  // namespace
