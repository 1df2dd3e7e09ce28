// Timing of the main loop: the 16 ms step gate and the frame-rate
// measurement every 500 ms. All differences are unsigned 32-bit, so both
// keep working when the millisecond timer wraps past 2^32 - 1.
#pragma once

#include <cstdint>

namespace shell {

constexpr std::uint32_t STEP_MS = 16;
constexpr std::uint32_t RATE_INTERVAL_MS = 500;

struct FrameClock {
  std::uint32_t frameCount = 0;   // steps since the last rate measurement
  std::uint32_t lastStep = 0;     // time of the last step
  std::uint32_t lastMeasure = 0;  // time of the last rate measurement
  int fps = 0;                    // last measured rate, 0 until the first measurement

  void Start(std::uint32_t now) {
    frameCount = 0;
    lastStep = lastMeasure = now;
  }

  // Takes a rate measurement when 500 ms have passed since the last one.
  void Measure(std::uint32_t now) {
    const std::uint32_t elapsed = now - lastMeasure;
    if (elapsed >= RATE_INTERVAL_MS) {
      fps = static_cast<int>(frameCount * 1000u / elapsed);
      lastMeasure = now;
      frameCount = 0;
    }
  }

  // True when a step is due; the step's time becomes `now`, so a late step
  // is never caught up.
  bool StepDue(std::uint32_t now) {
    if (now - lastStep < STEP_MS) return false;
    lastStep = now;
    return true;
  }

  // Milliseconds until the next step is due (0 when it is due now).
  std::uint32_t UntilNextStep(std::uint32_t now) const {
    const std::uint32_t elapsed = now - lastStep;
    return elapsed >= STEP_MS ? 0 : STEP_MS - elapsed;
  }

  void StepDone() { ++frameCount; }
};

// Top-left corner of a window of the given size centred on the desktop;
// an axis where the window is larger than the desktop starts at 0.
struct WindowPosition {
  int x, y;
};
constexpr WindowPosition PlaceWindow(int desktopWidth, int desktopHeight, int windowWidth, int windowHeight) {
  return {windowWidth > desktopWidth ? 0 : (desktopWidth - windowWidth) / 2,
          windowHeight > desktopHeight ? 0 : (desktopHeight - windowHeight) / 2};
}

}  // namespace shell
