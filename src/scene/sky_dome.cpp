/*
 * Builds a textured hemisphere as rings of vertices from the horizon upwards, closed by one apex
 * vertex and indexed as a 16-bit triangle strip, then draws it turning about the vertical axis.
 * g_param is shared state: the rebuild functions validate and store the counts, radius and
 * position, and BuildSkyDome reads them. The vertex and index counts are derived from
 * divisionCount, so it must be set before a build. Each draw adds 0.1 degree of yaw.
 */
#include "scene/sky_dome.h"

#include <cmath>

#include "platform/draw/gfxutil.h"
#include "platform/math/d3dx_math.h"
#include "platform/os/os.h"
#include "frame/renderer.h"
#include "scene/grid_strip.h"
#include "scene/vertex_3d.h"

namespace {

constexpr double PI = static_cast<double>(3.141592654f);

SKY_DOME_PARAM g_param;
LPDIRECT3DTEXTURE9 g_pTexture = nullptr;
LPDIRECT3DVERTEXBUFFER9 g_pVtxBuff = nullptr;
LPDIRECT3DINDEXBUFFER9 g_pIdxBuff = nullptr;
D3DXVECTOR3 g_rotation;  // degrees; the yaw grows by 0.1 every draw
// Set by the first draw, which starts the yaw at 0.1 and then adds 0.1, so the first drawn yaw is
// 0.2 degrees.
bool g_bRotationSet = false;

// 4N columns plus a seam vertex that repeats azimuth 0 at 360 with u = 1, so the texture wraps
// without a jump; N = 10 gives 41.
std::uint32_t RingWidth() { return 4 * g_param.divisionCount + 1; }

// Position on the sphere: elevation above the horizon, azimuth from +x towards +z, degrees.
D3DXVECTOR3 SpherePoint(double elevation, double azimuth, double radius) {
  // a is the angle from the zenith, so y = r cos a: elevation 0 puts the point on the horizon, and
  // azimuth 90 puts it on +z.
  const double a = (90.0 - elevation) * PI / 180.0;
  const double phi = azimuth * PI / 180.0;
  return D3DXVECTOR3(static_cast<float>(radius * std::sin(a) * std::cos(phi)), static_cast<float>(radius * std::cos(a)),
                     static_cast<float>(radius * std::sin(a) * std::sin(phi)));
}

void ReleaseBuffers() {
  SafeRelease(g_pVtxBuff);
  SafeRelease(g_pIdxBuff);
}

// Taking long long lets negative ints and large unsigned values be refused before they are
// narrowed to 32 bits.
bool IsValid(float fRadius, long long nDivision) {
  return nDivision >= SKY_DOME_DIVISION_MIN && nDivision <= SKY_DOME_DIVISION_MAX && fRadius > 0.0f;
}

// Sets the record and builds the dome; the position is stored as given.
bool Rebuild(const D3DXVECTOR3& position, float fRadius, long long nDivision, long long nDivision2) {
  // A refusal returns before anything is released, so the current dome stays.
  if (!IsValid(fRadius, nDivision) || nDivision2 < 0) return false;
  ReleaseBuffers();
  g_param.divisionCount = static_cast<std::uint32_t>(nDivision);
  g_param.divisionCount2 = static_cast<std::uint32_t>(nDivision2);
  g_param.radius = fRadius;
  g_param.position = position;
  BuildSkyDome(GetDevice());
  return true;
}

}  // namespace

void InitSkyDome() {
  g_param.divisionCount = 10;
  g_param.radius = 200.0f;
  g_param.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  BuildSkyDome(GetDevice());
  scene::LoadSceneTexture(g_pTexture, "data\\TEXTURE\\sky000.jpeg", "Domeテクスチャファイルの読み込みに失敗しました!");
}

void UninitSkyDome() {
  SafeRelease(g_pTexture);
  ReleaseBuffers();
}

void UpdateSkyDome() {}

void DrawSkyDome() {
  LPDIRECT3DDEVICE9 pDevice = GetDevice();
  if (pDevice == nullptr) return;
  // The yaw advances on every draw, even when there are no buffers to draw.
  if (!g_bRotationSet) {
    g_rotation = D3DXVECTOR3(0.0f, 0.1f, 0.0f);
    g_bRotationSet = true;
  }
  g_rotation.y += 0.1f;
  if (g_pVtxBuff == nullptr || g_pIdxBuff == nullptr) return;

  D3DXMATRIX rotMtx;
  // Pure rotation: g_param.position never enters the world matrix.
  D3DXMatrixRotationYawPitchRoll(&rotMtx, g_rotation.y * static_cast<float>(PI) / 180.0f, 0.0f, 0.0f);
  const D3DXMATRIX mtxDefault = rotMtx;
  pDevice->SetTransform(D3DTS_WORLD, &mtxDefault);
  pDevice->SetStreamSource(0, g_pVtxBuff, 0, sizeof(VERTEX_3D));
  pDevice->SetFVF(FVF_VERTEX_3D);
  pDevice->SetIndices(g_pIdxBuff);
  pDevice->SetTexture(0, g_pTexture);
  pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, GetSkyDomeVertexCount(), 0, GetSkyDomeIndexCount() - 2);
}

