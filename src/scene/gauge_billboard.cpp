/*
 * Keeps two textured quads in file-scope state and draws each with DrawPrimitiveUP straight from
 * its vertex array, with no vertex buffer. Each Init fills the four vertices and loads the shared
 * texture, Uninit releases it, and Update does nothing. The gauge's world matrix is rebuilt on
 * every draw with lighting off around it. The gauge quad uses an identity world and leaves
 * lighting as it finds it.
 */
#include "scene/gauge_billboard.h"

#include "platform/draw/gfxutil.h"
#include "platform/math/d3dx_math.h"
#include "platform/os/os.h"
#include "frame/renderer.h"
#include "scene/grid_strip.h"
#include "scene/vertex_3d.h"
#include "view/camera.h"

namespace {

const char* const TEXTURE_FILE = "data\\TEXTURE\\field.jpg";
const char* const TEXTURE_ERROR_TEXT = "FINSIHERGAZEテクスチャファイルの読み込みに失敗しました!";
constexpr D3DCOLOR WHITE = 0xFFFFFFFF;
constexpr int NUM_VERTEX = 4;
constexpr UINT NUM_PRIMITIVE = 2;
const D3DXVECTOR3 GAUGE_POSITION(0.0f, 0.0f, 50.0f);

struct Quad {
  LPDIRECT3DTEXTURE9 pTexture = nullptr;
  VERTEX_3D aVtx[NUM_VERTEX] = {};
};

Quad g_gauge;
D3DXVECTOR3 g_gaugePos = GAUGE_POSITION;
Quad g_gaugeQuad;

// Fills the strip 0-1-2-3: top left, top right, bottom left, bottom right,
// clockwise seen from -z.
void FillQuad(Quad& quad, float left, float right, float bottom, float top, const D3DXVECTOR3& nor) {
  // The strip's triangles 0-1-2 and 1-2-3 share the 1-2 diagonal; texture (0, 0) sits at the top
  // left.
  const D3DXVECTOR3 pos[NUM_VERTEX] = {{left, top, 0.0f}, {right, top, 0.0f}, {left, bottom, 0.0f}, {right, bottom, 0.0f}};
  const D3DXVECTOR2 tex[NUM_VERTEX] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  for (int i = 0; i < NUM_VERTEX; ++i) quad.aVtx[i] = {pos[i], nor, WHITE, tex[i]};
}

void LoadQuadTexture(Quad& quad) {
  SafeRelease(quad.pTexture);  // a second start replaces the first one's texture
  // On failure the pointer stays null, and the draw then binds null.
  scene::LoadSceneTexture(quad.pTexture, TEXTURE_FILE, TEXTURE_ERROR_TEXT);
}

void ReleaseQuad(Quad& quad) { SafeRelease(quad.pTexture); }

void DrawQuadStrip(LPDIRECT3DDEVICE9 pDevice, const Quad& quad) {
  // Two triangles from four vertices, read with the VERTEX_3D stride that matches the FVF set just
  // before.
  pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, NUM_PRIMITIVE, quad.aVtx, sizeof(VERTEX_3D));
}

}  // namespace

// --- Gauge: camera-facing billboard -----------------------------------------

void InitGauge() {
  // A zero normal: lighting is off while the gauge draws, so it is never used.
  FillQuad(g_gauge, -10.0f, 10.0f, 0.0f, 20.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  LoadQuadTexture(g_gauge);
}

void UninitGauge() { ReleaseQuad(g_gauge); }

void UpdateGauge() {}

void DrawGauge() {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  if (pDevice == nullptr) return;

  D3DXMATRIX mtxDefault;
  D3DXMatrixIdentity(&mtxDefault);

  // Turn the quad to face the camera, then move it into place.
  g_gaugePos = GAUGE_POSITION;
  D3DXMATRIX mtxtranslation;
  D3DXMatrixTranslation(&mtxtranslation, g_gaugePos.x, g_gaugePos.y, g_gaugePos.z);
  const D3DXMATRIX mtxView = GetInverseViewMatrix();
  D3DXMATRIX mtxWorld;
  // D3DX multiplies row vectors, so vertices take the inverse view first and the translation last;
  // swapping the two would rotate the offset as well.
  D3DXMatrixMultiply(&mtxWorld, &mtxDefault, &mtxView);
  D3DXMatrixMultiply(&mtxWorld, &mtxWorld, &mtxtranslation);
  pDevice->SetTransform(D3DTS_WORLD, &mtxWorld);

  pDevice->SetFVF(FVF_VERTEX_3D);
  pDevice->SetTexture(0, g_gauge.pTexture);
  pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  DrawQuadStrip(pDevice, g_gauge);
  // Sets lighting back to TRUE, not to whatever it was before, so later draws run lit.
  pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
}

// --- Gauge quad: fixed square at the origin ----------------------------------

void InitGaugeQuad() {
  FillQuad(g_gaugeQuad, 0.0f, 10.0f, 0.0f, 10.0f, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  LoadQuadTexture(g_gaugeQuad);
}

void UninitGaugeQuad() { ReleaseQuad(g_gaugeQuad); }

void UpdateGaugeQuad() {}

void DrawGaugeQuad() {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  if (pDevice == nullptr) return;

  D3DXMATRIX mtxWorld;
  D3DXMatrixIdentity(&mtxWorld);
  pDevice->SetTransform(D3DTS_WORLD, &mtxWorld);
  pDevice->SetFVF(FVF_VERTEX_3D);
  pDevice->SetTexture(0, g_gaugeQuad.pTexture);
  DrawQuadStrip(pDevice, g_gaugeQuad);
}
