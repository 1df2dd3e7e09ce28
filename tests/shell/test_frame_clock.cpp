/*
 * Tests shell::FrameClock's step gate, its rate measurement and window placement with explicit
 * millisecond times, so no real timer is involved.
 */
#include <gtest/gtest.h>

#include "shell/frame_clock.h"

using shell::FrameClock;

TEST(FrameClock, StepGateAndRateSurviveTimerWrap) {
  FrameClock clock;
  const std::uint32_t start = 0xFFFFFFF0u;  // 16 ms before the wrap
  clock.Start(start);
  EXPECT_FALSE(clock.StepDue(start + 15));
  // 0xFFFFFFF0 + 16 wraps to 0 in uint32 arithmetic, and the 16 ms gap is still seen across the
  // wrap.
  EXPECT_TRUE(clock.StepDue(start + 16));  // wraps to 0
  EXPECT_EQ(clock.lastStep, 0u);
  EXPECT_FALSE(clock.StepDue(15u));
  EXPECT_TRUE(clock.StepDue(16u));
  for (int i = 0; i < 31; ++i) clock.StepDone();
  clock.Measure(start + 499);
  EXPECT_EQ(clock.fps, 0);  // no measurement in the first 500 ms
  clock.Measure(start + 500);
  // 31 steps over 500 ms is 31 × 1000 / 500 = 62 steps per second, after which the step count
  // starts again from 0.
  EXPECT_EQ(clock.fps, 62);
  EXPECT_EQ(clock.frameCount, 0u);
}

TEST(FrameClock, RateTruncates) {
  struct Case {
    std::uint32_t steps, elapsed;
    int fps;
  };
  // 31 steps over 501 ms is about 61.9, truncated to 61; no steps give 0.
  for (const Case& c : {Case{31, 500, 62}, Case{31, 501, 61}, Case{0, 700, 0}, Case{62, 1000, 62}}) {
    FrameClock clock;
    clock.Start(1000);
    for (std::uint32_t i = 0; i < c.steps; ++i) clock.StepDone();
    clock.Measure(1000 + c.elapsed);
    EXPECT_EQ(clock.fps, c.fps) << c.steps << " steps over " << c.elapsed << " ms";
  }
}

TEST(FrameClock, LateStepIsNotCaughtUp) {
  FrameClock clock;
  clock.Start(0);
  EXPECT_TRUE(clock.StepDue(50));  // 50 ms late: one step, timed from now
  EXPECT_FALSE(clock.StepDue(60));
  // The next step is timed from the late one at 50, so at 60 it is 66 - 60 = 6 ms away.
  EXPECT_EQ(clock.UntilNextStep(60), 6u);
  EXPECT_TRUE(clock.StepDue(66));
}

TEST(WindowPlacement, CentresOrStartsAtZero) {
  struct Case {
    int dw, dh, ww, wh, x, y;
  };
  // A window that fits is centred with integer halving, for example (1920 - 1286) / 2 = 317 and
  // (1080 - 773) / 2 = 153; an axis with no room starts at 0, and a one-pixel surplus halves to 0.
  for (const Case& c : {Case{1920, 1080, 1286, 773, 317, 153}, Case{1024, 768, 1286, 773, 0, 0},
                        Case{1600, 768, 1286, 773, 157, 0}, Case{1024, 1080, 1286, 773, 0, 153},
                        Case{1286, 773, 1286, 773, 0, 0}, Case{1287, 774, 1286, 773, 0, 0}}) {
    const shell::WindowPosition p = shell::PlaceWindow(c.dw, c.dh, c.ww, c.wh);
    EXPECT_EQ(p.x, c.x) << c.dw << "x" << c.dh;
    EXPECT_EQ(p.y, c.y) << c.dw << "x" << c.dh;
  }
}
