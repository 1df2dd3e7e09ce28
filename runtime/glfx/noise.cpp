#include "glfx/noise.h"

#include <cmath>

namespace glfx {
namespace {

constexpr float PI = 3.14159265358979f;
constexpr float HALF_PI = 1.57079632679490f;

// One wave of each axis feeding the others: (sin z + cos y, sin x + cos z,
// sin y + cos x). Each component depends only on the other two coordinates,
// so the field's divergence is zero.
Vec3 Waves(const Vec3& p) {
  const float sx = NoiseSin(p.x), sy = NoiseSin(p.y), sz = NoiseSin(p.z);
  const float cx = NoiseSin(p.x + HALF_PI), cy = NoiseSin(p.y + HALF_PI), cz = NoiseSin(p.z + HALF_PI);
  return Vec3(sz + cy, sx + cz, sy + cx);
}

// A turned, finer second layer keeps the first's regular cells from showing;
// turning and shifting the coordinates keeps the divergence zero.
constexpr float R[3][3] = {{0.36f, 0.48f, -0.8f}, {-0.8f, 0.6f, 0.0f}, {0.48f, 0.64f, 0.6f}};
constexpr float FINER = 2.13f;
constexpr float SCALE = 0.5f;

}  // namespace

float NoiseSin(float x) {
  // To [-pi, pi] (in double, so far places reduce exactly enough), then to
  // [-pi/2, pi/2] by sin(x) = sin(pi - x).
  const double d = static_cast<double>(x);
  float r = static_cast<float>(d - 6.283185307179586 * std::nearbyint(d * (1.0 / 6.283185307179586)));
  if (r > HALF_PI) r = PI - r;
  if (r < -HALF_PI) r = -PI - r;
  const float r2 = r * r;
  // Taylor terms to r^11: below 6e-8 on [-pi/2, pi/2].
  return r * (1.0f + r2 * (-1.0f / 6 + r2 * (1.0f / 120 + r2 * (-1.0f / 5040 + r2 * (1.0f / 362880 +
                                                                                     r2 * (-1.0f / 39916800))))));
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
