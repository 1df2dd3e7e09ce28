#include "export/export_loop.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "glfx/instance.h"

namespace exporting {

namespace {

// The live particles as they stand, in an order of their own: a loop's end
// may hold the particles of its start in other pool slots, which draws them
// the same (additive light in any order, sorted emitters by their depth).
std::vector<std::string> Snapshot(const glfx::Instance& instance) {
  std::vector<std::string> live;
  for (int i = 0; i < instance.Capacity(); ++i) {
    const glfx::Particle& p = instance.Pool()[i];
    if (p.life == 0) continue;
    std::string bytes(sizeof p + sizeof(glfx::ParticleExtra), '\0');
    std::memcpy(bytes.data(), &p, sizeof p);
    std::memcpy(bytes.data() + sizeof p, &instance.Extras()[i], sizeof(glfx::ParticleExtra));
    live.push_back(std::move(bytes));
  }
  std::sort(live.begin(), live.end());
  return live;
}

// The smallest p with births[k] == births[k + p] over the last 2 * LOOP_PERIOD_MAX updates; 0 when none.
int EmissionPeriod(const std::vector<int>& births) {
  const int n = static_cast<int>(births.size());
  const int from = n - 2 * LOOP_PERIOD_MAX;
  for (int p = 1; p <= LOOP_PERIOD_MAX; ++p) {
    bool repeats = true;
    for (int k = from; repeats && k + p < n; ++k) repeats = births[k] == births[k + p];
    if (repeats) return p;
  }
  return 0;
}

}  // namespace

LoopPlan PlanLoop(const glfx::Effect& effect, int capacity, std::uint32_t seed, int warmup, int frames, int every) {
  LoopPlan plan;
  plan.warmup = warmup;
  plan.frames = frames;
  glfx::Instance trial;
  if (!trial.Create(&effect, capacity, seed)) {
    plan.why = "the trial run's pool cannot be had";
    return plan;
  }

  // How many particles each update gives, long after the start.
  const int updates = warmup + LOOP_SETTLE_MAX / 2 + 2 * LOOP_PERIOD_MAX;
  std::vector<int> births;
  births.reserve(static_cast<std::size_t>(updates));
  for (int k = 0; k < updates; ++k) {
    const int before = trial.LiveCount();
    trial.Emit();
    births.push_back(trial.LiveCount() - before);
    trial.Move();
  }
  const int emission = EmissionPeriod(births);
  if (emission == 0) {
    plan.why = "the emission does not repeat within " + std::to_string(LOOP_PERIOD_MAX * 16 / 1000) + " s";
    return plan;
  }
  // A loop holds whole frames.
  const int period = std::lcm(emission, every);
  if (period > 4 * LOOP_PERIOD_MAX) {
    plan.why = "a loop of whole frames would be " + std::to_string(period) + " updates long";
    return plan;
  }

  // Again with the streams starting over every loop, until the particles at
  // the end of a loop are those at its start.
  trial.Restart(seed);
  std::vector<std::string> previous;
  for (int k = 1; k <= warmup + LOOP_SETTLE_MAX + period; ++k) {
    if (LoopRestartsBefore(static_cast<std::uint64_t>(k), period)) trial.ReseedStreams();
    trial.Step();
    if (k % period != 0) continue;
    std::vector<std::string> now = Snapshot(trial);
    if (now == previous && k - period >= warmup) {
      plan.closed = true;
      plan.period = period;
      plan.warmup = k - period;
      const int perLoop = period / every;
      const int loops = std::max(1, (frames + perLoop / 2) / perLoop);
      plan.frames = loops * perLoop;
      return plan;
    }
    previous = std::move(now);
  }
  plan.why = "the particles do not settle into the loop within " + std::to_string(LOOP_SETTLE_MAX * 16 / 1000) + " s";
  return plan;
}

}  // namespace exporting
