#include "glfx/math.h"

#include <cfloat>
#include <cmath>

namespace glfx {
namespace {

// A determinant is treated as zero when it is no larger than the rounding
// error its own float evaluation can carry. `bound` is the same expansion with
// every product taken in absolute value, so the test is independent of the
// matrix's scale and of translation (which never enters a 3x3 determinant and
// is multiplied by zeros in the 4x4 one of an affine matrix).
constexpr float kSingularTolerance = 16.0f * FLT_EPSILON;

bool IsNegligibleDeterminant(float det, float bound) {
  // Written so that NaN also counts as singular.
  return !(std::fabs(det) > kSingularTolerance * bound);
}


// The cross product with every product in absolute value: the magnitude the
// components of Cross(a, b) were computed from.
Vec3 CrossBound(const Vec3& a, const Vec3& b) {
  return {std::fabs(a.y * b.z) + std::fabs(a.z * b.y), std::fabs(a.z * b.x) + std::fabs(a.x * b.z),
          std::fabs(a.x * b.y) + std::fabs(a.y * b.x)};
}

}  // namespace

Matrix MakeMatrix(float m11, float m12, float m13, float m14,  //
                  float m21, float m22, float m23, float m24,  //
                  float m31, float m32, float m33, float m34,  //
                  float m41, float m42, float m43, float m44) {
  Matrix r;
  r._11 = m11; r._12 = m12; r._13 = m13; r._14 = m14;
  r._21 = m21; r._22 = m22; r._23 = m23; r._24 = m24;
  r._31 = m31; r._32 = m32; r._33 = m33; r._34 = m34;
  r._41 = m41; r._42 = m42; r._43 = m43; r._44 = m44;
  return r;
}

Vec3 Cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Normalized(const Vec3& v) {
  float len = std::sqrt(Dot(v, v));
  if (std::isinf(len)) {
    // The squares overflowed; scale down first so huge vectors keep their direction.
    float big = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    Vec3 s = v * (1.0f / big);
    return s * (1.0f / std::sqrt(Dot(s, s)));
  }
  if (!(len > 0.0f)) return {};
  return v * (1.0f / len);
}

Matrix MatrixTranslation(float x, float y, float z) {
  Matrix r;
  r._41 = x;
  r._42 = y;
  r._43 = z;
  return r;
}

Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  // RotationZ(roll) * RotationX(pitch) * RotationY(yaw), multiplied out.
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  return MakeMatrix(cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy, 0,  //
                    cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy, 0,  //
                    cp * sy, -sp, cp * cy, 0,                                    //
                    0, 0, 0, 1);
}

Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  const Vec3 zaxis = Normalized(at - eye);
  const Vec3 xaxis = Normalized(Cross(up, zaxis));
  const Vec3 yaxis = Cross(zaxis, xaxis);
  return MakeMatrix(xaxis.x, yaxis.x, zaxis.x, 0,  //
                    xaxis.y, yaxis.y, zaxis.y, 0,  //
                    xaxis.z, yaxis.z, zaxis.z, 0,  //
                    -Dot(xaxis, eye), -Dot(yaxis, eye), -Dot(zaxis, eye), 1);
}

Vec3 LookAtUp(const Vec3& eye, const Vec3& at, const Vec3& up) {
  const Vec3 forward = Normalized(at - eye);
  const Vec3 unit = Normalized(up);
  const Vec3 none;
  // The look-at matrix's own test: its right axis is there.
  if (!(Normalized(Cross(up, forward)) == none) || forward == none || unit == none) return up;
  Vec3 square = Vec3(0.0f, 0.0f, 1.0f) - unit * unit.z;
  if (Dot(square, square) < 0.25f) square = Vec3(0.0f, 1.0f, 0.0f) - unit * unit.y;
  square = Normalized(square);
  return Dot(forward, unit) < 0.0f ? square : -square;
}

