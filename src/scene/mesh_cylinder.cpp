/*
 * Keeps one grid mesh in file-scope state whose columns run towards -x and rows downwards, in a
 * plane of constant z with normals towards -z. Init builds the buffers on the device and then
 * loads the texture. Rebuilds go through RebuildGridMesh, which keeps the texture.
 */
#include "scene/mesh_cylinder.h"

#include "frame/renderer.h"

namespace {

scene::GridMesh g_cylinder;
const scene::GridMessages MESSAGES = {" Cylinder VtxBuf ERROR !!"};

// Columns run towards -x, rows downwards.
void VertexRule(const D3DXVECTOR3& corner, float s, std::uint32_t r, std::uint32_t c, D3DXVECTOR3& pos,
                D3DXVECTOR3& nor) {
  pos = D3DXVECTOR3(corner.x - static_cast<float>(c) * s, corner.y - static_cast<float>(r) * s, corner.z);
  nor = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
}

}  // namespace

void InitMeshCylinder() {
  g_cylinder.rows = 3;
  g_cylinder.columns = 3;
  g_cylinder.blockSize = 10.0f;
  // Three blocks of 10 from (15, 30) span x 15 to -15 and y 30 to 0.
  g_cylinder.corner = D3DXVECTOR3(15.0f, 30.0f, 0.0f);
  BuildMeshCylinder(GetDevice());
  scene::LoadSceneTexture(g_cylinder.pTexture, "data\\TEXTURE\\field.jpg", "Cylinderテクスチャファイルの読み込みに失敗しました!");
}

void UninitMeshCylinder() { scene::ReleaseGridMesh(g_cylinder); }

void UpdateMeshCylinder() {}

void DrawMeshCylinder() { scene::DrawGridMesh(g_cylinder); }

HRESULT BuildMeshCylinder(LPDIRECT3DDEVICE9 pDevice) { return scene::BuildGridMesh(g_cylinder, pDevice, VertexRule, MESSAGES); }

bool RebuildMeshCylinder(float fBlockSize, unsigned int nBlockCount) {
  // Example: 4 blocks of 10 give h = 20 and corner (20, 40, 0), so the grid spans x 20 to -20 and
  // stands on y = 0.
  const float h = static_cast<float>(nBlockCount) * 0.5f * fBlockSize;
  return scene::RebuildGridMesh(g_cylinder, D3DXVECTOR3(h, 2.0f * h, 0.0f), nBlockCount, nBlockCount, fBlockSize, VertexRule,
                                 MESSAGES);
}

bool RebuildMeshCylinderAt(const D3DXVECTOR3& corner, float fBlockSize, unsigned int nBlockCount) {
  return scene::RebuildGridMesh(g_cylinder, corner, nBlockCount, nBlockCount, fBlockSize, VertexRule, MESSAGES);
}

bool RebuildMeshCylinderCounts(int nCountX, int nCountY, float fBlockSize) {
  // Rows take the y count and columns the x count. The corner's y is 0, so this grid hangs below y
  // = 0 at z = nCountY x 0.5 x size.
  return scene::RebuildGridMesh(g_cylinder, scene::CountsCorner(nCountX, nCountY, fBlockSize), nCountY, nCountX, fBlockSize,
                                VertexRule, MESSAGES);
}

const scene::GridMesh& GetMeshCylinder() { return g_cylinder; }
