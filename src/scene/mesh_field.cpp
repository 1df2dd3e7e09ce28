/*
 * Keeps the ground grid in file-scope state. Its vertex rule puts every vertex at y = 0 with an
 * upward normal and ignores the corner's y. Init sets a 3 x 3 grid and loads the texture but
 * builds no buffers, so nothing draws until BuildMeshField or a rebuild runs.
 */
#include "scene/mesh_field.h"

#include "frame/renderer.h"

namespace {

scene::GridMesh g_field;
const scene::GridMessages MESSAGES = {" FIELD VTXBUF ERROR !!"};

// Columns run towards +x, rows towards -z, on the ground plane.
void VertexRule(const D3DXVECTOR3& corner, float s, std::uint32_t r, std::uint32_t c, D3DXVECTOR3& pos,
                D3DXVECTOR3& nor) {
  pos = D3DXVECTOR3(corner.x + static_cast<float>(c) * s, 0.0f, corner.z - static_cast<float>(r) * s);
  nor = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
}

}  // namespace

void InitMeshField() {
  g_field.rows = 3;
  g_field.columns = 3;
  g_field.blockSize = 10.0f;
  // Three blocks of 10 from (-15, 15) span x -15 to 15 and z 15 to -15, centred on the origin.
  g_field.corner = D3DXVECTOR3(-15.0f, 0.0f, 15.0f);
  scene::LoadSceneTexture(g_field.pTexture, "data\\TEXTURE\\wall000.jpg", "FIELDテクスチャファイルの読み込みに失敗しました!");
}

void UninitMeshField() { scene::ReleaseGridMesh(g_field); }

void UpdateMeshField() {}

void DrawMeshField() { scene::DrawGridMesh(g_field); }

HRESULT BuildMeshField(LPDIRECT3DDEVICE9 pDevice) { return scene::BuildGridMesh(g_field, pDevice, VertexRule, MESSAGES); }

bool RebuildMeshField(float fBlockSize, unsigned int nBlockCount) {
  // Example: 4 blocks of 10 give h = 20 and corner (-20, 0, 20), again centred.
  const float h = static_cast<float>(nBlockCount) * 0.5f * fBlockSize;
  return scene::RebuildGridMesh(g_field, D3DXVECTOR3(-h, 0.0f, h), nBlockCount, nBlockCount, fBlockSize, VertexRule,
                                 MESSAGES);
}

bool RebuildMeshFieldAt(const D3DXVECTOR3& corner, float fBlockSize, unsigned int nBlockCount) {
  return scene::RebuildGridMesh(g_field, corner, nBlockCount, nBlockCount, fBlockSize, VertexRule, MESSAGES);
}

bool RebuildMeshFieldGrid(const D3DXVECTOR3& corner, unsigned int nRows, unsigned int nColumns, float fBlockSize) {
  return scene::RebuildGridMesh(g_field, corner, nRows, nColumns, fBlockSize, VertexRule, MESSAGES);
}

bool RebuildMeshFieldCounts(int nCountX, int nCountZ, float fBlockSize) {
  // Rows take the z count and columns the x count. Example: 4 by 2 blocks of 10 span x -20 to 20
  // and z 10 to -10.
  return scene::RebuildGridMesh(g_field, scene::CountsCorner(nCountX, nCountZ, fBlockSize), nCountZ, nCountX, fBlockSize,
                                VertexRule, MESSAGES);
}

const scene::GridMesh& GetMeshField() { return g_field; }
