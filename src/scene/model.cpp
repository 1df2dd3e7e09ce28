/*
 * Loads one mesh with its materials and a texture per material, lets the keyboard steer a scale,
 * rotation and position each frame, and draws the mesh subset by subset under the resulting world
 * matrix. InitModel fills the file-scope mesh, material buffer, count and texture list.
 * UpdateModel rebuilds g_mtxWorld from the steered values, and DrawModel reads both. The scale
 * factor and the control flag survive InitModel, so only ResetModelControlsForTesting puts them
 * back to their start values.
 */
#include "scene/model.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "input/keyboard.h"
#include "platform/draw/gfxutil.h"
#include "platform/draw/mesh.h"
#include "platform/input/keycodes.h"
#include "platform/math/d3dx_math.h"
#include "platform/os/os.h"
#include "frame/renderer.h"

namespace {

const char* const MODEL_FILE = "data\\MODEL\\tank000.x";
const char* const XFILE_ERROR_FORMAT = " %s \n ERROR CODE : 0x%x";
const char* const XFILE_ERROR_CAPTION = " XFILE LOAD ERROR!! ";
constexpr std::size_t ERROR_TEXT_SIZE = 256;
constexpr std::size_t PATH_SIZE = 256;

constexpr float SCALE_STEP = 0.01f;   // per frame while M or N is held
constexpr float TURN_STEP = 1.0f;     // degrees per frame
constexpr float MOVE_STEP = 1.0f;     // world units per frame
// Pi over 180: a turn of 90 degrees becomes about 1.5708 radians.
constexpr float DEG_TO_RAD = 0.017453292f;

LPD3DXMESH g_pMesh = nullptr;
LPD3DXBUFFER g_pBuffMat = nullptr;
DWORD g_nNumMat = 0;
// Indexed like the materials and mesh subsets, so slot i goes with subset i.
std::vector<LPDIRECT3DTEXTURE9> g_pTextures;  // one per material, null when it has none

D3DXVECTOR3 g_pos;
D3DXVECTOR3 g_rot;
D3DXVECTOR3 g_scl(1.0f, 1.0f, 1.0f);
float g_fScale = 1.0f;  // kept across InitModel
bool g_bControl = true;
D3DXMATRIX g_mtxWorld;

void ReleaseModel() {
  for (LPDIRECT3DTEXTURE9& texture : g_pTextures) SafeRelease(texture);
  g_pTextures.clear();
  SafeRelease(g_pBuffMat);
  SafeRelease(g_pMesh);
  // A zero count makes DrawModel's subset loop run no times and the state dump show no materials.
  g_nNumMat = 0;
}

}  // namespace

void InitModel() {
  char aErrorText[ERROR_TEXT_SIZE] = {};
  char XFILE_NAME[PATH_SIZE] = {};
  std::snprintf(XFILE_NAME, sizeof XFILE_NAME, "%s", MODEL_FILE);

  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  g_pos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  g_rot = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  g_scl = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
  ReleaseModel();  // a second start does not leak the first one's mesh

  const HRESULT hr =
      D3DXLoadMeshFromXA(XFILE_NAME, D3DXMESH_MANAGED, pDevice, nullptr, &g_pBuffMat, nullptr, &g_nNumMat, &g_pMesh);
  if (FAILED(hr)) {
    std::snprintf(aErrorText, sizeof aErrorText, XFILE_ERROR_FORMAT, XFILE_NAME, static_cast<unsigned>(hr));
    plat::MessageBox(nullptr, aErrorText, XFILE_ERROR_CAPTION, plat::MB_OKCANCEL);
    // Drops whatever the loader handed back and zeroes the count, so a failed load leaves no
    // partial model.
    ReleaseModel();
    return;
  }

  auto* pMat = static_cast<D3DXMATERIAL*>(g_pBuffMat->GetBufferPointer());
  // Every slot starts null, so a material whose texture fails still has a slot and draws
  // untextured.
  g_pTextures.assign(g_nNumMat, nullptr);
  for (DWORD i = 0; i < g_nNumMat; ++i) {
    // Names are relative to the working directory, as the file stores them.
    if (FAILED(D3DXCreateTextureFromFileA(pDevice, pMat[i].pTextureFilename, &g_pTextures[i]))) {
      g_pTextures[i] = nullptr;
      pMat[i].pTextureFilename = nullptr;
    }
  }
}

