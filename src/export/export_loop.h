// Exports that loop: the warm-up and frame count are chosen so the frame
// after the last would be the first again. The effect's emission is
// periodic once its start is over (one particle an update, rates, repeating
// bursts and looping emitters all repeat); the random numbers are made to
// repeat too, by starting every stream over from the run's seed at each
// loop's start, and the warm-up is long enough for the particles of one loop
// to be exactly those of the next, which a trial run checks, particle by
// particle.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "glfx/effect.h"

namespace exporting {

struct LoopPlan {
  bool closed = false;  // the frame after the last is the first, exactly
  int period = 0;       // updates of one loop; the streams start over every `period` updates
  int warmup = 0;       // updates before the first frame: whole loops
  int frames = 0;       // whole loops of frames, as near the asked count as may be
  bool stopped = false;  // the search was told to stop before it ended
  std::string why;       // what kept the loop from closing
};

// The emission's period is looked for up to this many updates (20 s), and
// the particles given this many updates beyond the asked warm-up to settle.
constexpr int LOOP_PERIOD_MAX = 1250;
constexpr int LOOP_SETTLE_MAX = 6000;

// Who waits for a search: a flag that stops it at once, its trial's prewarm
// included, and where it tells how far it is at every update (updates run so
// far and the most it may run, which grows when it checks a loop it found).
struct LoopSearch {
  const std::atomic<bool>* stop = nullptr;
  std::function<void(long long done, long long most)> progress;
};

// A trial run of `effect` in a pool of `capacity` with `seed`, the frames
// `every` updates apart. Its cost follows the updates it runs: each loop's
// end is compared with its start by a fingerprint of the live particles, one
// pass over them, and only a loop whose fingerprint repeats is checked
// particle by particle, by running the trial again to its start.
LoopPlan PlanLoop(const glfx::Effect& effect, int capacity, std::uint32_t seed, int warmup, int frames, int every,
                  const LoopSearch& search = {});

// Whether the streams start over before update `update` (1, 2, ...) of a loop of `period`.
inline bool LoopRestartsBefore(std::uint64_t update, int period) {
  return period > 0 && (update - 1) % static_cast<std::uint64_t>(period) == 0;
}

}  // namespace exporting
