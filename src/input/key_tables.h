// The per-frame tables of a set of keys or buttons, refreshed from a new
// reading of their state bytes (bit 7 set = down).
#pragma once

#include <cstdint>

namespace input {

constexpr int HOLD_COUNT_MAX = 5;

// For each entry: trigger = bits set now and clear before, release = bits set
// before and clear now; while down, the hold counter counts successful
// readings up to 5 and the repeat byte holds the state on the first frame of
// a hold only; the press table then takes the new reading.
inline void UpdateKeyTables(const std::uint8_t* reading, std::uint8_t* press, std::uint8_t* trigger,
                            std::uint8_t* release, std::uint8_t* repeat, std::int32_t* hold, int count) {
  for (int k = 0; k < count; ++k) {
    const std::uint8_t oldState = press[k];
    const std::uint8_t newState = reading[k];
    trigger[k] = static_cast<std::uint8_t>((oldState ^ newState) & newState);
    release[k] = static_cast<std::uint8_t>((oldState ^ newState) & oldState);
    if (newState & 0x80) {
      if (hold[k] < HOLD_COUNT_MAX) {
        ++hold[k];
        repeat[k] = hold[k] == 1 ? newState : 0;
      }
    } else {
      repeat[k] = 0;
      hold[k] = 0;
    }
    press[k] = newState;
  }
}

}  // namespace input
