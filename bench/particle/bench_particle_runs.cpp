// A full pool of 65,536 particles drawn as the editor draws a pool (the
// export draws its own the same way): the record's own particles, a draw
// each in the effect's pass, against those of one additive emitter with a
// colour gradient, drawn in runs, and the same extras particles a draw each
// (the drawing before runs). The three frames alternate, their order turning
// every iteration; the counters are the medians per particle and their
// ratios to the record's particles. Argument 0: simulation and recording
// alone; 1: with the OpenGL replay, finished each frame (a software
// rasteriser here).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "particle/particle.h"
#include "platform/gfx/gfx_gl.h"
#include "frame/renderer.h"
#include "view/camera.h"

namespace {

constexpr int POOL = 65536;

// One emitter's record: a cloud settling within about 50 units of the
// origin in front of the start camera, small squares, a life longer than the run.
glfx::EmitterRecord CloudEmitter() {
  glfx::EmitterRecord e = glfx::DefaultEmitter();
  e.velocity = glfx::Vec3(0.98f, 0.98f, 0.98f);
  e.radius = 1.0f;
  e.life = 100000000;
  e.textureIndex = 1;
  return e;
}

// A pool of its own, its squares and its effect, played as the editor plays its pool.
struct Pool {
  glfx::Effect effect;
  glfx::Instance instance;
  LPDIRECT3DVERTEXBUFFER9 squares = nullptr;
  bool framed = false;

  explicit Pool(bool extras) {
    effect.particleMax = POOL;
    effect.bAdd = true;
    effect.aEmitter[0] = CloudEmitter();
    instance.Create(&effect, POOL, 7);
    if (extras) {
      // One additive emitter with a gradient: a burst fills the pool at the first update.
      glfx::EmitterExtras& x = effect.aExtras[0];
      x.blend = glfx::EmitterBlend::Additive;
      x.hasRate = true;
      x.burstCount = 1;
      x.bursts[0].count = POOL;
      x.colorKeyCount = 2;
      x.colorKeys[0] = {0.0f, glfx::Color(1.0f, 1.0f, 1.0f, 1.0f)};
      x.colorKeys[1] = {1.0f, glfx::Color(1.0f, 0.3f, 0.1f, 0.5f)};
    } else {
      // The record's own particles: the same emitter's, set one by one, then the emitter is gone.
      const glfx::EmitterRecord& e = effect.aEmitter[0];
      for (int i = 0; i < POOL; ++i)
        instance.SetParticle(&e.center, &e.speed, &e.velocity, &e.color, e.radius, e.theta, e.theta_offset, e.phy,
                             e.phy_offset, e.life, e.textureIndex);
      effect.aEmitter[0].inUse = 0;
    }
    squares = CreateSquaresFor(instance);
    for (int k = 0; k < 200; ++k) Update();
  }
  ~Pool() { SafeRelease(squares); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  void Update() {
    instance.Emit();
    MoveParticles(instance, squares, framed);
  }
  // An update, and the pool drawn over the clear colour and presented.
  void Frame(GfxDevice* device, bool runs, bool finish) {
    static const bool shown[glfx::EMITTER_MAX] = {true, true, true, true, true, true, true, true,
                                                  true, true, true, true, true, true, true, true,
                                                  true, true, true, true, true, true, true, true,
                                                  true, true, true, true, true, true, true, true};
    Update();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 32, 32, 40), 1.0f, 0);
    device->BeginScene();
    SetParticleDrawRuns(runs);
    DrawParticlesOf(instance, squares, GetInverseViewMatrix(), shown);
    SetParticleDrawRuns(true);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    if (finish) glFinish();
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void BM_FullPoolExtrasAgainstRecord(benchmark::State& state) {
  const bool gl = state.range(0) != 0;
  auto context = std::make_unique<bench::OffscreenContext>();
  if (gl && !context->Start()) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  GfxDevice* device = new GfxDevice();
  if (gl) device->AttachBackend(std::move(context->backend));
  SetDeviceForTesting(device);
  SetDefaultRenderStates(device);
  InitCamera();
  UpdateCamera();
  InitParticle();  // the texture table
  {
    Pool record(false), extras(true);
    enum { RECORD, RUNS, EACH, KINDS };
    std::vector<double> seconds[KINDS];
    std::uint32_t calls[KINDS] = {};
    long iteration = 0;
    for (auto _ : state) {
      double runsTime = 0.0;
      for (int n = 0; n < KINDS; ++n) {
        const int kind = static_cast<int>((iteration + n) % KINDS);
        Pool& pool = kind == RECORD ? record : extras;
        const auto start = std::chrono::steady_clock::now();
        pool.Frame(device, kind != EACH, gl);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds[kind].push_back(t);
        calls[kind] = device->LastFrameStats().drawCalls;
        if (kind == RUNS) runsTime = t;
      }
      state.SetIterationTime(runsTime);
      ++iteration;
    }
    const double record_ns = Median(seconds[RECORD]) / POOL * 1e9;
    const double runs_ns = Median(seconds[RUNS]) / POOL * 1e9;
    const double each_ns = Median(seconds[EACH]) / POOL * 1e9;
    state.counters["record_ns"] = record_ns;
    state.counters["runs_ns"] = runs_ns;
    state.counters["each_ns"] = each_ns;
    state.counters["runs_per_record"] = runs_ns / record_ns;
    state.counters["each_per_record"] = each_ns / record_ns;
    state.counters["live"] = std::min(record.instance.LiveCount(), extras.instance.LiveCount());
    state.counters["calls_record"] = calls[RECORD];
    state.counters["calls_runs"] = calls[RUNS];
    state.counters["calls_each"] = calls[EACH];
  }
  UninitParticle();
  SetDeviceForTesting(nullptr);
  device->Release();
}
BENCHMARK(BM_FullPoolExtrasAgainstRecord)
    ->ArgName("opengl")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseManualTime();

}  // namespace
