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

// The same live particles, in any pool slots, give the same fingerprint: a
// sum over the particles of a hash of each one's bytes, one pass over them.
// Other particles give another one but for a chance of about 2^-64; a match
// is only a candidate anyway, checked particle by particle.
struct Fingerprint {
  std::uint64_t a = 0, b = 0;
  int live = 0;
  bool operator==(const Fingerprint&) const = default;
};

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

// A particle's bytes (the extras after the record's) as 64-bit words, each
// times an odd key of its own: independent products, taken in parallel.
constexpr std::size_t PARTICLE_WORDS = (sizeof(glfx::Particle) + sizeof(glfx::ParticleExtra) + 7) / 8;
struct WordKeys {
  std::uint64_t k[PARTICLE_WORDS];
  constexpr WordKeys() : k() {
    std::uint64_t x = 0x9e3779b97f4a7c15ull;
    for (std::uint64_t& key : k) {
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      key = x | 1u;
    }
  }
};
constexpr WordKeys KEYS;

Fingerprint FingerprintOf(const glfx::Instance& instance) {
  Fingerprint f;
  const glfx::Particle* pool = instance.Pool();
  const glfx::ParticleExtra* extras = instance.Extras();
  for (int i = 0; i < instance.Capacity(); ++i) {
    if (pool[i].life == 0) continue;
    std::uint64_t words[PARTICLE_WORDS] = {};
    std::memcpy(words, &pool[i], sizeof pool[i]);
    std::memcpy(reinterpret_cast<unsigned char*>(words) + sizeof pool[i], &extras[i], sizeof extras[i]);
    std::uint64_t h = 0;
    for (std::size_t w = 0; w < PARTICLE_WORDS; ++w) h += words[w] * KEYS.k[w];
    f.a += Mix(h);
    f.b += Mix(h ^ 0x5851f42d4c957f2dull);
    ++f.live;
  }
  return f;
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

// One update of the second trial: the streams start over at every loop's start.
void LoopStep(glfx::Instance& trial, int k, int period) {
  if (LoopRestartsBefore(static_cast<std::uint64_t>(k), period)) trial.ReseedStreams();
  trial.Step();
}

}  // namespace

LoopPlan PlanLoop(const glfx::Effect& effect, int capacity, std::uint32_t seed, int warmup, int frames, int every,
                  const LoopSearch& search) {
  LoopPlan plan;
  plan.warmup = warmup;
  plan.frames = frames;
  glfx::Instance trial;
  if (!trial.Create(&effect, capacity, seed)) {
    plan.why = "the trial run's pool cannot be had";
    return plan;
  }
  trial.SetInterrupt(search.stop);

  // How many particles each update gives, long after the start.
  const int updates = warmup + LOOP_SETTLE_MAX / 2 + 2 * LOOP_PERIOD_MAX;
  const int settle = warmup + LOOP_SETTLE_MAX;
  long long done = 0, most = static_cast<long long>(updates) + settle + 4 * LOOP_PERIOD_MAX;
  auto goOn = [&] {
    ++done;
    if (search.progress) search.progress(done, most);
    if (!search.stop || !search.stop->load(std::memory_order_relaxed)) return true;
    plan.stopped = true;
    plan.why = "stopped before the loop was found";
    return false;
  };
  std::vector<int> births;
  births.reserve(static_cast<std::size_t>(updates));
  for (int k = 0; k < updates; ++k) {
    const std::uint64_t before = trial.Births();
    trial.Step();
    births.push_back(static_cast<int>(trial.Births() - before));
    if (!goOn()) return plan;
  }
  const int emission = EmissionPeriod(births);
  if (emission == 0) {
    plan.why = "the emission does not repeat within " + std::to_string(LOOP_PERIOD_MAX * 16 / 1000) + " s (" +
               std::to_string(LOOP_PERIOD_MAX) + " updates)";
    return plan;
  }
  // A loop holds whole frames.
  const int period = std::lcm(emission, every);
  if (period > 4 * LOOP_PERIOD_MAX) {
    plan.why = "a loop of whole frames would be " + std::to_string(period) + " updates long";
    return plan;
  }
  most = done + settle + period;

  // Again with the streams starting over every loop, until the particles at
  // the end of a loop are those at its start.
  trial.Restart(seed);
  Fingerprint previous;  // an empty pool's, as the trial starts
  for (int k = 1; k <= settle + period; ++k) {
    LoopStep(trial, k, period);
    if (!goOn()) return plan;
    if (k % period != 0) continue;
    const Fingerprint now = FingerprintOf(trial);
    const bool candidate = now == previous && k - period >= warmup;
    previous = now;
    if (!candidate) continue;
    // The loop found is checked particle by particle: a run of its own to its start.
    glfx::Instance check;
    if (!check.Create(&effect, capacity, seed)) {
      plan.why = "the trial run's pool cannot be had";
      return plan;
    }
    check.SetInterrupt(search.stop);
    most += k;
    for (int j = 1; j <= k - period; ++j) {
      LoopStep(check, j, period);
      if (!goOn()) return plan;
    }
    const std::vector<std::string> start = Snapshot(check);
    if (start != Snapshot(trial)) continue;
    plan.closed = true;
    plan.period = period;
    plan.warmup = k - period;
    const int perLoop = period / every;
    const int loops = std::max(1, (frames + perLoop / 2) / perLoop);
    plan.frames = loops * perLoop;
    return plan;
  }
  plan.why = "the particles do not settle into the loop within " + std::to_string(LOOP_SETTLE_MAX * 16 / 1000) +
             " s (" + std::to_string(LOOP_SETTLE_MAX) + " updates after the warm-up)";
  return plan;
}

}  // namespace exporting
