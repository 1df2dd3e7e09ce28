#include "particle/random.h"

namespace {
std::uint32_t g_nRandomState = 1;
}

void SeedRandom(std::uint32_t seed) { g_nRandomState = seed; }

// The classic portable linear congruential step, high bits out.
int Random() {
  g_nRandomState = g_nRandomState * 1103515245u + 12345u;
  return static_cast<int>((g_nRandomState / 65536u) % 32768u);
}
