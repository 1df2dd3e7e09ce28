// The simulation of a full pool of an emitter with extras: 65,536 slots kept
// full by bursts, every particle under acceleration, drag and the
// turbulence field, one update per iteration. The counter `update_ms` is the
// thread's processor time for one update, in milliseconds.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "glfx/instance.h"

namespace {

glfx::Effect FullPoolOfForces(bool noise) {
  glfx::Effect e;
  e.particleMax = glfx::EFFECT_PARTICLE_MAX;
  e.aEmitter[0] = glfx::DefaultEmitter();
  e.aEmitter[0].life = 100;
  glfx::EmitterExtras& x = e.aExtras[0];
  x.hasRate = true;
  x.rate = 0.0;
  // 1,000 every update: more than the 655 that die, so the pool stays full.
  x.burstCount = 1;
  x.bursts[0].count = 1000;
  x.bursts[0].interval = 0.016;
  x.bursts[0].cycles = 0;
  x.shape.kind = glfx::ShapeKind::Sphere;
  x.shape.radius = 20.0f;
  x.acceleration = glfx::Vec3(0.0f, 0.01f, 0.0f);
  x.drag = 0.02f;
  x.hasNoise = noise;
  x.noise.strength = 0.3f;
  x.noise.frequency = 0.05f;
  return e;
}

void BM_ExtrasFullPoolUpdate(benchmark::State& state) {
  const glfx::Effect effect = FullPoolOfForces(state.range(0) != 0);
  glfx::Instance instance;
  if (!instance.Create(&effect, effect.particleMax, 1)) {
    state.SkipWithError("no pool");
    return;
  }
  for (int i = 0; i < 150; ++i) instance.Step();
  double seconds = 0.0;
  for (auto _ : state) {
    const double start = bench::ThreadSeconds();
    instance.Step();
    seconds += bench::ThreadSeconds() - start;
    benchmark::DoNotOptimize(instance.Pool());
  }
  state.counters["live"] = instance.LiveCount();
  state.counters["update_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExtrasFullPoolUpdate)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

}  // namespace
