// The pre-transformed screen vertex of the diagnostics: pixels from the
// top-left corner of the back buffer.
#pragma once

#include <cstddef>

#include "platform/gfx/gfx_enums.h"
#include "platform/math/d3d_types.h"

struct VERTEX_2D {
  D3DXVECTOR3 pos;  // x, y in pixels, z 0
  float rhw;        // always 1.0
  D3DCOLOR col;     // diffuse colour
  D3DXVECTOR2 tex;  // texture coordinate
};
static_assert(sizeof(VERTEX_2D) == 28);
static_assert(offsetof(VERTEX_2D, col) == 16);

constexpr DWORD FVF_VERTEX_2D = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(FVF_VERTEX_2D == 0x144);