LookFault FindLookFault(const Vec3& eye, const Vec3& at) {
  auto finite = [](const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (!finite(eye) || !finite(at)) return LookFault::NotFinite;
  if (!finite(at - eye)) return LookFault::Overflow;
  // Too close to tell a direction is as good as the same point.
  if (Normalized(at - eye) == Vec3()) return LookFault::SamePoint;
  // The view and its inverse, as a camera computes them, must be numbers.
  const Vec3 up(0.0f, 1.0f, 0.0f);
  const Matrix view = MatrixLookAtLH(eye, at, LookAtUp(eye, at, up));
  auto numbers = [](const Matrix& m) {
    for (const auto& row : m.m)
      for (const float e : row)
        if (!std::isfinite(e)) return false;
    return true;
  };
  Matrix inverse;
  if (!numbers(view) || !MatrixInverse(view, inverse) || !numbers(inverse)) return LookFault::Overflow;
  return LookFault::None;
}

Matrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
  const float yscale = 1.0f / std::tan(fovy * 0.5f);
  const float xscale = yscale / aspect;
  const float q = zf / (zf - zn);
  return MakeMatrix(xscale, 0, 0, 0,  //
                    0, yscale, 0, 0,  //
                    0, 0, q, 1,       //
                    0, 0, -zn * q, 0);
}

bool MatrixInverse(const Matrix& m, Matrix& out, float* determinant) {
  const auto& a = m.m;
  // 2x2 minors of the top two rows (s) and bottom two rows (c); the
  // determinant and every cofactor are sums of products of these.
  const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];

  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (determinant) *determinant = det;

  auto ab = [](float p, float q) { return std::fabs(p) + std::fabs(q); };
  const float bound =
      ab(a[0][0] * a[1][1], a[1][0] * a[0][1]) * ab(a[2][2] * a[3][3], a[3][2] * a[2][3]) +
      ab(a[0][0] * a[1][2], a[1][0] * a[0][2]) * ab(a[2][1] * a[3][3], a[3][1] * a[2][3]) +
      ab(a[0][0] * a[1][3], a[1][0] * a[0][3]) * ab(a[2][1] * a[3][2], a[3][1] * a[2][2]) +
      ab(a[0][1] * a[1][2], a[1][1] * a[0][2]) * ab(a[2][0] * a[3][3], a[3][0] * a[2][3]) +
      ab(a[0][1] * a[1][3], a[1][1] * a[0][3]) * ab(a[2][0] * a[3][2], a[3][0] * a[2][2]) +
      ab(a[0][2] * a[1][3], a[1][2] * a[0][3]) * ab(a[2][0] * a[3][1], a[3][0] * a[2][1]);
  if (IsNegligibleDeterminant(det, bound)) return false;

  const float inv = 1.0f / det;
  Matrix r;
  r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
  r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
  r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
  r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
  r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
  r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
  r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
  r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
  r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
  r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
  r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
  r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
  r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
  r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
  r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
  r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
  out = r;
  return true;
}

Matrix NormalMatrix(const Matrix& world) {
  const Vec3 a0(world._11, world._12, world._13);
  const Vec3 a1(world._21, world._22, world._23);
  const Vec3 a2(world._31, world._32, world._33);
  // Row i of the cofactor matrix is the cross product of the other two rows;
  // the inverse-transpose is the cofactor matrix over the determinant.
  const Vec3 r0 = Cross(a1, a2), r1 = Cross(a2, a0), r2 = Cross(a0, a1);
  const float det = Dot(a0, r0);
  const Vec3 abs0(std::fabs(a0.x), std::fabs(a0.y), std::fabs(a0.z));
  const float bound = Dot(abs0, CrossBound(a1, a2));

  Matrix out;
  if (IsNegligibleDeterminant(det, bound)) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out.m[i][j] = world.m[i][j];
    return out;
  }
  const float inv = 1.0f / det;
  const Vec3 rows[3] = {r0 * inv, r1 * inv, r2 * inv};
  for (int i = 0; i < 3; ++i) {
    out.m[i][0] = rows[i].x;
    out.m[i][1] = rows[i].y;
    out.m[i][2] = rows[i].z;
  }
  return out;
}

bool BillboardMatrix(const Matrix& view, Matrix& out) {
  Matrix inverse;
  if (!MatrixInverse(view, inverse)) return false;
  inverse._41 = 0.0f;
  inverse._42 = 0.0f;
  inverse._43 = 0.0f;
  out = inverse;
  return true;
}

}  // namespace glfx