void UninitModel() { ReleaseModel(); }

void UpdateModel() {
  // Keys steer only while control is on; F2 is checked outside this block so it can turn control
  // back on.
  if (g_bControl) {
    if (GetKeyboardPress(DIK_M)) g_fScale += SCALE_STEP;
    if (GetKeyboardPress(DIK_N)) g_fScale -= SCALE_STEP;
    // Rebuilt from the one factor each controlled frame, so all three axes stay equal; holding M
    // for 100 frames from 1 gives 2.
    g_scl = D3DXVECTOR3(g_fScale, g_fScale, g_fScale);

    if (GetKeyboardPress(DIK_UP)) g_rot.z += TURN_STEP;
    if (GetKeyboardPress(DIK_DOWN)) g_rot.z -= TURN_STEP;
    if (GetKeyboardPress(DIK_LEFT)) g_rot.y -= TURN_STEP;
    if (GetKeyboardPress(DIK_RIGHT)) g_rot.y += TURN_STEP;

    if (GetKeyboardPress(DIK_S)) g_pos.z += MOVE_STEP;
    if (GetKeyboardPress(DIK_W)) g_pos.z -= MOVE_STEP;
    if (GetKeyboardPress(DIK_D)) g_pos.x -= MOVE_STEP;
    if (GetKeyboardPress(DIK_A)) g_pos.x += MOVE_STEP;
  }

  if (GetKeyboardTrigger(DIK_F2)) g_bControl = !g_bControl;

  // Scale, then rotate, then translate; also while the keys are off.
  D3DXMATRIX mtxScale, mtxRotation, mtxTrans;
  D3DXMatrixScaling(&mtxScale, g_scl.x, g_scl.y, g_scl.z);
  // Yaw comes from y, pitch from x and roll from z, each converted from degrees to radians.
  D3DXMatrixRotationYawPitchRoll(&mtxRotation, g_rot.y * DEG_TO_RAD, g_rot.x * DEG_TO_RAD, g_rot.z * DEG_TO_RAD);
  D3DXMatrixTranslation(&mtxTrans, g_pos.x, g_pos.y, g_pos.z);

  // Row-vector order: the model is scaled about its own origin, then turned, then moved; with
  // translation first, the rotation would swing the position around the world origin.
  D3DXMatrixIdentity(&g_mtxWorld);
  D3DXMatrixMultiply(&g_mtxWorld, &g_mtxWorld, &mtxScale);
  D3DXMatrixMultiply(&g_mtxWorld, &g_mtxWorld, &mtxRotation);
  D3DXMatrixMultiply(&g_mtxWorld, &g_mtxWorld, &mtxTrans);
}

void DrawModel() {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  // After a failed load there is nothing to draw, and no state is touched.
  if (pDevice == nullptr || g_pMesh == nullptr || g_pBuffMat == nullptr) return;

  D3DMATERIAL9 matDef;
  // The current material is saved so the draws after this one keep it once the subsets have
  // changed it.
  pDevice->GetMaterial(&matDef);
  pDevice->SetTransform(D3DTS_WORLD, &g_mtxWorld);

  const auto* pMat = static_cast<const D3DXMATERIAL*>(g_pBuffMat->GetBufferPointer());
  for (DWORD i = 0; i < g_nNumMat; ++i) {
    pDevice->SetMaterial(&pMat[i].MatD3D);
    pDevice->SetTexture(0, g_pTextures[i]);
    g_pMesh->DrawSubset(i);
  }

  pDevice->SetMaterial(&matDef);
}

D3DXMATRIX GetModelWorldMatrix() { return g_mtxWorld; }

ModelState GetModelState() {
  ModelState state;
  state.position = g_pos;
  state.rotation = g_rot;
  state.scale = g_scl;
  state.scaleFactor = g_fScale;
  state.control = g_bControl;
  state.materialCount = g_nNumMat;
  state.world = g_mtxWorld;
  return state;
}

void ResetModelControlsForTesting() {
  g_fScale = 1.0f;
  g_bControl = true;
}
