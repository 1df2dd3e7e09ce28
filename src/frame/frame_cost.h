// What a frame costs, as the status line shows it while the user works: the
// mean time of the particle simulation, the particle drawing and the whole
// frame over the last second, in milliseconds, read from the performance
// counter the frame-time panel reads (a fixed clock under --fixed-step,
// where every span is 0 and replays stay exact). The device draws a frame
// after it was recorded, so the drawing's time is the recording's plus what
// the device measured of the particles' draws.
#pragma once

#include <string>

enum class CostSpan { Simulate, Draw, Frame };
constexpr int COST_SPAN_COUNT = 3;

struct FrameCost {
  double ms[COST_SPAN_COUNT] = {};  // means over the last whole second; 0 before the first
};

// Spans may be begun and ended more than once a frame; their times add up.
void BeginCostSpan(CostSpan span);
void EndCostSpan(CostSpan span);
// Time measured elsewhere (the graphics device's), added to this frame's span.
void AddCostMilliseconds(CostSpan span, double ms);
// At the end of each frame: once a second of frames has passed, the means
// over it become the shown cost.
void FrameCostDone();
const FrameCost& GetFrameCost();
void ResetFrameCost();

// The status line's text: live particles of the pool, then the three means.
std::string FrameCostStatusText(int live, int pool);
