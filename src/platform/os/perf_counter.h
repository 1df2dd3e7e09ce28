// The high-resolution performance counter in the shape the timing code
// expects: a frequency in counts per second and a running count, each read
// into a LARGE_INTEGER with a success flag.
#pragma once

#include <cstdint>

#include "platform/math/d3d_types.h"

union LARGE_INTEGER {
  std::int64_t QuadPart;
};

namespace plat {

// FALSE (and a zero frequency) when the system has no usable counter.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFrequency);
// FALSE when the counter cannot be read.
BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount);

// Tests put a counter of their own in place of the system's; null restores
// it. A source returning false stands for an unavailable counter.
using PerformanceSource = bool (*)(std::int64_t* pValue);
void SetPerformanceCounterForTesting(PerformanceSource frequency, PerformanceSource counter);

}  // namespace plat
