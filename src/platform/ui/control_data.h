// What the panels' picture-like controls show: colours, the keys of a
// gradient bar or a curve plot, and images (see dialog.h for the calls that
// set them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct ControlColor {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  bool operator==(const ControlColor&) const = default;
};
struct ControlKey {
  float t = 0.0f;      // 0..1, rising from key to key
  float value = 0.0f;  // a plot's height
  ControlColor color;  // a bar's marker
};
// What a bar or a plot shows: its keys, and its gradient (a bar's `colors`)
// or curve (a plot's `values`) sampled evenly from t 0 to t 1, so the picture
// is whatever the program computes. A plot spans values 0..`top`.
struct KeyStrip {
  std::vector<ControlKey> keys;
  std::vector<ControlColor> colors;
  std::vector<float> values;
  float top = 1.0f;
};
// An image for a picture or a grid: 32-bit pixels, bytes B G R A, rows top
// first, copied; `uv` the part shown (u0, v0, u1, v1); `caption` the text
// shown with it (a grid's row).
struct ControlImage {
  const std::uint8_t* pixels = nullptr;  // null: an empty frame
  int width = 0, height = 0;
  float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  std::string caption;
  bool opaque = false;  // the pixels' A bytes mean nothing: shown opaque
};

}  // namespace plat
