// Seed for the particle random numbers: the --seed value when given, else the
// calendar time in seconds, so every run differs.
#pragma once

#include <cstdint>

namespace plat {
std::uint32_t RandomSeed();
}
