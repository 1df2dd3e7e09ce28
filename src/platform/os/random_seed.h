// Seed for the particle random numbers: the --seed value when given, else the
// calendar time in seconds when first asked, so every run differs; the same
// value for the rest of the run.
#pragma once

#include <cstdint>

namespace plat {
std::uint32_t RandomSeed();
}
