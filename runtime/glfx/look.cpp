/*
 * Works out how each particle is drawn from its pool entry, its per-slot extra state and its
 * emitter's extras, with nothing kept between calls. ParticleAge turns the updates a particle has
 * lived into t in 0..1. GradientAt and CurveAt both find the key pair around t through Segment and
 * blend linearly between them. LookOf combines colour, size, spin and flipbook frame into a
 * ParticleLook, and LookCorners turns a look into a square's corners and texture coordinates.
 */
#include "glfx/look.h"

#include <algorithm>
#include <cmath>

namespace glfx {
namespace {

constexpr double DEGREE = 3.14159265358979323846 / 180.0;

// Updates a particle has lived: its life at birth less its life left.
std::int64_t Lived(const Particle& p, const ParticleExtra& x) {
  return static_cast<std::int64_t>(x.born) - static_cast<std::int64_t>(p.life);
}

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// The key pair around t and how far t lies between them; `count` at least 1.
template <class Key>
int Segment(const Key* keys, int count, double t, double& f) {
  f = 0.0;
  if (t <= keys[0].t) return 0;
  for (int j = 0; j + 1 < count; ++j) {
    if (t < keys[j + 1].t) {
      const double span = static_cast<double>(keys[j + 1].t) - keys[j].t;
      // When two keys share a time, the span is 0, so f stays 0 and the earlier key is used
      // instead of dividing by zero.
      f = span > 0.0 ? (t - keys[j].t) / span : 0.0;
      return j;
    }
  }
  return count - 1;
}

float Lerp(float a, float b, double f) { return static_cast<float>(a + (static_cast<double>(b) - a) * f); }

}  // namespace

double ParticleAge(const Particle& p, const ParticleExtra& x) {
  // A birth life of zero or less would divide by zero, so such a particle counts as newborn.
  if (x.born <= 0) return 0.0;
  const double t = static_cast<double>(Lived(p, x)) / static_cast<double>(x.born);
  // The clamp covers a life left above the birth life (negative lived) as well as a life run past
  // its end.
  return std::clamp(t, 0.0, 1.0);
}

Color GradientAt(const ColorKey* keys, int count, double t) {
  if (count <= 0) return Color(1.0f, 1.0f, 1.0f, 1.0f);
  // Keys beyond CURVE_KEYS_MAX are ignored.
  count = std::min(count, CURVE_KEYS_MAX);
  double f = 0.0;
  const int j = Segment(keys, count, t, f);
  // The last index has no j + 1 to read, and f == 0 (t before the first key or exactly on key j)
  // needs no blend.
  if (j == count - 1 || f == 0.0) return keys[j].color;
  const Color& a = keys[j].color;
  const Color& b = keys[j + 1].color;
  return Color(Lerp(a.r, b.r, f), Lerp(a.g, b.g, f), Lerp(a.b, b.b, f), Lerp(a.a, b.a, f));
}

float CurveAt(const SizeKey* keys, int count, double t) {
  if (count <= 0) return 1.0f;
  count = std::min(count, CURVE_KEYS_MAX);
  double f = 0.0;
  const int j = Segment(keys, count, t, f);
  if (j == count - 1 || f == 0.0) return keys[j].value;
  return Lerp(keys[j].value, keys[j + 1].value, f);
}

ParticleLook LookOf(const Particle& p, const ParticleExtra& x, const EmitterExtras& extras) {
  ParticleLook look{};
  const double t = ParticleAge(p, x);
  Color c = p.color;
  // The gradient multiplies the particle's own colour, so a white, opaque key leaves it unchanged.
  if (extras.colorKeyCount > 0) {
    const Color k = GradientAt(extras.colorKeys, extras.colorKeyCount, t);
    c = Color(c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a);
  }
  look.color = Color(Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a));
  look.radius = extras.sizeKeyCount > 0 ? p.radius * CurveAt(extras.sizeKeys, extras.sizeKeyCount, t) : p.radius;
  const std::int64_t lived = std::max<std::int64_t>(0, Lived(p, x));
  // Each update counts as 16 ms, so 60 updates give 0.96 s of spin.
  const double seconds = static_cast<double>(lived) * 16.0 / 1000.0;
  look.angle = extras.hasRotation ? static_cast<float>(x.angle + static_cast<double>(x.spin) * seconds) : 0.0f;
  look.uv[0] = look.uv[1] = 0.0f;
  look.uv[2] = look.uv[3] = 1.0f;
  if (extras.hasFlipbook) {
    const Flipbook& fb = extras.flipbook;
    // Clamping to at least 1 keeps frames at 1 or more, so the modulo and frames - 1 below stay
    // valid.
    const std::int64_t columns = std::clamp(fb.columns, 1, FLIPBOOK_CELLS_MAX);
    const std::int64_t rows = std::clamp(fb.rows, 1, FLIPBOOK_CELLS_MAX);
    const std::int64_t frames = columns * rows;
    std::int64_t n = 0;
    if (fb.fps > 0.0) {
      // Counted from the updates lived, like the emission's rate, so it never drifts.
      const double shown = std::floor(static_cast<double>(lived) * 16.0 * fb.fps / 1000.0);
      // Very large counts are capped below the int64 range, so the conversion stays defined.
      n = shown < 4e18 ? static_cast<std::int64_t>(shown) : std::int64_t{4000000000000000000};
    } else if (x.born > 0) {
      // Without a rate the frames are spread over the life: 30 of 60 updates with 8 frames gives
      // 4. The min holds the last frame once the life is used up.
      n = std::min<std::int64_t>(lived, x.born) * frames / x.born;  // floor(t · frames), exactly
    }
    std::int64_t frame = std::clamp<std::int64_t>(x.frame, 0, frames - 1) + n;
    // With 8 frames, 11 wraps to 3 when looping and otherwise holds at 7.
    frame = fb.loop ? frame % frames : std::min(frame, frames - 1);
    look.frame = static_cast<std::int32_t>(frame);
    FlipbookFrameRect(fb, look.frame, look.uv);
  }
  return look;
}

