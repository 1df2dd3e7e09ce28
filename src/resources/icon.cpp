/*
 * Paints a 32 x 32 RGBA cat face into a zero-filled buffer, so unpainted pixels stay fully
 * transparent. The head ellipse and the ear triangles are tested at each pixel centre, then the
 * eyes, nose and whiskers are painted over them.
 */
#include "resources/icon.h"

#include <cmath>

namespace res {

std::vector<std::uint8_t> KittyIconPixels() {
  std::vector<std::uint8_t> px(ICON_SIZE * ICON_SIZE * 4, 0);
  auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = &px[(y * ICON_SIZE + x) * 4];
    p[0] = r; p[1] = g; p[2] = b; p[3] = 255;
  };
  // Ears: triangles with their tips at the top corners of the head.
  auto inEar = [](float x, float y, float tipX) {
    // Left ear: y = 3 gives a single point at x = 7; y = 14 gives a half-width of 6, so x runs
    // from 1 to 13.
    const float t = (y - 3.0f) / 11.0f;  // 0 at the tip, 1 at the base
    return t >= 0.0f && t <= 1.0f && std::fabs(x - tipX) <= t * 6.0f;
  };
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float dx = fx - 16.0f, dy = fy - 19.0f;
      const bool head = dx * dx / 169.0f + dy * dy / 121.0f <= 1.0f;
      if (head || inEar(fx, fy, 7.0f) || inEar(fx, fy, 25.0f)) put(x, y, 240, 160, 60);
    }
  }
  for (int e : {11, 21}) {  // eyes
    for (int y = 16; y <= 19; ++y) put(e, y, 30, 30, 30), put(e + 1, y, 30, 30, 30);
  }
  put(15, 22, 220, 90, 120), put(16, 22, 220, 90, 120);  // nose
  // The whiskers zigzag between rows 21 and 22 and are mirrored about the centre by 31 - x.
  for (int x = 2; x <= 8; ++x) put(x, 21 + (x % 2), 250, 250, 250), put(31 - x, 21 + (x % 2), 250, 250, 250);
  return px;
}

}  // namespace res
