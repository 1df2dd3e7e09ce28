// The simulation's random numbers: integers 0 to 32767 from a small
// generator of its own, so one seed gives the same particles on every
// machine and in every program that plays the effect.
#pragma once

#include <cstdint>

namespace glfx {

constexpr int RANDOM_MAX = 32767;

class Random {
 public:
  void Seed(std::uint32_t seed) { m_state = seed; }
  // The classic portable linear congruential step, high bits out: 0 .. RANDOM_MAX.
  int Next() {
    m_state = m_state * 1103515245u + 12345u;
    return static_cast<int>((m_state / 65536u) % 32768u);
  }

 private:
  std::uint32_t m_state = 1;
};

}  // namespace glfx
