// A full-pool frame of particles: simulation, draw recording and, in the
// second benchmark, the OpenGL replay on an offscreen context. Each runs with
// draw merging on (argument 1) and off (argument 0).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/gfx_gl.h"
#include "shell/renderer.h"
#include "view/camera.h"

namespace {

// 32 emitters over 4 textures, lives long enough to keep the pool full.
void FillPool(GfxDevice* device) {
  SetDeviceForTesting(device);
  SetDefaultRenderStates(device);
  InitCamera();
  UpdateCamera();
  InitEmitter();
  for (int i = 1; i < EMITTER_MAX; ++i) AddEmitter();
  for (int i = 0; i < EMITTER_MAX; ++i) {
    GetEmitter()[i].life = 200;
    GetEmitter()[i].textureIndex = i % 4;
  }
  InitParticle();
  for (int frame = 0; frame < 300; ++frame) {
    UpdateEmitter();
    UpdateParticle();
  }
}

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
  if (!backend) {
    state.SkipWithError("no OpenGL 3.3 context");
  } else {
    GfxDevice* device = new GfxDevice();
    device->AttachBackend(std::move(backend));
    device->SetDrawMerging(state.range(0) != 0);
    FillPool(device);
    for (auto _ : state) {
      Frame(device);
      glFinish();
    }
    Report(state, device);
    TearDown(device);
  }
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BM_ParticleFrameOpenGl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
