/*
 * Builds, draws and releases the grid meshes behind the field, wall and cylinder. A mesh's rows,
 * columns, block size and corner feed BuildGridMesh, which fills a managed vertex buffer through
 * the caller's vertex rule and a 16-bit index buffer through WriteGridStripIndices. The size check
 * runs before any buffer is released or created. DrawGridMesh draws the single strip only when
 * both buffers exist, and textures are kept across rebuilds.
 */
#include "scene/grid_strip.h"

#include "platform/draw/gfxutil.h"
#include "platform/os/os.h"
#include "frame/renderer.h"

namespace scene {

const char* const BUFFER_ERROR_TEXT = "バッファへの書き込みに失敗しました!!";
const char* const INDEX_ERROR_TEXT = "Indexへの書き込みに失敗しました!!";
const char* const INDEX_ERROR_CAPTION = "Index Buffer ERROR !!";
const char* const TEXTURE_ERROR_CAPTION = "TEXTURE LOAD ERROR!!";

std::uint64_t GridStripIndexCount(std::uint64_t rows, std::uint64_t columns) {
  // Guards rows - 1, which would wrap around at zero. Example: 3 x 3 gives 2 x 4 x 3 + 2 x 2 = 28.
  if (rows == 0) return 0;
  return 2 * (columns + 1) * rows + 2 * (rows - 1);
}

// Example with 2 rows and 1 column (W = 2): 2 0 3 1, then the join 1 4, then 4 2 5 3. That makes
// ten indices, as GridStripIndexCount gives.
void WriteGridStripIndices(std::uint16_t* pIndex, std::uint32_t rows, std::uint32_t columns, std::uint32_t apex) {
  const std::uint32_t w = columns + 1;
  std::uint32_t v = 0;
  for (std::uint32_t r = 0; r < rows; ++r) {
    const bool last = r + 1 == rows;
    if (r > 0) {
      *pIndex = pIndex[-1];
      ++pIndex;
      *pIndex++ = static_cast<std::uint16_t>(last && apex != NO_APEX ? apex : v + w);
    }
    for (std::uint32_t c = 0; c <= columns; ++c) {
      *pIndex++ = static_cast<std::uint16_t>(last && apex != NO_APEX ? apex : v + w);
      *pIndex++ = static_cast<std::uint16_t>(v);
      // v walks the near row one vertex per column, so after a row it has moved W and starts the
      // next row.
      ++v;
    }
  }
}

bool IsGridSizeValid(long long rows, long long columns) {
  if (rows < 1 || columns < 1) return false;
  const auto r = static_cast<std::uint64_t>(rows), c = static_cast<std::uint64_t>(columns);
  // Each side is capped alone before the product, and negatives were already refused before the
  // unsigned casts.
  if (r >= GRID_VERTEX_LIMIT || c >= GRID_VERTEX_LIMIT) return false;
  return (r + 1) * (c + 1) <= GRID_VERTEX_LIMIT;
}

HRESULT BuildGridMesh(GridMesh& mesh, LPDIRECT3DDEVICE9 pDevice, GridVertexRule rule, const GridMessages& messages) {
  if (pDevice == nullptr || !IsGridSizeValid(mesh.rows, mesh.columns)) return E_FAIL;
  const std::uint32_t vertices = mesh.VertexCount();
  const std::uint32_t indices = mesh.IndexCount();

  if (FAILED(pDevice->CreateVertexBuffer(sizeof(VERTEX_3D) * vertices, D3DUSAGE_WRITEONLY, FVF_VERTEX_3D,
                                         D3DPOOL_MANAGED, &mesh.pVtxBuff, nullptr))) {
    mesh.pVtxBuff = nullptr;
    plat::MessageBox(nullptr, BUFFER_ERROR_TEXT, messages.vertexBufferCaption, plat::MB_OK);
    return E_FAIL;
  }
  VERTEX_3D* pVtx = nullptr;
  if (SUCCEEDED(mesh.pVtxBuff->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0))) {
    for (std::uint32_t r = 0; r <= mesh.rows; ++r) {
      for (std::uint32_t c = 0; c <= mesh.columns; ++c) {
        // Row-major with W vertices per row, the same numbering the index writer's counter
        // follows.
        VERTEX_3D& v = pVtx[r * (mesh.columns + 1) + c];
        rule(mesh.corner, mesh.blockSize, r, c, v.pos, v.nor);
        v.col = 0xFFFFFFFF;
        // Texture coordinates grow by 1 per block, so the texture repeats once per block.
        v.tex = D3DXVECTOR2(static_cast<float>(c), static_cast<float>(r));
      }
    }
    mesh.pVtxBuff->Unlock();
  }

