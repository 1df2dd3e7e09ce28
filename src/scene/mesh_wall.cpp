/*
 * Keeps the wall grid in file-scope state: columns run towards +x and rows downwards, in a plane
 * of constant z with normals towards -z. Init builds the buffers and then loads the texture. Every
 * rebuild keeps the texture, and keeps the old mesh when RebuildGridMesh refuses the size.
 */
#include "scene/mesh_wall.h"

#include "frame/renderer.h"

namespace {

scene::GridMesh g_wall;
const scene::GridMessages MESSAGES = {" Wall VtxBuf ERROR !!"};

// Columns run towards +x, rows downwards.
void VertexRule(const D3DXVECTOR3& corner, float s, std::uint32_t r, std::uint32_t c, D3DXVECTOR3& pos,
                D3DXVECTOR3& nor) {
  pos = D3DXVECTOR3(corner.x + static_cast<float>(c) * s, corner.y - static_cast<float>(r) * s, corner.z);
  nor = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
}

}  // namespace

void InitMeshWall() {
  g_wall.rows = 3;
  g_wall.columns = 3;
  g_wall.blockSize = 10.0f;
  // Three blocks of 10 from (-15, 30) span x -15 to 15 and y 30 to 0.
  g_wall.corner = D3DXVECTOR3(-15.0f, 30.0f, 0.0f);
  BuildMeshWall(GetDevice());
  scene::LoadSceneTexture(g_wall.pTexture, "data\\TEXTURE\\field.jpg", "Wallテクスチャファイルの読み込みに失敗しました!");
}

void UninitMeshWall() { scene::ReleaseGridMesh(g_wall); }

void UpdateMeshWall() {}

void DrawMeshWall() { scene::DrawGridMesh(g_wall); }

HRESULT BuildMeshWall(LPDIRECT3DDEVICE9 pDevice) { return scene::BuildGridMesh(g_wall, pDevice, VertexRule, MESSAGES); }

bool RebuildMeshWall(float fBlockSize, unsigned int nBlockCount) {
  // Example: 4 blocks of 10 give corner (-20, 40, 0), so the wall spans x -20 to 20 and stands on
  // y = 0.
  const float h = static_cast<float>(nBlockCount) * 0.5f * fBlockSize;
  return scene::RebuildGridMesh(g_wall, D3DXVECTOR3(-h, 2.0f * h, 0.0f), nBlockCount, nBlockCount, fBlockSize, VertexRule,
                                 MESSAGES);
}

bool RebuildMeshWallAt(const D3DXVECTOR3& corner, float fBlockSize, unsigned int nBlockCount) {
  return scene::RebuildGridMesh(g_wall, corner, nBlockCount, nBlockCount, fBlockSize, VertexRule, MESSAGES);
}

bool RebuildMeshWallGrid(const D3DXVECTOR3& corner, unsigned int nRows, unsigned int nColumns, float fBlockSize) {
  return scene::RebuildGridMesh(g_wall, corner, nRows, nColumns, fBlockSize, VertexRule, MESSAGES);
}

bool RebuildMeshWallCounts(int nCountX, int nCountY, float fBlockSize) {
  // The corner from CountsCorner has y = 0, so this wall hangs below y = 0, at z = nCountY x 0.5 x
  // size.
  return scene::RebuildGridMesh(g_wall, scene::CountsCorner(nCountX, nCountY, fBlockSize), nCountY, nCountX, fBlockSize,
                                VertexRule, MESSAGES);
}

const scene::GridMesh& GetMeshWall() { return g_wall; }
