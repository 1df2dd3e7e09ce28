/*
 * Sums each span's milliseconds over a window of frames. FrameCostDone counts the frames and, once
 * the counter has advanced a whole frequency's worth of ticks (one second), divides each sum by
 * that frame count to publish the means, then starts a new window. Begin and End of one span share
 * a single start slot, so a span must be ended before it is begun again. AddCostMilliseconds adds
 * to the same sums.
 */
#include "frame/frame_cost.h"

#include <cstdint>
#include <cstdio>

#include "platform/os/language.h"
#include "platform/os/os.h"

namespace {

struct CostWindow {
  std::int64_t spanStart[COST_SPAN_COUNT] = {};
  double spanSum[COST_SPAN_COUNT] = {};  // milliseconds within the window
  std::int64_t windowStart = 0;
  bool started = false;
  int frames = 0;
  FrameCost shown;
} g_cost;

// The counter under the frame-time panel's (the fixed clock under
// --fixed-step), read directly: the panel's own reads stay its own.
std::int64_t Now() { return plat::QueryPerformanceCounter(); }

std::int64_t Frequency() { return plat::QueryPerformanceFrequency(); }

}  // namespace

void BeginCostSpan(CostSpan span) { g_cost.spanStart[static_cast<int>(span)] = Now(); }

void EndCostSpan(CostSpan span) {
  const int i = static_cast<int>(span);
  const std::int64_t elapsed = Now() - g_cost.spanStart[i];
  const std::int64_t frequency = Frequency();
  // A counter that did not advance, or a zero frequency, adds nothing; for example, 3000 ticks at
  // 1,000,000 a second adds 3.0 ms.
  if (elapsed > 0 && frequency > 0) g_cost.spanSum[i] += 1000.0 * static_cast<double>(elapsed) / static_cast<double>(frequency);
}

void AddCostMilliseconds(CostSpan span, double ms) {
  if (ms > 0.0) g_cost.spanSum[static_cast<int>(span)] += ms;
}

void FrameCostDone() {
  const std::int64_t now = Now();
  const std::int64_t frequency = Frequency();
  // The first call only opens the window, so no means are published until a second after it.
  if (!g_cost.started) {
    g_cost.started = true;
    g_cost.windowStart = now;
  }
  ++g_cost.frames;
  // Until the window is a second long, the shown means keep their last values; for example, 60
  // frames with 120 ms of Draw in total show 2.0 ms.
  if (frequency <= 0 || now - g_cost.windowStart < frequency) return;
  for (int i = 0; i < COST_SPAN_COUNT; ++i) {
    g_cost.shown.ms[i] = g_cost.spanSum[i] / static_cast<double>(g_cost.frames);
    g_cost.spanSum[i] = 0.0;
  }
  g_cost.frames = 0;
  g_cost.windowStart = now;
}

const FrameCost& GetFrameCost() { return g_cost.shown; }

// Also clears the shown means, so the status line reads 0 until the next full second.
void ResetFrameCost() { g_cost = CostWindow{}; }

std::string FrameCostStatusText(int live, int pool) {
  const FrameCost& cost = g_cost.shown;
  char text[160];
  std::snprintf(text, sizeof text, "%s %d/%d  %s %.2f ms  %s %.2f ms  %s %.2f ms",
                plat::DisplayText("パーティクル").c_str(), live, pool, plat::DisplayText("計算").c_str(),
                cost.ms[static_cast<int>(CostSpan::Simulate)], plat::DisplayText("描画").c_str(),
                cost.ms[static_cast<int>(CostSpan::Draw)], plat::DisplayText("フレーム").c_str(),
                cost.ms[static_cast<int>(CostSpan::Frame)]);
  return text;
}
