#include "particle/particle.h"

#include <cmath>
#include <cstdint>

#include "particle/random.h"
#include "platform/os.h"
#include "platform/random_seed.h"
#include "shell/renderer.h"

D3DXVECTOR3 g_vecGravity(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_vecAmbient(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_vecRotation(0.0f, 0.0f, 0.0f);
bool g_bAdd = true;
bool g_bSub = false;
bool g_bAutoRotation = false;
bool g_bLighting = false;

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

}  // namespace

void SetParticleAdd(bool bAdd) { g_bAdd = bAdd; }
void SetParticleSub(bool bSub) { g_bSub = bSub; }
void SetParticleAutoRotation(bool bAutoRotation) { g_bAutoRotation = bAutoRotation; }
void SetParticleLighting(bool bLighting) { g_bLighting = bLighting; }

void InitParticle() {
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
  if (LPDIRECT3DDEVICE9 pDevice = GetDevice()) CreateParticleVertexBuffer(pDevice);
}

void UninitParticle() {
  if (g_pVtxBuffParticle != nullptr) {
    g_pVtxBuffParticle->Release();
    g_pVtxBuffParticle = nullptr;
  }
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
