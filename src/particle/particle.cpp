#include "particle/particle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "glfx/look.h"
#include "particle/effect_instance.h"
#include "particle/emitter_view.h"
#include "platform/draw/gfxutil.h"
#include "platform/math/d3dx_math.h"
#include "platform/os/os.h"
#include "platform/os/path.h"
#include "platform/os/random_seed.h"
#include "platform/os/system.h"
#include "frame/renderer.h"
#include "view/camera.h"

D3DXVECTOR3& g_vecGravity = GetLiveEffect().gravity;
D3DXVECTOR3& g_vecAmbient = GetLiveEffect().ambient;
D3DXVECTOR3& g_vecRotation = GetLiveEffect().rotation;
bool& g_bAdd = GetLiveEffect().bAdd;
bool& g_bSub = GetLiveEffect().bSub;
bool& g_bAutoRotation = GetLiveEffect().bAutoRotation;
bool& g_bLighting = GetLiveEffect().bLighting;

LPDIRECT3DTEXTURE9 g_apTexture[TEXTURE_MAX] = {};
char* g_apTextureName[TEXTURE_MAX] = {};
int g_nTextureCount = 0;

namespace {

LPDIRECT3DVERTEXBUFFER9 g_pVtxBuffParticle = nullptr;
// Some square of the buffer has a flipbook frame's texture coordinates, so
// every square writes its own from now on (a slot's next particle may have none).
bool g_bFramedSquares = false;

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

// One particle's square, before its world transform: the corners at its radius.
inline void WriteVertexPositions(VERTEX_3D* v, float r) {
  v[0].pos = D3DXVECTOR3(-r, r, 0.0f);
  v[1].pos = D3DXVECTOR3(r, r, 0.0f);
  v[2].pos = D3DXVECTOR3(-r, -r, 0.0f);
  v[3].pos = D3DXVECTOR3(r, -r, 0.0f);
}

inline void WriteVertexColors(VERTEX_3D* v, const D3DXCOLOR& color) {
  const D3DCOLOR col = static_cast<D3DCOLOR>(color);
  v[0].col = v[1].col = v[2].col = v[3].col = col;
}

inline void WriteWholeTexture(VERTEX_3D* v) {
  v[0].tex = D3DXVECTOR2(0.0f, 0.0f);
  v[1].tex = D3DXVECTOR2(1.0f, 0.0f);
  v[2].tex = D3DXVECTOR2(0.0f, 1.0f);
  v[3].tex = D3DXVECTOR2(1.0f, 1.0f);
}

// The normals the lighting uses: out of the square's corners.
inline void WriteNormals(VERTEX_3D* v) {
  v[0].nor = D3DXVECTOR3(-1.0f, 1.0f, 0.0f);
  v[1].nor = D3DXVECTOR3(1.0f, 1.0f, 0.0f);
  v[2].nor = D3DXVECTOR3(-1.0f, -1.0f, 0.0f);
  v[3].nor = D3DXVECTOR3(1.0f, -1.0f, 0.0f);
}

// A particle with a look of its own: its square sized by the curve, turned
// by its spin in its own plane, coloured by the gradient, framed by the flipbook.
void WriteLookSquare(VERTEX_3D* v, const glfx::ParticleLook& look) {
  float xy[4][2], uv[4][2];
  glfx::LookCorners(look, xy, uv);
  for (int k = 0; k < 4; ++k) {
    v[k].pos = D3DXVECTOR3(xy[k][0], xy[k][1], 0.0f);
    v[k].tex = D3DXVECTOR2(uv[k][0], uv[k][1]);
  }
  WriteVertexColors(v, look.color);
}

// Every square of a new buffer at its slot's start values, with the whole
// texture and the normals the lighting uses.
void WriteStartSquares(VERTEX_3D* pVtx, const glfx::Instance& instance) {
  for (int i = 0; i < instance.Capacity(); ++i) {
    VERTEX_3D* v = pVtx + 4 * i;
    WriteVertexPositions(v, instance.Pool()[i].radius);
    WriteVertexColors(v, instance.Pool()[i].color);
    WriteWholeTexture(v);
    WriteNormals(v);
  }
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
  // The pool is the editor's instance's: made once, with the run's seed, and
  // emptied at every start.
  glfx::Instance& instance = GetLiveInstance();
  if (!instance.Created()) instance.Create(&GetLiveEffect(), GetLiveEffect().particleMax, 1);
  instance.Restart(plat::RandomSeed());
  // A signal to stop cuts a long prewarm short.
  instance.SetInterrupt(&plat::StopSignal());

  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  if (pDevice == nullptr) return;
  CreateParticleVertexBuffer(pDevice);
  for (const char* pName : glfx::BUILTIN_TEXTURE_NAMES) {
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
  bool shown[glfx::EMITTER_MAX];
  const bool all = AllEmittersShown();
  for (int s = 0; s < glfx::EMITTER_MAX; ++s) shown[s] = all || IsEmitterShown(s);
  DrawParticlesOf(GetLiveInstance(), g_pVtxBuffParticle, GetInverseViewMatrix(), shown);
}

void DrawParticlesOf(const glfx::Instance& instance, LPDIRECT3DVERTEXBUFFER9 buffer, const D3DXMATRIX& mtxViewInverse,
                     const bool (&shown)[glfx::EMITTER_MAX]) {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  // Without a vertex buffer there is nothing to draw.
  if (pDevice == nullptr || buffer == nullptr || instance.GetEffect() == nullptr) return;
  const glfx::Effect& effect = *instance.GetEffect();

  if (!effect.bLighting) pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  if (effect.bAdd) {
    pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  if (effect.bSub) {
    pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);

  pDevice->SetStreamSource(0, buffer, 0, sizeof(VERTEX_3D));
  pDevice->SetFVF(FVF_VERTEX_3D);

  D3DXMATRIX mtxRotarion, mtxTranslation, mtxWorld;
  const PARTICLE* pool = instance.Pool();
  auto draw = [&](int i) {
    const PARTICLE& p = pool[i];
    D3DXMatrixRotationYawPitchRoll(&mtxRotarion, p.rotation.y, p.rotation.x, p.rotation.z);
    D3DXMatrixTranslation(&mtxTranslation, p.pos.x, p.pos.y, p.pos.z);
    mtxWorld = mtxViewInverse * mtxRotarion * mtxTranslation;
    pDevice->SetTransform(D3DTS_WORLD, &mtxWorld);
    // An index outside the table (a loaded file can hold one) draws without a texture.
    const bool valid = p.textureIndex >= 0 && p.textureIndex < g_nTextureCount;
    pDevice->SetTexture(0, valid ? g_apTexture[p.textureIndex] : nullptr);
    pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * i, 2);
  };
  // Hidden emitters, and the others while some are soloed, are left out of
  // both passes; their particles live on.
  bool all = true;
  for (const bool s : shown) all = all && s;
  auto left = [&](int i) {
    const int owner = instance.Owner(i);
    return !all && owner >= 0 && owner < glfx::EMITTER_MAX && !shown[owner];
  };
  // The effect's pass over the pool, then each emitter with a blend of its own.
  const bool own = instance.AnyOwnBlend();
  for (int i = 0; i < instance.Capacity(); ++i) {
    if (pool[i].life == 0 || (own && !instance.InEffectPass(i)) || left(i)) continue;
    draw(i);
  }
  if (own) {
    int blendOf = -1;
    instance.DrawOwnBlend(D3DXVECTOR3(mtxViewInverse._31, mtxViewInverse._32, mtxViewInverse._33),
                          [&](int slot, int i) {
                            if (slot != blendOf) {
                              blendOf = slot;
                              const glfx::Blend blend = glfx::BlendOf(effect, slot);
                              pDevice->SetRenderState(D3DRS_BLENDOP, blend == glfx::Blend::Subtractive
                                                                         ? D3DBLENDOP_REVSUBTRACT
                                                                         : D3DBLENDOP_ADD);
                              pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                              pDevice->SetRenderState(D3DRS_DESTBLEND,
                                                      blend == glfx::Blend::Alpha ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
                            }
                            if (!left(i)) draw(i);
                          });
    pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  }

  pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  if (effect.bSub) pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void SetParticle(const D3DXVECTOR3* pCenter, const D3DXVECTOR3* pSpeed, const D3DXVECTOR3* pVelocity,
                 const D3DXCOLOR* pColor, float fRadius, int nTheta, int nThetaOffset, int nPhy, int nPhyOffset,
                 int nLife, int nTextureIndex) {
  GetLiveInstance().SetParticle(pCenter, pSpeed, pVelocity, pColor, fRadius, nTheta, nThetaOffset, nPhy, nPhyOffset,
                                nLife, nTextureIndex);
}

void EmitParticles() { GetLiveInstance().Emit(); }

void UpdateParticle() { MoveParticles(GetLiveInstance(), g_pVtxBuffParticle, g_bFramedSquares); }

void MoveParticles(glfx::Instance& instance, LPDIRECT3DVERTEXBUFFER9 buffer, bool& framed) {
  // Without a vertex buffer there is nothing to draw the particles with.
  if (buffer == nullptr) return;
  VERTEX_3D* pVtx = nullptr;
  buffer->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0);
  // Each particle's square gets its size and colour as it moves, in the same pass over the pool.
  const bool tagged = instance.AnyExtrasBorn();
  instance.Move([pVtx, &instance, tagged, &framed](int i, const PARTICLE& p) {
    if (tagged && instance.HasLook(i)) {
      WriteLookSquare(pVtx + 4 * i, instance.Look(i));
      framed = true;
      return;
    }
    WriteVertexPositions(pVtx + 4 * i, p.radius);
    WriteVertexColors(pVtx + 4 * i, p.color);
    if (framed) WriteWholeTexture(pVtx + 4 * i);
  });
  buffer->Unlock();
}

LPDIRECT3DVERTEXBUFFER9 CreateSquaresFor(const glfx::Instance& instance) {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  LPDIRECT3DVERTEXBUFFER9 buffer = nullptr;
  if (pDevice == nullptr || FAILED(pDevice->CreateVertexBuffer(sizeof(VERTEX_3D) * 4 * instance.Capacity(),
                                                              D3DUSAGE_WRITEONLY, FVF_VERTEX_3D, D3DPOOL_MANAGED,
                                                              &buffer, nullptr)))
    return nullptr;
  VERTEX_3D* pVtx = nullptr;
  buffer->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0);
  WriteStartSquares(pVtx, instance);
  buffer->Unlock();
  return buffer;
}

const PARTICLE* GetParticlePool() { return GetLiveInstance().Pool(); }

int GetParticleCapacity() { return GetLiveInstance().Capacity(); }

void SetParticleCapacity(int nCapacity) {
  glfx::Instance& instance = GetLiveInstance();
  nCapacity = std::clamp(nCapacity, glfx::EFFECT_PARTICLE_MIN, glfx::EFFECT_PARTICLE_MAX);
  if (instance.Created() && instance.Capacity() == nCapacity) return;
  if (!instance.Create(&GetLiveEffect(), nCapacity, plat::RandomSeed())) {
    // Out of memory: the default pool, which the editor has always had room for.
    instance.Create(&GetLiveEffect(), PARTICLE_MAX, plat::RandomSeed());
  }
  if (g_pVtxBuffParticle != nullptr && GetDevice() != nullptr) {
    SafeRelease(g_pVtxBuffParticle);
    CreateParticleVertexBuffer(GetDevice());
  }
}

void RestartEmitterClocks() { GetLiveInstance().RestartClocks(); }

int GetLiveParticleCount() { return GetLiveInstance().LiveCount(); }

HRESULT CreateParticleVertexBuffer(LPDIRECT3DDEVICE9 pDevice) {
  const int capacity = GetParticleCapacity();
  if (FAILED(pDevice->CreateVertexBuffer(sizeof(VERTEX_3D) * 4 * capacity, D3DUSAGE_WRITEONLY, FVF_VERTEX_3D,
                                         D3DPOOL_MANAGED, &g_pVtxBuffParticle, nullptr))) {
    g_pVtxBuffParticle = nullptr;
    plat::MessageBox(nullptr, "バッファへの書き込みに失敗しました!!", "vertex buffer ERROR!!", plat::MB_OK);
    return E_FAIL;
  }
  VERTEX_3D* pVtx = nullptr;
  g_pVtxBuffParticle->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0);
  WriteStartSquares(pVtx, GetLiveInstance());
  g_pVtxBuffParticle->Unlock();
  g_bFramedSquares = false;
  return S_OK;
}

LPDIRECT3DVERTEXBUFFER9 GetParticleVertexBuffer() { return g_pVtxBuffParticle; }

void SetParticleVertexPosition(VERTEX_3D* pVtx, int nIdx) {
  WriteVertexPositions(pVtx + 4 * nIdx, GetParticlePool()[nIdx].radius);
}

void SetParticleVertexColor(VERTEX_3D* pVtx, int nIdx) {
  WriteVertexColors(pVtx + 4 * nIdx, GetParticlePool()[nIdx].color);
}

void SetParticleVertexTexture(VERTEX_3D* pVtx, int nIdx) { WriteWholeTexture(pVtx + 4 * nIdx); }

void SetParticleVertexNormal(VERTEX_3D* pVtx, int nIdx) { WriteNormals(pVtx + 4 * nIdx); }
