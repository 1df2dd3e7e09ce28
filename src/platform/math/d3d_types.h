// Value types, result codes and enumerations shared by every module.
// They keep the names the modules are written against; the numbers are the
// ones stored files and state dumps rely on. Math: row vectors, v * M,
// left-handed coordinates.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using BYTE = std::uint8_t;

namespace plat {
using LONG = std::int32_t;
// A window of the window layer: the main window, a panel or a panel's
// control, and what its procedure receives.
struct Window;
using HWND = Window*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
}  // namespace plat
using D3DCOLOR = std::uint32_t;  // 0xAARRGGBB

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr D3DCOLOR D3DCOLOR_ARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
  return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
constexpr D3DCOLOR D3DCOLOR_RGBA(unsigned r, unsigned g, unsigned b, unsigned a) {
  return D3DCOLOR_ARGB(a, r, g, b);
}

struct D3DXVECTOR2 {
  float x = 0, y = 0;
  constexpr D3DXVECTOR2() = default;
  constexpr D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
};

struct D3DXVECTOR3 {
  float x = 0, y = 0, z = 0;
  constexpr D3DXVECTOR3() = default;
  constexpr D3DXVECTOR3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr D3DXVECTOR3& operator+=(const D3DXVECTOR3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr D3DXVECTOR3& operator-=(const D3DXVECTOR3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr D3DXVECTOR3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr D3DXVECTOR3 operator+(const D3DXVECTOR3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr D3DXVECTOR3 operator-(const D3DXVECTOR3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
  constexpr D3DXVECTOR3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const D3DXVECTOR3&) const = default;
};

// Colour with four float components, 1.0 = full.
struct D3DXCOLOR {
  float r = 0, g = 0, b = 0, a = 0;
  constexpr D3DXCOLOR() = default;
  constexpr D3DXCOLOR(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  // From a packed ARGB colour: each byte / 255.
  constexpr explicit D3DXCOLOR(D3DCOLOR c)
      : r(static_cast<float>((c >> 16) & 0xFF) / 255.0f),
        g(static_cast<float>((c >> 8) & 0xFF) / 255.0f),
        b(static_cast<float>(c & 0xFF) / 255.0f),
        a(static_cast<float>((c >> 24) & 0xFF) / 255.0f) {}
  // To a packed ARGB colour: clamp each component to 0..1, times 255, round to nearest.
  constexpr explicit operator D3DCOLOR() const {
    auto byte = [](float v) -> unsigned {
      if (!(v > 0.0f)) return 0;  // also catches NaN
      if (v >= 1.0f) return 255;
      return static_cast<unsigned>(v * 255.0f + 0.5f);
    };
    return D3DCOLOR_ARGB(byte(a), byte(r), byte(g), byte(b));
  }
  constexpr D3DXCOLOR& operator-=(const D3DXCOLOR& o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
  constexpr D3DXCOLOR& operator+=(const D3DXCOLOR& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
  constexpr bool operator==(const D3DXCOLOR&) const = default;
};

// 4x4 matrix, row-vector convention: a point p is transformed as p * M, and
// the translation sits in the fourth row (_41, _42, _43).
struct D3DXMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
  constexpr D3DXMATRIX() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
  float& operator()(int row, int col) { return m[row][col]; }
  float operator()(int row, int col) const { return m[row][col]; }
  D3DXMATRIX operator*(const D3DXMATRIX& o) const {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
    return r;
  }
};

static_assert(sizeof(D3DXVECTOR2) == 8);
static_assert(sizeof(D3DXVECTOR3) == 12);
static_assert(sizeof(D3DXCOLOR) == 16);
static_assert(sizeof(D3DXMATRIX) == 64);
