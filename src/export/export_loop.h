// Exports that loop: the warm-up and frame count are chosen so the frame
// after the last would be the first again. The effect's emission is
// periodic once its start is over (one particle an update, rates, repeating
// bursts and looping emitters all repeat); the random numbers are made to
// repeat too, by starting every stream over from the run's seed at each
// loop's start, and the warm-up is long enough for the particles of one loop
// to be exactly those of the next, which a trial run checks, particle by
// particle.
#pragma once

#include <cstdint>
#include <string>

#include "glfx/effect.h"

namespace exporting {

struct LoopPlan {
  bool closed = false;  // the frame after the last is the first, exactly
  int period = 0;       // updates of one loop; the streams start over every `period` updates
  int warmup = 0;       // updates before the first frame: whole loops
  int frames = 0;       // whole loops of frames, as near the asked count as may be
  std::string why;      // what kept the loop from closing
};

// The emission's period is looked for up to this many updates (20 s), and
// the particles given this many updates beyond the asked warm-up to settle.
constexpr int LOOP_PERIOD_MAX = 1250;
constexpr int LOOP_SETTLE_MAX = 6000;

// A trial run of `effect` in a pool of `capacity` with `seed`, the frames
// `every` updates apart.
LoopPlan PlanLoop(const glfx::Effect& effect, int capacity, std::uint32_t seed, int warmup, int frames, int every);

// Whether the streams start over before update `update` (1, 2, ...) of a loop of `period`.
inline bool LoopRestartsBefore(std::uint64_t update, int period) {
  return period > 0 && (update - 1) % static_cast<std::uint64_t>(period) == 0;
}

}  // namespace exporting