  if (FAILED(pDevice->CreateIndexBuffer(sizeof(std::uint16_t) * indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                        D3DPOOL_MANAGED, &mesh.pIdxBuff, nullptr))) {
    // Reset to null so release and draw see no index buffer; the vertex buffer made above stays.
    mesh.pIdxBuff = nullptr;
    plat::MessageBox(nullptr, INDEX_ERROR_TEXT, INDEX_ERROR_CAPTION, plat::MB_ICONWARNING);
    return E_FAIL;
  }
  std::uint16_t* pIndex = nullptr;
  if (SUCCEEDED(mesh.pIdxBuff->Lock(0, 0, reinterpret_cast<void**>(&pIndex), 0))) {
    WriteGridStripIndices(pIndex, mesh.rows, mesh.columns);
    mesh.pIdxBuff->Unlock();
  }
  return S_OK;
}

bool RebuildGridMesh(GridMesh& mesh, const D3DXVECTOR3& corner, long long rows, long long columns, float blockSize,
                     GridVertexRule rule, const GridMessages& messages) {
  if (!IsGridSizeValid(rows, columns)) return false;
  ReleaseGridBuffers(mesh);
  mesh.rows = static_cast<std::uint32_t>(rows);
  mesh.columns = static_cast<std::uint32_t>(columns);
  mesh.blockSize = blockSize;
  mesh.corner = corner;
  // The build's result is not returned: true only reports that the size was accepted, and a failed
  // build leaves null buffers that DrawGridMesh skips.
  BuildGridMesh(mesh, GetDevice(), rule, messages);
  return true;
}

D3DXVECTOR3 CountsCorner(int countA, int countB, float size) {
  // Example: 4 and 2 blocks of 10 give (-20, 0, 10).
  return D3DXVECTOR3(-static_cast<float>(countA) * 0.5f * size, 0.0f, static_cast<float>(countB) * 0.5f * size);
}

void ReleaseGridBuffers(GridMesh& mesh) {
  SafeRelease(mesh.pVtxBuff);
  SafeRelease(mesh.pIdxBuff);
}

void ReleaseGridMesh(GridMesh& mesh) {
  SafeRelease(mesh.pTexture);
  ReleaseGridBuffers(mesh);
}

void DrawGridMesh(const GridMesh& mesh) {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  if (pDevice == nullptr || mesh.pVtxBuff == nullptr || mesh.pIdxBuff == nullptr) return;
  const D3DXMATRIX mtxDefault;
  pDevice->SetTransform(D3DTS_WORLD, &mtxDefault);
  pDevice->SetStreamSource(0, mesh.pVtxBuff, 0, sizeof(VERTEX_3D));
  pDevice->SetFVF(FVF_VERTEX_3D);
  pDevice->SetIndices(mesh.pIdxBuff);
  pDevice->SetTexture(0, mesh.pTexture);
  // A strip of N indices makes N - 2 triangles. A 3 x 3 grid gives 26: 18 for the blocks and 8
  // degenerate ones at the two joins.
  pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, mesh.VertexCount(), 0, mesh.IndexCount() - 2);
}

void LoadSceneTexture(LPDIRECT3DTEXTURE9& texture, const char* path, const char* text) {
  if (FAILED(D3DXCreateTextureFromFileA(GetDevice(), path, &texture))) {
    texture = nullptr;
    plat::MessageBox(nullptr, text, TEXTURE_ERROR_CAPTION, plat::MB_ICONWARNING);
  }
}

}  // namespace scene
