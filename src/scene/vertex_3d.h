// The lit 3D vertex of particle squares and scene meshes.
#pragma once

#include <cstddef>

#include "platform/gfx/gfx_enums.h"
#include "platform/math/d3d_types.h"

struct VERTEX_3D {
  D3DXVECTOR3 pos;  // position
  D3DXVECTOR3 nor;  // normal
  D3DCOLOR col;     // diffuse colour
  D3DXVECTOR2 tex;  // texture coordinate
};
static_assert(sizeof(VERTEX_3D) == 36);
static_assert(offsetof(VERTEX_3D, col) == 24);

constexpr DWORD FVF_VERTEX_3D = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(FVF_VERTEX_3D == 0x152);
