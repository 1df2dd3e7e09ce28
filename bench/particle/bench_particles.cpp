// Simulation cost of a full pool: 32 emitters whose particles keep all 4096
// slots busy, one emission pass and one particle update per iteration.
#include <benchmark/benchmark.h>

#include "particle/emitter.h"
#include "particle/particle.h"
#include "frame/renderer.h"

namespace {

void BM_FullPoolUpdate(benchmark::State& state) {
  GfxDevice* device = new GfxDevice();
  SetDeviceForTesting(device);
  InitEmitter();
  for (int i = 1; i < EMITTER_MAX; ++i) AddEmitter();
  for (int i = 0; i < EMITTER_MAX; ++i) GetEmitter()[i].life = 200;  // 32 x 199 > 4096: the pool stays full
  InitParticle();
  for (int frame = 0; frame < 300; ++frame) {
    UpdateEmitter();
    UpdateParticle();
  }
  const int live = GetLiveParticleCount();
  for (auto _ : state) {
    UpdateEmitter();
    UpdateParticle();
    benchmark::ClobberMemory();
  }
  state.counters["live"] = live;
  state.counters["per_particle"] = benchmark::Counter(static_cast<double>(live), benchmark::Counter::kIsIterationInvariantRate |
                                                                                    benchmark::Counter::kInvert);
  UninitParticle();
  UninitEmitter();
  SetDeviceForTesting(nullptr);
  device->Release();
}
BENCHMARK(BM_FullPoolUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace


