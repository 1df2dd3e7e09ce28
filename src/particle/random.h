// The particle system's random numbers: integers 0 to 32767 from a small
// generator of our own, so one seed gives the same particles everywhere.
#pragma once

#include <cstdint>

constexpr int RANDOM_MAX = 32767;

void SeedRandom(std::uint32_t seed);
int Random();  // 0 .. RANDOM_MAX
