// The wall mirrored in x: columns run towards -x, so its front face looks towards +z.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "scene/grid_strip.h"

void InitMeshCylinder();
void UninitMeshCylinder();
void UpdateMeshCylinder();
void DrawMeshCylinder();
HRESULT BuildMeshCylinder(LPDIRECT3DDEVICE9 pDevice);
// Rebuilds return false and keep the current mesh when the size is refused
// (no blocks, or more vertices than 16-bit indices reach).
bool RebuildMeshCylinder(float fBlockSize, unsigned int nBlockCount);
bool RebuildMeshCylinderAt(const D3DXVECTOR3& corner, float fBlockSize, unsigned int nBlockCount);
bool RebuildMeshCylinderCounts(int nCountX, int nCountY, float fBlockSize);
// The mesh's parameters and buffers, for state dumps and tests.
const scene::GridMesh& GetMeshCylinder();
