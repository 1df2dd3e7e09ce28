// The ground: a flat grid of square blocks in the plane y = 0, front face up.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "scene/grid_strip.h"

void InitMeshField();
void UninitMeshField();
void UpdateMeshField();
void DrawMeshField();
HRESULT BuildMeshField(LPDIRECT3DDEVICE9 pDevice);
// Rebuilds return false and keep the current mesh when the size is refused
// (no blocks, or more vertices than 16-bit indices reach).
bool RebuildMeshField(float fBlockSize, unsigned int nBlockCount);
bool RebuildMeshFieldAt(const D3DXVECTOR3& corner, float fBlockSize, unsigned int nBlockCount);
// Any rows and columns, as an effect file keeps them.
bool RebuildMeshFieldGrid(const D3DXVECTOR3& corner, unsigned int nRows, unsigned int nColumns, float fBlockSize);
bool RebuildMeshFieldCounts(int nCountX, int nCountZ, float fBlockSize);
// The mesh's parameters and buffers, for state dumps and tests.
const scene::GridMesh& GetMeshField();
