// The value types and matrix arithmetic of the simulation and its drawing:
// single precision, row vectors (p * M), left-handed, +Y up, the translation
// in the fourth row. The editor names these types after its platform's
// conventions; every picture of a particle, in the editor or in a game, is
// computed by these functions, so the two cannot drift apart.
#pragma once

#include <cstdint>

namespace glfx {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
};

// A packed colour 0xAARRGGBB.
constexpr std::uint32_t PackArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// A colour component to a byte: clamped to 0..1, times 255, rounded to nearest (NaN is 0).
constexpr unsigned ColorByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<unsigned>(v * 255.0f + 0.5f);
}

// Colour with four float components, 1.0 = full.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  // From a packed ARGB colour: each byte / 255.
  constexpr explicit Color(std::uint32_t c)
      : r(static_cast<float>((c >> 16) & 0xFF) / 255.0f),
        g(static_cast<float>((c >> 8) & 0xFF) / 255.0f),
        b(static_cast<float>(c & 0xFF) / 255.0f),
        a(static_cast<float>((c >> 24) & 0xFF) / 255.0f) {}
  // To a packed ARGB colour, each component through ColorByte.
  constexpr explicit operator std::uint32_t() const {
    return PackArgb(ColorByte(a), ColorByte(r), ColorByte(g), ColorByte(b));
  }
  constexpr Color& operator-=(const Color& o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
  constexpr Color& operator+=(const Color& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
  constexpr bool operator==(const Color&) const = default;
};

// 4x4 matrix, row-vector convention: a point p is transformed as p * M.
struct Matrix {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
  constexpr Matrix() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
  float& operator()(int row, int col) { return m[row][col]; }
  float operator()(int row, int col) const { return m[row][col]; }
  Matrix operator*(const Matrix& o) const {
    Matrix r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
    return r;
  }
};

static_assert(sizeof(Vec3) == 12);
static_assert(sizeof(Color) == 16);
static_assert(sizeof(Matrix) == 64);

// A matrix from its sixteen elements, row by row.
Matrix MakeMatrix(float m11, float m12, float m13, float m14,  //
                  float m21, float m22, float m23, float m24,  //
                  float m31, float m32, float m33, float m34,  //
                  float m41, float m42, float m43, float m44);

Vec3 Cross(const Vec3& a, const Vec3& b);
float Dot(const Vec3& a, const Vec3& b);
// Unit vector in the direction of v; a zero-length vector gives (0, 0, 0).
Vec3 Normalized(const Vec3& v);

Matrix MatrixTranslation(float x, float y, float z);
// RotationZ(roll) * RotationX(pitch) * RotationY(yaw).
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
// View matrix looking from eye towards at; +Z points at the target.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
// The up axis a view looking from eye towards at takes: `up` itself, unless
// the direction looked along is parallel to it (with +Y up: the eye straight
// above or below the point looked at), where `up` cannot turn the picture.
// Then the world's +Z made square to `up` (+Y where `up` lies along Z),
// reversed when looking along `up`: the picture of a camera that faced +Z
// and tilted down (or up) onto the point. Any other view keeps `up` exactly.
Vec3 LookAtUp(const Vec3& eye, const Vec3& at, const Vec3& up);
// What keeps a camera (+Y up) from looking from `eye` at `at`, if anything.
enum class LookFault {
  None,
  NotFinite,  // a number is not finite
  SamePoint,  // the eye is on the point looked at (or too close to it to tell a direction)
  Overflow,   // the two lie so far apart, or so far out, that the view's arithmetic overflows
};
LookFault FindLookFault(const Vec3& eye, const Vec3& at);
// Projection with a vertical field of view (radians); view depth zn..zf maps to 0..1.
Matrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf);
// The inverse of m; false, with `out` untouched, when m is singular (its
// determinant is zero up to the rounding of its own computation).
// `determinant`, when given, always receives the computed determinant.
bool MatrixInverse(const Matrix& m, Matrix& out, float* determinant = nullptr);
// Matrix for transforming normals by `world`: the inverse-transpose of its
// upper 3x3, zero translation; the upper 3x3 itself when that is singular.
Matrix NormalMatrix(const Matrix& world);
// The view's rotation undone: the inverse of `view` with its translation
// cleared, which turns a square in the view plane to face the camera.
// False when `view` cannot be inverted.
bool BillboardMatrix(const Matrix& view, Matrix& out);

// p * M for a point (w = 1, no divide), in the order the drawing uses.
inline Vec3 TransformPoint(const Vec3& p, const Matrix& w) {
  return {p.x * w._11 + p.y * w._21 + p.z * w._31 + w._41, p.x * w._12 + p.y * w._22 + p.z * w._32 + w._42,
          p.x * w._13 + p.y * w._23 + p.z * w._33 + w._43};
}
// n * M for a direction (w = 0).
inline Vec3 TransformDirection(const Vec3& n, const Matrix& m) {
  return {n.x * m._11 + n.y * m._21 + n.z * m._31, n.x * m._12 + n.y * m._22 + n.z * m._32,
          n.x * m._13 + n.y * m._23 + n.z * m._33};
}

}  // namespace glfx
