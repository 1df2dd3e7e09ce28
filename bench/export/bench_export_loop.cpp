// The search for an exported loop against the simulation it runs. An effect
// that never settles (particles that never die, moving outward, from one
// burst) makes the search run to its limits: every update of its trials, a
// fingerprint of the live particles at every loop's end. The counter
// `per_update_ms` is the thread's processor time a trial update; `searched`
// the updates the search ran. `BM_SimulateOnly` steps a plain instance of the
// same effect through the same number of updates: the ratio of the two
// `per_update_ms` is what the search costs over its simulation.
#include <benchmark/benchmark.h>

#include <time.h>

#include "export/export_loop.h"
#include "glfx/instance.h"

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

glfx::Effect NeverSettles(int particles) {
  glfx::Effect e;
  e.particleMax = particles;
  e.aEmitter[0] = glfx::DefaultEmitter();
  e.aEmitter[0].life = 2000000000;
  e.aEmitter[0].speed = glfx::Vec3(0.5f, 0.5f, 0.5f);
  e.aEmitter[0].velocity = glfx::Vec3(1.0f, 1.0f, 1.0f);
  glfx::EmitterExtras& x = e.aExtras[0];
  x.hasRate = true;
  x.burstCount = 1;
  x.bursts[0].count = particles;
  return e;
}

void BM_LoopSearchNeverSettles(benchmark::State& state) {
  const glfx::Effect effect = NeverSettles(static_cast<int>(state.range(0)));
  long long searched = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    exporting::LoopSearch search;
    search.progress = [&searched](long long done, long long) { searched = done; };
    const double start = ThreadSeconds();
    const exporting::LoopPlan plan = exporting::PlanLoop(effect, effect.particleMax, 1, 0, 8, 1, search);
    seconds += ThreadSeconds() - start;
    if (plan.closed) state.SkipWithError("the loop closed");
  }
  state.counters["searched"] = static_cast<double>(searched);
  state.counters["per_update_ms"] = seconds * 1e3 / static_cast<double>(searched * state.iterations());
}
BENCHMARK(BM_LoopSearchNeverSettles)->Arg(16384)->Arg(65536)->ArgName("particles")->Unit(benchmark::kSecond)->Iterations(1);

void BM_SimulateOnly(benchmark::State& state) {
  const glfx::Effect effect = NeverSettles(static_cast<int>(state.range(0)));
  // The updates the search above runs: both of its trials to their limits.
  const int updates = exporting::LOOP_SETTLE_MAX / 2 + 2 * exporting::LOOP_PERIOD_MAX + exporting::LOOP_SETTLE_MAX + 1;
  double seconds = 0.0;
  for (auto _ : state) {
    glfx::Instance instance;
    instance.Create(&effect, effect.particleMax, 1);
    const double start = ThreadSeconds();
    for (int k = 0; k < updates; ++k) instance.Step();
    seconds += ThreadSeconds() - start;
    benchmark::DoNotOptimize(instance.Pool());
  }
  state.counters["per_update_ms"] = seconds * 1e3 / static_cast<double>(updates * state.iterations());
}
BENCHMARK(BM_SimulateOnly)->Arg(16384)->Arg(65536)->ArgName("particles")->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
