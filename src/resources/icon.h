// The application icon "KITTY": a small cat face drawn at start.
#pragma once

#include <cstdint>
#include <vector>

namespace res {
constexpr int ICON_SIZE = 32;
// ICON_SIZE x ICON_SIZE pixels, RGBA bytes, rows top first.
std::vector<std::uint8_t> KittyIconPixels();
}  // namespace res
