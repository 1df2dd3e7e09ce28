#include "glfx/noise.h"

namespace glfx {
namespace {

constexpr float HALF_PI = 1.57079632679490f;

// sin and cos of x at once: x less the nearest multiple of pi/2 (taken in
// double with an integer conversion, no library call), short polynomials on
// [-pi/4, pi/4], then the quadrant's swap and signs.
void SinCos(float x, float& s, float& c) {
  float r;
  int k;
  if (x > -8192.0f && x < 8192.0f) {
    // pi/2 in two parts, the first exact in few bits, so k·part1 is exact.
    const float q = x * 0.63661977f;
    k = static_cast<int>(q >= 0.0f ? q + 0.5f : q - 0.5f);
    const float kf = static_cast<float>(k);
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
    k = static_cast<int>(kl & 3);
    r = static_cast<float>(d - static_cast<double>(kl) * 1.5707963267948966);
  }
  const float r2 = r * r;
  // Taylor terms to r^9 and r^10: below 3e-9 on [-pi/4, pi/4].
  const float sr = r * (1.0f + r2 * (-1.0f / 6 + r2 * (1.0f / 120 + r2 * (-1.0f / 5040 + r2 * (1.0f / 362880)))));
  const float cr = 1.0f + r2 * (-0.5f + r2 * (1.0f / 24 + r2 * (-1.0f / 720 + r2 * (1.0f / 40320 + r2 * (-1.0f / 3628800)))));
  // The quadrant: odd ones swap sine and cosine; the signs follow.
  const bool odd = (k & 1) != 0;
  const float ss = odd ? cr : sr, cc = odd ? sr : cr;
  s = (k & 2) != 0 ? -ss : ss;
  c = ((k + 1) & 2) != 0 ? -cc : cc;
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