HRESULT BuildSkyDome(LPDIRECT3DDEVICE9 pDevice) {
  if (pDevice == nullptr || !IsValid(g_param.radius, g_param.divisionCount)) return E_FAIL;
  const std::uint32_t n = g_param.divisionCount;
  const std::uint32_t w = RingWidth();
  const std::uint32_t columns = 4 * n;

  if (FAILED(pDevice->CreateVertexBuffer(sizeof(VERTEX_3D) * GetSkyDomeVertexCount(), D3DUSAGE_WRITEONLY,
                                         FVF_VERTEX_3D, D3DPOOL_MANAGED, &g_pVtxBuff, nullptr))) {
    g_pVtxBuff = nullptr;
    plat::MessageBox(nullptr, scene::BUFFER_ERROR_TEXT, " Dome VTXBUF ERROR !!", plat::MB_OK);
    return E_FAIL;
  }
  VERTEX_3D* pVtx = nullptr;
  if (SUCCEEDED(g_pVtxBuff->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0))) {
    for (std::uint32_t i = 0; i < n; ++i) {
      // Ring i sits at 90i/N degrees: N = 10 gives 0, 9 and so on up to 81, so the top ring stops
      // short of the zenith.
      const double elevation = 90.0 * i / n;
      g_param.elevation = static_cast<float>(elevation);
      for (std::uint32_t j = 0; j <= columns; ++j) {
        const double azimuth = 360.0 * j / columns;
        g_param.azimuth = static_cast<float>(azimuth);
        VERTEX_3D& v = pVtx[i * w + j];
        v.pos = SpherePoint(elevation, azimuth, g_param.radius);
        v.nor = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        v.col = 0xFFFFFFFF;
        // u runs from 0 to 1 around the ring; v falls from 1 at the horizon towards 0, which the
        // apex takes.
        v.tex = D3DXVECTOR2(static_cast<float>(static_cast<double>(j) / columns),
                            static_cast<float>(1.0 - static_cast<double>(i) / n));
      }
    }
    // The apex sits one degree past the zenith; no ring lies at 90 degrees.
    g_param.elevation = 91.0f;
    g_param.azimuth = 0.0f;
    // The apex is the last vertex, at index N(4N + 1); N = 10 gives 410.
    VERTEX_3D& apex = pVtx[n * w];
    // At 91 degrees a is -1 degree, so the apex sits about 0.0175 r off the axis towards -x.
    apex.pos = SpherePoint(91.0, 0.0, g_param.radius);
    apex.nor = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    apex.col = 0xFFFFFFFF;
    apex.tex = D3DXVECTOR2(0.0f, 0.0f);
    g_pVtxBuff->Unlock();
  }

  if (FAILED(pDevice->CreateIndexBuffer(sizeof(std::uint16_t) * GetSkyDomeIndexCount(), D3DUSAGE_WRITEONLY,
                                        D3DFMT_INDEX16, D3DPOOL_MANAGED, &g_pIdxBuff, nullptr))) {
    g_pIdxBuff = nullptr;
    plat::MessageBox(nullptr, scene::INDEX_ERROR_TEXT, scene::INDEX_ERROR_CAPTION, plat::MB_ICONWARNING);
    return E_FAIL;
  }
  std::uint16_t* pIndex = nullptr;
  if (SUCCEEDED(g_pIdxBuff->Lock(0, 0, reinterpret_cast<void**>(&pIndex), 0))) {
    scene::WriteGridStripIndices(pIndex, n, columns, n * w);
    g_pIdxBuff->Unlock();
  }
  return S_OK;
}

bool RebuildSkyDome(float fCenterX, float fCenterY, float fCenterZ, float fRadius, unsigned int nDivision) {
  const float d = static_cast<float>(nDivision);
  // The offset only ends up in the stored position; N = 10 and r = 200 add (-1000, 0, 1000).
  const D3DXVECTOR3 centerOffset(-d * 0.5f * fRadius, 0.0f, d * 0.5f * fRadius);
  return Rebuild(D3DXVECTOR3(fCenterX, fCenterY, fCenterZ) + centerOffset, fRadius, nDivision, nDivision);
}

bool RebuildSkyDomeAt(const D3DXVECTOR3& pos, float fRadius, unsigned int nDivision) {
  return Rebuild(pos, fRadius, nDivision, nDivision);
}

bool RebuildSkyDomeRadius(float fRadius, unsigned int nDivision) {
  const float d = static_cast<float>(nDivision);
  return Rebuild(D3DXVECTOR3(-d * 0.5f * fRadius, 0.0f, d * 0.5f * fRadius), fRadius, nDivision, nDivision);
}

bool RebuildSkyDomeCounts(int nCountA, int nCountB, float fRadius) {
  return Rebuild(scene::CountsCorner(nCountA, nCountB, fRadius), fRadius, nCountB, nCountA);
}

SKY_DOME_PARAM GetSkyDomeParam() { return g_param; }

// Rings times ring width plus the apex: N = 10 gives 41 × 10 + 1 = 411.
std::uint32_t GetSkyDomeVertexCount() { return RingWidth() * g_param.divisionCount + 1; }
std::uint32_t GetSkyDomeIndexCount() {
  // 4ull keeps the product from wrapping in 32 bits before the count helper sees it.
  return static_cast<std::uint32_t>(scene::GridStripIndexCount(g_param.divisionCount, 4ull * g_param.divisionCount));
}
LPDIRECT3DVERTEXBUFFER9 GetSkyDomeVertexBuffer() { return g_pVtxBuff; }
LPDIRECT3DINDEXBUFFER9 GetSkyDomeIndexBuffer() { return g_pIdxBuff; }