void FlipbookFrameRect(const Flipbook& flipbook, int frame, float uv[4]) {
  const int columns = std::clamp(flipbook.columns, 1, FLIPBOOK_CELLS_MAX);
  const int rows = std::clamp(flipbook.rows, 1, FLIPBOOK_CELLS_MAX);
  frame = std::clamp(frame, 0, columns * rows - 1);
  // Frames run row by row. With 4 columns and 2 rows, frame 6 is column 2, row 1, giving u
  // 0.5..0.75 and v 0.5..1.
  const auto column = static_cast<float>(frame % columns), row = static_cast<float>(frame / columns);
  const auto w = static_cast<float>(columns), h = static_cast<float>(rows);
  uv[0] = column / w;
  uv[1] = row / h;
  uv[2] = (column + 1.0f) / w;
  uv[3] = (row + 1.0f) / h;
}

ParticleLook Instance::Look(int slot) const {
  const ParticleExtra& x = m_extra[slot];
  // x.slot picks the emitter whose extras this particle takes its look from.
  return LookOf(m_pool[slot], x, m_effect->aExtras[x.slot]);
}

void LookCorners(const ParticleLook& look, float xy[4][2], float uv[4][2]) {
  // The corners run top left, top right, bottom left, bottom right, the same strip order quads.cpp
  // uses.
  static constexpr float X[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
  static constexpr float Y[4] = {1.0f, 1.0f, -1.0f, -1.0f};
  const float r = look.radius;
  // Turned counter-clockwise as the camera sees it; at angle 0 exactly the
  // unturned corner (and no sine or cosine is taken).
  const bool turned = look.angle != 0.0f;
  float c = 1.0f, s = 0.0f;
  if (turned) {
    const double a = static_cast<double>(look.angle) * DEGREE;
    c = static_cast<float>(std::cos(a));
    s = static_cast<float>(std::sin(a));
  }
  for (int k = 0; k < 4; ++k) {
    const float x = X[k] * r, y = Y[k] * r;
    xy[k][0] = turned ? x * c - y * s : x;
    xy[k][1] = turned ? x * s + y * c : y;
    // Left corners take u0 and right corners u1. Top corners take v0, so the frame's top edge is
    // drawn at the square's top.
    uv[k][0] = X[k] < 0.0f ? look.uv[0] : look.uv[2];
    uv[k][1] = Y[k] > 0.0f ? look.uv[1] : look.uv[3];
  }
}

}  // namespace glfx
