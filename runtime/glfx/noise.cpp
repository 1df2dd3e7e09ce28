#include "glfx/noise.h"

#include <bit>
#include <cstdint>

namespace glfx {
namespace {

constexpr float HALF_PI = 1.57079632679490f;

// sin and cos of x at once: x less the nearest multiple of pi/2 (taken in
// double with an integer conversion, no library call), short polynomials on
// [-pi/4, pi/4], then the quadrant's swap and signs.
// Inlined, so the six of one field point overlap in the processor.
[[gnu::always_inline]] inline void SinCos(float x, float& s, float& c) {
  float r;
  std::uint32_t k;
  if (x > -8192.0f && x < 8192.0f) {
    // The nearest whole number without a branch: adding 1.5 * 2^23 leaves it
    // in the float's low mantissa bits (|q| < 2^22 here).
    const float q = x * 0.63661977f + 12582912.0f;
    k = std::bit_cast<std::uint32_t>(q) - 0x4B400000u;
    const float kf = q - 12582912.0f;
    // pi/2 in two parts, the first short enough that kf times it is exact.
    r = (x - kf * 1.5703125f) - kf * 4.8382679e-4f;
  } else {
    const double d = static_cast<double>(x);
    const double q = d * 0.6366197723675814;  // 2 / pi
    if (!(q > -4.0e15 && q < 4.0e15)) {       // beyond any place a particle means (or NaN)
      s = 0.0f;
      c = 1.0f;
      return;
    }
    const auto kl = static_cast<long long>(q >= 0.0 ? q + 0.5 : q - 0.5);
    k = static_cast<std::uint32_t>(kl & 3);
    r = static_cast<float>(d - static_cast<double>(kl) * 1.5707963267948966);
  }
  const float r2 = r * r;
  // Taylor terms to r^7 and r^8: below 4e-7 on [-pi/4, pi/4].
  const float sr = r * (1.0f + r2 * (-1.0f / 6 + r2 * (1.0f / 120 + r2 * (-1.0f / 5040))));
  const float cr = 1.0f + r2 * (-0.5f + r2 * (1.0f / 24 + r2 * (-1.0f / 720 + r2 * (1.0f / 40320))));
  // The quadrant, without branches: odd ones swap sine and cosine, and the
  // signs follow from the quadrant's bits.
  const std::uint32_t sb = std::bit_cast<std::uint32_t>(sr), cb = std::bit_cast<std::uint32_t>(cr);
  const std::uint32_t swap = 0u - (k & 1u);
  const std::uint32_t ss = (sb & ~swap) | (cb & swap), cc = (cb & ~swap) | (sb & swap);
  s = std::bit_cast<float>(ss ^ ((k & 2u) << 30));
  c = std::bit_cast<float>(cc ^ (((k + 1u) & 2u) << 30));
}

// One wave of each axis feeding the others: (sin z + cos y, sin x + cos z,
// sin y + cos x). Each component depends only on the other two coordinates,
// so the field's divergence is zero.
Vec3 Waves(const Vec3& p) {
  float sx, cx, sy, cy, sz, cz;
  SinCos(p.x, sx, cx);
  SinCos(p.y, sy, cy);
  SinCos(p.z, sz, cz);
  return Vec3(sz + cy, sx + cz, sy + cx);
}

// A turned, finer second layer keeps the first's regular cells from showing;
// turning and shifting the coordinates keeps the divergence zero.
constexpr float R[3][3] = {{0.36f, 0.48f, -0.8f}, {-0.8f, 0.6f, 0.0f}, {0.48f, 0.64f, 0.6f}};
constexpr float FINER = 2.13f;
constexpr float SCALE = 0.5f;

}  // namespace

float NoiseSin(float x) {
  float s, c;
  SinCos(x, s, c);
  return s;
}

Vec3 NoiseField(const Vec3& p) {
  const Vec3 a = Waves(p);
  // q = FINER * (R^T p) + shift; the second layer is R * Waves(q).
  const Vec3 q(FINER * (R[0][0] * p.x + R[1][0] * p.y + R[2][0] * p.z) + 1.7f,
               FINER * (R[0][1] * p.x + R[1][1] * p.y + R[2][1] * p.z) + 9.2f,
               FINER * (R[0][2] * p.x + R[1][2] * p.y + R[2][2] * p.z) + 3.1f);
  const Vec3 b = Waves(q);
  const Vec3 rb(R[0][0] * b.x + R[0][1] * b.y + R[0][2] * b.z, R[1][0] * b.x + R[1][1] * b.y + R[1][2] * b.z,
                R[2][0] * b.x + R[2][1] * b.y + R[2][2] * b.z);
  return Vec3(SCALE * (a.x + 0.5f * rb.x), SCALE * (a.y + 0.5f * rb.y), SCALE * (a.z + 0.5f * rb.z));
}

}  // namespace glfx
