// The grid strip shared by the ground field, the wall, the cylinder and the
// sky dome: rows of vertex pairs drawn as one triangle strip, consecutive rows
// joined by a repeated pair that makes only degenerate triangles.
//
// For R rows and C columns (W = C + 1 vertices a row) the strip has
// 2 x W x R + 2 x (R - 1) indices. Row r contributes, for each column, the
// vertex one row further and then the vertex of row r; before every row but
// the first comes the join: the last index again, then the row's first.
#pragma once

#include <cstdint>

#include "glfx/effect_format.h"
#include "platform/gfx/gfx.h"
#include "scene/vertex_3d.h"

namespace scene {

// Indices are 16-bit, so no grid may have more vertices than this.
constexpr std::uint64_t GRID_VERTEX_LIMIT = glfx::GRID_VERTEX_LIMIT;  // effect files keep to it too
constexpr std::uint32_t NO_APEX = 0xFFFFFFFFu;

std::uint64_t GridStripIndexCount(std::uint64_t rows, std::uint64_t columns);

// Writes the strip's indices. With an apex, the last row's far vertices are
// all the apex vertex, as the sky dome closes its top.
void WriteGridStripIndices(std::uint16_t* pIndex, std::uint32_t rows, std::uint32_t columns,
                           std::uint32_t apex = NO_APEX);

// Vertex rule of one grid mesh: position and normal of the vertex at row r, column c.
using GridVertexRule = void (*)(const D3DXVECTOR3& corner, float blockSize, std::uint32_t r, std::uint32_t c,
                                D3DXVECTOR3& pos, D3DXVECTOR3& nor);

// A flat grid of square blocks: the field, the wall and the cylinder.
struct GridMesh {
  LPDIRECT3DTEXTURE9 pTexture = nullptr;
  LPDIRECT3DVERTEXBUFFER9 pVtxBuff = nullptr;
  LPDIRECT3DINDEXBUFFER9 pIdxBuff = nullptr;
  D3DXVECTOR3 corner;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  float blockSize = 0.0f;

  std::uint32_t VertexCount() const { return (rows + 1) * (columns + 1); }
  std::uint32_t IndexCount() const { return static_cast<std::uint32_t>(GridStripIndexCount(rows, columns)); }
};

// Messages a grid mesh shows when its buffers cannot be made.
struct GridMessages {
  const char* vertexBufferCaption;  // e.g. " FIELD VTXBUF ERROR !!"
};

// True when a grid of this size can be built: at least one block each way
// and no more vertices than 16-bit indices reach.
bool IsGridSizeValid(long long rows, long long columns);

// Creates and fills both buffers from the mesh's parameters.
HRESULT BuildGridMesh(GridMesh& mesh, LPDIRECT3DDEVICE9 pDevice, GridVertexRule rule, const GridMessages& messages);
// Replaces the buffers with a grid of the given size built on the shell's
// device; false, with everything kept, when the size is refused.
bool RebuildGridMesh(GridMesh& mesh, const D3DXVECTOR3& corner, long long rows, long long columns, float blockSize,
                     GridVertexRule rule, const GridMessages& messages);
// Corner of the "counts" rebuilds: (-a x 0.5 x size, 0, +b x 0.5 x size).
D3DXVECTOR3 CountsCorner(int countA, int countB, float size);
void ReleaseGridBuffers(GridMesh& mesh);
void ReleaseGridMesh(GridMesh& mesh);  // texture, then vertex buffer, then index buffer
// Identity world, one indexed strip; no render state changes. Nothing without both buffers.
void DrawGridMesh(const GridMesh& mesh);
// Loads a scene texture on the shell's device, showing `text` (with the
// common caption) when it cannot; the reference stays empty then.
void LoadSceneTexture(LPDIRECT3DTEXTURE9& texture, const char* path, const char* text);

// The messages every mesh shares.
extern const char* const BUFFER_ERROR_TEXT;
extern const char* const INDEX_ERROR_TEXT;
extern const char* const INDEX_ERROR_CAPTION;
extern const char* const TEXTURE_ERROR_CAPTION;

}  // namespace scene
