#include "particle/particle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "particle/random.h"
#include "platform/draw/gfxutil.h"
#include "platform/math/d3dx_math.h"
#include "platform/os/os.h"
#include "platform/os/path.h"
#include "platform/os/random_seed.h"
#include "platform/os/system.h"
#include "runtime/renderer.h"
#include "view/camera.h"

D3DXVECTOR3 g_vecGravity(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_vecAmbient(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_vecRotation(0.0f, 0.0f, 0.0f);
bool g_bAdd = true;
bool g_bSub = false;
bool g_bAutoRotation = false;
bool g_bLighting = false;

LPDIRECT3DTEXTURE9 g_apTexture[TEXTURE_MAX] = {};
char* g_apTextureName[TEXTURE_MAX] = {};
int g_nTextureCount = 0;

namespace {

PARTICLE g_aParticle[PARTICLE_MAX];
// A particle's direction never changes, so its sines and cosines are taken once, at birth.
struct Direction {
  float sinTheta, cosTheta, sinPhy, cosPhy;
};
Direction g_aDirection[PARTICLE_MAX];
LPDIRECT3DVERTEXBUFFER9 g_pVtxBuffParticle = nullptr;
// Every slot below this one is live, so the search for the first free slot
// starts here instead of at 0: the same slot, found without rescanning.
int g_nFirstFree = 0;

// Polar and azimuth angles: a random draw within the spread plus the offset,
// in hundredths of a radian. A zero spread counts as 1; the sum is taken in
// 64 bits so no stored offset can overflow it.
float DrawAngle(int nSpread, int nOffset, int nShift) {
  const std::int64_t spread = nSpread == 0 ? 1 : nSpread;
  const std::int64_t sum = Random() % spread + nOffset + nShift;
  return static_cast<float>(sum) * 0.01f;
}

// The built-in textures, in the order that gives their indices.
const char* const LOAD_TEXTURE_NAME[] = {
    "data\\TEXTURE\\shadow000.png",  "data\\TEXTURE\\effect001.jpg", "data\\TEXTURE\\effect002.jpg",
    "data\\TEXTURE\\effect003.jpg",  "data\\TEXTURE\\effect004.jpg", "data\\TEXTURE\\effect005.jpg",
    "data\\TEXTURE\\effect006.jpg",  "data\\TEXTURE\\effect007.jpg", "data\\TEXTURE\\effect008.jpg",
    "data\\TEXTURE\\effect009.jpg",  "data\\TEXTURE\\effect010.jpg", "data\\TEXTURE\\effect011.jpg",
    "data\\TEXTURE\\effect012.jpg",  "data\\TEXTURE\\shine000.jpg",
};

const char* const TEXTURE_ERROR_TEXT = "テクスチャファイルの読み込みに失敗しました!";
const char* const TEXTURE_ERROR_CAPTION = "TEXTURE LOAD ERROR!!";

// Where each table entry was loaded from, as an absolute path, so an effect
// file can find it again whatever the current directory is by then.
std::string g_aTextureSource[TEXTURE_MAX];

std::string SourceOf(const char* pPath) { return plat::AbsolutePath(FilePathFromName(pPath)); }

char* CopyName(const std::string& name) {
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

// Loads a file into the next table entry; false (with the warning shown) when it cannot.
bool LoadIntoTable(LPDIRECT3DDEVICE9 pDevice, const char* pPath) {
  if (FAILED(D3DXCreateTextureFromFileA(pDevice, pPath, &g_apTexture[g_nTextureCount]))) {
    g_apTexture[g_nTextureCount] = nullptr;
    plat::MessageBox(nullptr, TEXTURE_ERROR_TEXT, TEXTURE_ERROR_CAPTION, plat::MB_ICONWARNING);
    return false;
  }
  return true;
}

// File name and extension of a path, without drive or directory.
std::string BareFileName(const std::string& path) {
  const plat::SplitPathResult parts = plat::SplitPath(path);
  return parts.fname + parts.ext;
}

}  // namespace

void SetParticleAdd(bool bAdd) { g_bAdd = bAdd; }
void SetParticleSub(bool bSub) { g_bSub = bSub; }
void SetParticleAutoRotation(bool bAutoRotation) { g_bAutoRotation = bAutoRotation; }
void SetParticleLighting(bool bLighting) { g_bLighting = bLighting; }

void InitParticle() {
  UninitParticle();  // a second start replaces what the first one made instead of leaking it
  SeedRandom(plat::RandomSeed());
  for (PARTICLE& p : g_aParticle) {
    p = PARTICLE{};
    p.pos = D3DXVECTOR3(10.0f, 10.0f, 100.0f);
    p.speed = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    p.velocity = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    p.rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    p.life = 0;
    p.radius = 5.0f;
    p.color = D3DXCOLOR(0.5f, 0.2f, 0.8f, 1.0f);
    p.textureIndex = 0;
  }
  g_nFirstFree = 0;

  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  if (pDevice == nullptr) return;
  CreateParticleVertexBuffer(pDevice);
  for (const char* pName : LOAD_TEXTURE_NAME) {
    if (!LoadIntoTable(pDevice, pName)) continue;  // the next file takes this entry
    g_apTextureName[g_nTextureCount] = CopyName(pName);
    g_aTextureSource[g_nTextureCount] = SourceOf(pName);
    ++g_nTextureCount;
  }
}

void UninitParticle() {
  TruncateParticleTextures(0);
  SafeRelease(g_pVtxBuffParticle);
}

void AddParticleTexture(const char* pPath) {
  if (pPath == nullptr) return;
  if (g_nTextureCount >= TEXTURE_MAX) {
    plat::MessageBox(nullptr, "テクスチャの登録数が上限(256)に達しているため、これ以上追加できません。",
                     TEXTURE_ERROR_CAPTION, plat::MB_ICONWARNING);
    return;
  }
  if (!LoadIntoTable(GetDevice(), pPath)) return;
  g_apTextureName[g_nTextureCount] = CopyName(BareFileName(pPath));
  g_aTextureSource[g_nTextureCount] = SourceOf(pPath);
  ++g_nTextureCount;
}

void TruncateParticleTextures(int nCount) {
  for (int i = std::max(nCount, 0); i < g_nTextureCount; ++i) {
    SafeRelease(g_apTexture[i]);
    delete[] g_apTextureName[i];
    g_apTextureName[i] = nullptr;
    g_aTextureSource[i].clear();
  }
  g_nTextureCount = std::clamp(nCount, 0, g_nTextureCount);
}

char** GetParticleTextureName() { return g_apTextureName; }

const char* GetParticleTextureSource(int nIndex) {
  return nIndex >= 0 && nIndex < g_nTextureCount ? g_aTextureSource[nIndex].c_str() : "";
}

void DrawParticle() {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  // Without a vertex buffer there is nothing to draw.
  if (pDevice == nullptr || g_pVtxBuffParticle == nullptr) return;

  if (!g_bLighting) pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  if (g_bAdd) {
    pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  if (g_bSub) {
    pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);

  pDevice->SetStreamSource(0, g_pVtxBuffParticle, 0, sizeof(VERTEX_3D));
  pDevice->SetFVF(FVF_VERTEX_3D);

  const D3DXMATRIX mtxViewInverse = GetInverseViewMatrix();
  D3DXMATRIX mtxRotarion, mtxTranslation, mtxWorld;
  for (int i = 0; i < PARTICLE_MAX; ++i) {
    const PARTICLE& p = g_aParticle[i];
    if (p.life == 0) continue;
    D3DXMatrixRotationYawPitchRoll(&mtxRotarion, p.rotation.y, p.rotation.x, p.rotation.z);
    D3DXMatrixTranslation(&mtxTranslation, p.pos.x, p.pos.y, p.pos.z);
    mtxWorld = mtxViewInverse * mtxRotarion * mtxTranslation;
    pDevice->SetTransform(D3DTS_WORLD, &mtxWorld);
    // An index outside the table (a loaded file can hold one) draws without a texture.
    const bool valid = p.textureIndex >= 0 && p.textureIndex < g_nTextureCount;
    pDevice->SetTexture(0, valid ? g_apTexture[p.textureIndex] : nullptr);
    pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * i, 2);
  }

  pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  if (g_bSub) pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void SetParticle(const D3DXVECTOR3* pCenter, const D3DXVECTOR3* pSpeed, const D3DXVECTOR3* pVelocity,
                 const D3DXCOLOR* pColor, float fRadius, int nTheta, int nThetaOffset, int nPhy, int nPhyOffset,
                 int nLife, int nTextureIndex) {
  int i = g_nFirstFree;
  while (i < PARTICLE_MAX && g_aParticle[i].life != 0) ++i;
  g_nFirstFree = i;
  if (i == PARTICLE_MAX) return;  // pool full: dropped

  PARTICLE& p = g_aParticle[i];
  p.pos = *pCenter;
  p.speed = *pSpeed;
  p.velocity = *pVelocity;
  p.theta = DrawAngle(nTheta, nThetaOffset, -157);
  p.phy = DrawAngle(nPhy, nPhyOffset, 157);
  g_aDirection[i] = {std::sin(p.theta), std::cos(p.theta), std::sin(p.phy), std::cos(p.phy)};
  p.color = *pColor;
  p.radius = fRadius;
  p.life = nLife;
  p.ambient = g_vecAmbient;
  p.gravity = g_vecGravity;
  p.rotation = g_vecRotation;
  p.textureIndex = nTextureIndex;
  const float life = static_cast<float>(nLife);
  p.colorStep.a = (pColor->a / life) * 0.1f;
  p.colorStep.r = pColor->r / life;
  p.colorStep.g = pColor->g / life;
  p.colorStep.b = pColor->b / life;
  if (p.life != 0) g_nFirstFree = i + 1;
}

void UpdateParticle() {
  // Without a vertex buffer there is nothing to draw the particles with.
  if (g_pVtxBuffParticle == nullptr) return;
  VERTEX_3D* pVtx = nullptr;
  g_pVtxBuffParticle->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0);

  for (int i = 0; i < PARTICLE_MAX; ++i) {
    PARTICLE& p = g_aParticle[i];
    if (p.life == 0) continue;
    --p.life;
    p.color -= p.colorStep;
    if (p.color.a < 0.0f) p.color.a = 0.0f;
    p.speed.x *= p.velocity.x;
    p.speed.y *= p.velocity.y;
    p.speed.z *= p.velocity.z;
    const Direction& d = g_aDirection[i];
    p.pos.x += d.sinTheta * p.speed.x * d.cosPhy;
    p.pos.y += d.cosTheta * p.speed.y;
    p.pos.z += d.sinTheta * p.speed.z * d.sinPhy;
    p.pos += p.gravity;
    p.gravity += p.gravity * 0.1f;
    p.pos += p.ambient;
    if (g_bAutoRotation) p.rotation += g_vecRotation;
    SetParticleVertexPosition(pVtx, i);
    SetParticleVertexColor(pVtx, i);
    if (p.life == 0 && i < g_nFirstFree) g_nFirstFree = i;
  }

  g_pVtxBuffParticle->Unlock();
}

const PARTICLE* GetParticlePool() { return g_aParticle; }

int GetLiveParticleCount() {
  int n = 0;
  for (const PARTICLE& p : g_aParticle) n += p.life != 0;
  return n;
}

HRESULT CreateParticleVertexBuffer(LPDIRECT3DDEVICE9 pDevice) {
  if (FAILED(pDevice->CreateVertexBuffer(sizeof(VERTEX_3D) * 4 * PARTICLE_MAX, D3DUSAGE_WRITEONLY, FVF_VERTEX_3D,
                                         D3DPOOL_MANAGED, &g_pVtxBuffParticle, nullptr))) {
    g_pVtxBuffParticle = nullptr;
    plat::MessageBox(nullptr, "バッファへの書き込みに失敗しました!!", "vertex buffer ERROR!!", plat::MB_OK);
    return E_FAIL;
  }
  VERTEX_3D* pVtx = nullptr;
  g_pVtxBuffParticle->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0);
  for (int i = 0; i < PARTICLE_MAX; ++i) {
    SetParticleVertexPosition(pVtx, i);
    SetParticleVertexColor(pVtx, i);
    SetParticleVertexTexture(pVtx, i);
    SetParticleVertexNormal(pVtx, i);
  }
  g_pVtxBuffParticle->Unlock();
  return S_OK;
}

LPDIRECT3DVERTEXBUFFER9 GetParticleVertexBuffer() { return g_pVtxBuffParticle; }

void SetParticleVertexPosition(VERTEX_3D* pVtx, int nIdx) {
  const float r = g_aParticle[nIdx].radius;
  VERTEX_3D* v = pVtx + 4 * nIdx;
  v[0].pos = D3DXVECTOR3(-r, r, 0.0f);
  v[1].pos = D3DXVECTOR3(r, r, 0.0f);
  v[2].pos = D3DXVECTOR3(-r, -r, 0.0f);
  v[3].pos = D3DXVECTOR3(r, -r, 0.0f);
}

void SetParticleVertexColor(VERTEX_3D* pVtx, int nIdx) {
  const D3DCOLOR col = static_cast<D3DCOLOR>(g_aParticle[nIdx].color);
  VERTEX_3D* v = pVtx + 4 * nIdx;
  v[0].col = v[1].col = v[2].col = v[3].col = col;
}

void SetParticleVertexTexture(VERTEX_3D* pVtx, int nIdx) {
  VERTEX_3D* v = pVtx + 4 * nIdx;
  v[0].tex = D3DXVECTOR2(0.0f, 0.0f);
  v[1].tex = D3DXVECTOR2(1.0f, 0.0f);
  v[2].tex = D3DXVECTOR2(0.0f, 1.0f);
  v[3].tex = D3DXVECTOR2(1.0f, 1.0f);
}

void SetParticleVertexNormal(VERTEX_3D* pVtx, int nIdx) {
  VERTEX_3D* v = pVtx + 4 * nIdx;
  v[0].nor = D3DXVECTOR3(-1.0f, 1.0f, 0.0f);
  v[1].nor = D3DXVECTOR3(1.0f, 1.0f, 0.0f);
  v[2].nor = D3DXVECTOR3(-1.0f, -1.0f, 0.0f);
  v[3].nor = D3DXVECTOR3(1.0f, -1.0f, 0.0f);
}
