/*
 * Builds a single textured square as a four-vertex, six-index buffer pair, loads its texture, and
 * draws it each frame with reverse-subtract blending and a depth bias. BuildShadow must run before
 * DrawShadow finds any buffers; if a create fails, that pointer is set to null and the draw
 * returns early. Every render state the draw changes is set back before it returns, so the
 * particles drawn after it get ordinary alpha blending with lighting on.
 */
#include "scene/shadow.h"

#include <cstdint>

#include "platform/draw/gfxutil.h"
#include "platform/os/os.h"
#include "frame/renderer.h"
#include "scene/grid_strip.h"
#include "scene/vertex_3d.h"

namespace {

// Half the side: corners at plus and minus 15 give a 30 by 30 square.
constexpr float SHADOW_HALF = 15.0f;
constexpr float SHADOW_HEIGHT = 0.0000001f;  // just off the ground plane
constexpr D3DCOLOR SHADOW_COLOR = 0xFFC0C09B;
// Sizes both buffers: four vertices and six indices per quad.
constexpr int QUAD_COUNT = 1;
// Both biases are negative to pull the square towards the viewer; they reach the device as the
// float's bits through FloatToDword.
constexpr float SHADOW_SLOPE_BIAS = -1.0f;
constexpr float SHADOW_DEPTH_BIAS = -0.00002f;

LPDIRECT3DTEXTURE9 g_pTexture = nullptr;
LPDIRECT3DVERTEXBUFFER9 g_pVtxBuff = nullptr;
LPDIRECT3DINDEXBUFFER9 g_pIdxBuff = nullptr;

}  // namespace

void InitShadow() {
  BuildShadow(GetDevice());
  scene::LoadSceneTexture(g_pTexture, "data\\TEXTURE\\shadow000.jpg", "Shadowテクスチャファイルの読み込みに失敗しました!");
}

void UninitShadow() {
  SafeRelease(g_pTexture);
  SafeRelease(g_pVtxBuff);
  SafeRelease(g_pIdxBuff);
}

void UpdateShadow() {}

HRESULT BuildShadow(LPDIRECT3DDEVICE9 pDevice) {
  // With no device it fails without a message box.
  if (pDevice == nullptr) return E_FAIL;
  if (FAILED(pDevice->CreateVertexBuffer(sizeof(VERTEX_3D) * 4 * QUAD_COUNT, D3DUSAGE_WRITEONLY, FVF_VERTEX_3D,
                                         D3DPOOL_MANAGED, &g_pVtxBuff, nullptr))) {
    g_pVtxBuff = nullptr;
    plat::MessageBox(nullptr, scene::BUFFER_ERROR_TEXT, " Shadow VTXBUF ERROR !!", plat::MB_OK);
    return E_FAIL;
  }
  VERTEX_3D* pVtx = nullptr;
  if (SUCCEEDED(g_pVtxBuff->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0))) {
    // Corners run +z left, +z right, -z left, -z right, and the texture coordinates below follow
    // that order, so (0,0) lands on the -x, +z corner.
    const D3DXVECTOR3 corners[4] = {{-SHADOW_HALF, SHADOW_HEIGHT, SHADOW_HALF},
                                    {SHADOW_HALF, SHADOW_HEIGHT, SHADOW_HALF},
                                    {-SHADOW_HALF, SHADOW_HEIGHT, -SHADOW_HALF},
                                    {SHADOW_HALF, SHADOW_HEIGHT, -SHADOW_HALF}};
    const D3DXVECTOR2 tex[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
      pVtx[k].pos = corners[k];
      pVtx[k].nor = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
      pVtx[k].col = SHADOW_COLOR;
      pVtx[k].tex = tex[k];
    }
    g_pVtxBuff->Unlock();
  }

  if (FAILED(pDevice->CreateIndexBuffer(sizeof(std::uint16_t) * 6 * QUAD_COUNT, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                        D3DPOOL_MANAGED, &g_pIdxBuff, nullptr))) {
    g_pIdxBuff = nullptr;
    plat::MessageBox(nullptr, scene::INDEX_ERROR_TEXT, scene::INDEX_ERROR_CAPTION, plat::MB_ICONWARNING);
    return E_FAIL;
  }
  std::uint16_t* pIndex = nullptr;
  if (SUCCEEDED(g_pIdxBuff->Lock(0, 0, reinterpret_cast<void**>(&pIndex), 0))) {
    // Quad k of the list layout uses vertices 4k .. 4k + 3.
    for (int k = 0; k < QUAD_COUNT; ++k) {
      const auto base = static_cast<std::uint16_t>(4 * k);
      // Two triangles share the diagonal from base + 1 to base + 2: for quad 0 they are (0, 1, 2)
      // and (2, 1, 3).
      const std::uint16_t quad[6] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                     static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1),
                                     static_cast<std::uint16_t>(base + 3)};
      for (int i = 0; i < 6; ++i) pIndex[6 * k + i] = quad[i];
    }
    g_pIdxBuff->Unlock();
  }
  return S_OK;
}

void DrawShadow() {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  if (pDevice == nullptr || g_pVtxBuff == nullptr || g_pIdxBuff == nullptr) return;
  const D3DXMATRIX mtxDefault;
  pDevice->SetTransform(D3DTS_WORLD, &mtxDefault);
  pDevice->SetStreamSource(0, g_pVtxBuff, 0, sizeof(VERTEX_3D));
  pDevice->SetFVF(FVF_VERTEX_3D);
  pDevice->SetIndices(g_pIdxBuff);
  pDevice->SetTexture(0, g_pTexture);

  // Reverse subtract gives destination minus source times its alpha, so brighter texels take more
  // away from the ground beneath.
  pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
  pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  // Unlit, so the vertex colour and texture are used as given.
  pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The square lies almost in the ground's plane; a small pull towards the
  // viewer keeps the depth test from hiding parts of it.
  pDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatToDword(SHADOW_SLOPE_BIAS));
  pDevice->SetRenderState(D3DRS_DEPTHBIAS, FloatToDword(SHADOW_DEPTH_BIAS));

  // Four vertices and two triangles from the six indices.
  pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);

  // Back to zero bias, lighting on and ordinary alpha blending for the draws that follow.
  pDevice->SetRenderState(D3DRS_DEPTHBIAS, 0);
  pDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
  pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
  pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
