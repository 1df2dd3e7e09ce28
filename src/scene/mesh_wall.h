// An upright grid of square blocks in a plane z = const, facing -z.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "scene/grid_strip.h"

void InitMeshWall();
void UninitMeshWall();
void UpdateMeshWall();
void DrawMeshWall();
HRESULT BuildMeshWall(LPDIRECT3DDEVICE9 pDevice);
// Rebuilds return false and keep the current mesh when the size is refused
// (no blocks, or more vertices than 16-bit indices reach).
bool RebuildMeshWall(float fBlockSize, unsigned int nBlockCount);
bool RebuildMeshWallAt(const D3DXVECTOR3& corner, float fBlockSize, unsigned int nBlockCount);
// Any rows and columns, as an effect file keeps them.
bool RebuildMeshWallGrid(const D3DXVECTOR3& corner, unsigned int nRows, unsigned int nColumns, float fBlockSize);
bool RebuildMeshWallCounts(int nCountX, int nCountY, float fBlockSize);
// The mesh's parameters and buffers, for state dumps and tests.
const scene::GridMesh& GetMeshWall();
