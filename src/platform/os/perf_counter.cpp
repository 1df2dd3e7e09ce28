/*
 * Fills LARGE_INTEGER outputs from the platform's 64-bit counter and frequency, or from the test
 * sources when they are installed.
 */
#include "platform/os/perf_counter.h"

#include "platform/os/os.h"

namespace plat {

namespace {
PerformanceSource g_frequencySource = nullptr;
PerformanceSource g_counterSource = nullptr;
}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFrequency) {
  if (pFrequency == nullptr) return FALSE;
  std::int64_t value = 0;
  // A test source decides success itself. Either way, a frequency of zero or less gives FALSE and
  // a zeroed output, so callers never divide by it.
  const bool ok = g_frequencySource ? g_frequencySource(&value) : (value = QueryPerformanceFrequency()) > 0;
  if (!ok || value <= 0) {
    pFrequency->QuadPart = 0;
    return FALSE;
  }
  pFrequency->QuadPart = value;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount) {
  if (pCount == nullptr) return FALSE;
  std::int64_t value = 0;
  // Unlike the frequency, any counter value is accepted, zero or negative; only a failing test
  // source gives FALSE.
  if (g_counterSource) {
    if (!g_counterSource(&value)) return FALSE;
  } else {
    value = QueryPerformanceCounter();
  }
  pCount->QuadPart = value;
  return TRUE;
}

void SetPerformanceCounterForTesting(PerformanceSource frequency, PerformanceSource counter) {
  g_frequencySource = frequency;
  g_counterSource = counter;
}

}  // namespace plat
