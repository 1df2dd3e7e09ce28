// Value types, result codes and enumerations shared by every module.
// They keep the names the modules are written against; the numbers are the
// ones stored files and state dumps rely on. Math: row vectors, v * M,
// left-handed coordinates.
#pragma once

#include <cstdint>

#include "glfx/math.h"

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

constexpr D3DCOLOR D3DCOLOR_ARGB(unsigned a, unsigned r, unsigned g, unsigned b) { return glfx::PackArgb(a, r, g, b); }
constexpr D3DCOLOR D3DCOLOR_RGBA(unsigned r, unsigned g, unsigned b, unsigned a) {
  return D3DCOLOR_ARGB(a, r, g, b);
}

struct D3DXVECTOR2 {
  float x = 0, y = 0;
  constexpr D3DXVECTOR2() = default;
  constexpr D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
};

// The vector, colour and matrix types are the particle runtime's own, so a
// record the editor holds is the record the simulation steps.
using D3DXVECTOR3 = glfx::Vec3;
using D3DXCOLOR = glfx::Color;  // explicit to and from a packed ARGB D3DCOLOR
using D3DXMATRIX = glfx::Matrix;

static_assert(sizeof(D3DXVECTOR2) == 8);
static_assert(sizeof(D3DXVECTOR3) == 12);
static_assert(sizeof(D3DXCOLOR) == 16);
static_assert(sizeof(D3DXMATRIX) == 64);
