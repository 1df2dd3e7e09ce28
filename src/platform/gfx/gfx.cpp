/*
 * Records Direct3D 9 style device calls into a frame of vertices, indices, draw states and
 * commands, which an attached backend replays at Present. Setters store state in flat arrays and
 * mark it changed only when a value differs. On each draw, CurrentStateIndex turns the current
 * state into a GfxDrawState entry and reuses the last one when nothing changed. RecordDraw checks
 * the source vertices, copies the used range world-transformed into the frame, and appends
 * plain-list indices. Order-free blended draws gather in a pending run keyed by state and
 * primitive class, and FlushRun writes them out before any command that must keep its place.
 * Textures and targets referenced by a frame get extra references in m_frameRefs, released after
 * replay.
 */
#include "platform/gfx/gfx.h"

#include <algorithm>
#include <cstring>

#include "platform/math/d3dx_math.h"

// The count is read into a local before delete this, because the members are gone afterwards.
unsigned GfxResource::Release() {
  const unsigned left = --m_refs;
  if (left == 0) delete this;
  return left;
}

namespace {

// Compares size with the room left after offset instead of adding offset and size, so a huge size
// cannot wrap the unsigned sum. With 64 bytes, offset 60 and size 8 fail because 8 > 4. The locked
// flag is set only on success.
HRESULT LockRange(std::vector<std::uint8_t>& data, bool& locked, UINT offset, UINT size, void** ppData) {
  if (!ppData || offset > data.size() || size > data.size() - offset) return D3DERR_INVALIDCALL;
  *ppData = data.data() + offset;
  locked = true;
  return S_OK;
}

// Vertex layout of a flexible vertex format.
struct FvfLayout {
  bool valid = false;
  bool pretransformed = false;
  int normal = -1, diffuse = -1, tex = -1;
  UINT size = 0;
};

// Walks the components in their fixed vertex order, adding each one's byte size to a running
// offset. XYZRHW|DIFFUSE|TEX1 gives diffuse at 16, tex at 20 and size 28, matching OverlayVertex.
// Any other position type leaves valid false.
FvfLayout DecodeFvf(DWORD fvf) {
  FvfLayout l;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; l.pretransformed = true; break;
    default: return l;
  }
  if (fvf & D3DFVF_NORMAL) { l.normal = static_cast<int>(offset); offset += 12; }
  if (fvf & D3DFVF_DIFFUSE) { l.diffuse = static_cast<int>(offset); offset += 4; }
  // Specular is stepped over but not recorded, so the texture coordinates after it still get the
  // right offset.
  if (fvf & D3DFVF_SPECULAR) offset += 4;
  // Bits 8 to 11 hold the count of texture coordinate sets. Each set is taken as two floats, and
  // only the first set's offset is kept.
  const UINT texCount = (fvf >> 8) & 0xF;
  if (texCount > 0) { l.tex = static_cast<int>(offset); offset += 8 * texCount; }
  l.size = offset;
  l.valid = true;
  return l;
}

// Number of vertices (or indices) a primitive count needs.
UINT ElementCount(D3DPRIMITIVETYPE type, UINT primitives) {
  // Strips and fans share vertices between neighbours, so 4 triangles need 6 vertices as a strip
  // but 12 as a list. An unknown type gives 0, which RecordDraw rejects.
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
  }
  return 0;
}

// AppendList rewrites strips and fans as plain lists, so only these three classes matter; any type
// not listed here counts as triangles.
GfxPrimitiveClass ClassOf(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GfxPrimitiveClass::Points;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: return GfxPrimitiveClass::Lines;
    default: return GfxPrimitiveClass::Triangles;
  }
}

// Blending whose result does not depend on the order of the draws: the
// target only gains (or only loses) the source's share, and no depth is written.
bool IsOrderFree(const GfxDrawState& s) {
  // With destBlend ONE the target keeps its whole value, and only the source's share is added or
  // subtracted. That share must not read the destination, so the four DEST factors are excluded.
  // An additive SRCALPHA, ONE, ADD draw qualifies. Depth writes would make later depth tests
  // depend on draw order.
  if (!s.alphaBlend || s.zWrite || s.destBlend != D3DBLEND_ONE) return false;
  if (s.blendOp != D3DBLENDOP_ADD && s.blendOp != D3DBLENDOP_REVSUBTRACT) return false;
  return s.srcBlend != D3DBLEND_DESTCOLOR && s.srcBlend != D3DBLEND_INVDESTCOLOR &&
         s.srcBlend != D3DBLEND_DESTALPHA && s.srcBlend != D3DBLEND_INVDESTALPHA;
}

// Adding and taking away do not commute once the target saturates, so one
// group of reorderable draws keeps one way of blending.
bool SameBlend(const GfxDrawState& a, const GfxDrawState& b) {
  return a.blendOp == b.blendOp && a.srcBlend == b.srcBlend && a.destBlend == b.destBlend;
}

bool IsIdentity(const D3DXMATRIX& m) {
  static const D3DXMATRIX identity;
  return std::memcmp(&m, &identity, sizeof m) == 0;
}

// Appends the primitive's indices (relative to `base`) as a plain list,
// leaving out triangles that repeat a vertex: they cover nothing.
template <class IndexAt>
void AppendList(std::vector<std::uint32_t>& out, D3DPRIMITIVETYPE type, UINT primitives, std::uint32_t base,
                IndexAt at) {
  // Dropping degenerate triangles here means a primitive can add fewer than three indices, and a
  // whole draw can add none.
  auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (a == b || b == c || a == c) return;
    out.push_back(base + a);
    out.push_back(base + b);
    out.push_back(base + c);
  };
  switch (type) {
    case D3DPT_POINTLIST:
      for (UINT i = 0; i < primitives; ++i) out.push_back(base + at(i));
      break;
    case D3DPT_LINELIST:
      for (UINT i = 0; i < primitives * 2; ++i) out.push_back(base + at(i));
      break;
    case D3DPT_LINESTRIP:
      // Each strip segment becomes its own pair, so 2 lines over vertices 0, 1, 2 give 0,1 and
      // 1,2.
      for (UINT i = 0; i < primitives; ++i) {
        out.push_back(base + at(i));
        out.push_back(base + at(i + 1));
      }
      break;
    case D3DPT_TRIANGLELIST:
      for (UINT i = 0; i < primitives; ++i) tri(at(3 * i), at(3 * i + 1), at(3 * i + 2));
      break;
    case D3DPT_TRIANGLESTRIP:
      // Odd triangles swap their first two vertices so every triangle keeps the strip's winding.
      for (UINT i = 0; i < primitives; ++i) {
        // For vertices 0, 1, 2, 3 this gives (0,1,2) and then (2,1,3).
        if (i % 2 == 0) tri(at(i), at(i + 1), at(i + 2));
        else tri(at(i + 1), at(i), at(i + 2));
      }
      break;
    case D3DPT_TRIANGLEFAN:
      // Every fan triangle starts at vertex 0, so 3 primitives give (0,1,2), (0,2,3), (0,3,4).
      for (UINT i = 0; i < primitives; ++i) tri(at(0), at(i + 1), at(i + 2));
      break;
  }
}

}  // namespace

// A size of 0 locks from offset to the end, and an offset past the end is left for LockRange to
// reject. Flags are ignored, and the pointer goes straight into the stored bytes.
HRESULT GfxVertexBuffer::Lock(UINT offset, UINT size, void** ppData, DWORD) {
  if (size == 0 && offset <= m_data.size()) size = static_cast<UINT>(m_data.size()) - offset;
  return LockRange(m_data, m_locked, offset, size, ppData);
}
// Only clears the flag, since writes through the lock pointer already landed in m_data.
HRESULT GfxVertexBuffer::Unlock() {
  m_locked = false;
  return S_OK;
}
// Same rules as the vertex buffer's Lock.
HRESULT GfxIndexBuffer::Lock(UINT offset, UINT size, void** ppData, DWORD) {
  if (size == 0 && offset <= m_data.size()) size = static_cast<UINT>(m_data.size()) - offset;
  return LockRange(m_data, m_locked, offset, size, ppData);
}
HRESULT GfxIndexBuffer::Unlock() {
  m_locked = false;
  return S_OK;
}

// Gives back the texture reference that GetSurfaceLevel took. The back buffer's surface has no
// texture.
GfxSurface::~GfxSurface() {
  if (m_texture) m_texture->Release();
}

// Four bytes per pixel, matching the only two formats CreateTexture accepts; the pixels start
// zeroed.
GfxTexture::GfxTexture(GfxDevice* device, UINT width, UINT height, DWORD usage, D3DFORMAT format)
    : m_device(device), m_width(width), m_height(height), m_usage(usage), m_format(format),
      m_pixels(static_cast<std::size_t>(width) * height * 4, 0) {}

// Lets the backend free its copy, and only when one was made.
GfxTexture::~GfxTexture() {
  if (m_device) m_device->OnTextureDestroyed(this);
}

// Only level 0 of a texture that is not a render target can be locked. The rect and flags are
// ignored, and the whole image comes back with a pitch of width times 4, such as 1024 bytes for
// width 256.
HRESULT GfxTexture::LockRect(UINT level, D3DLOCKED_RECT* pLocked, const void*, DWORD) {
  if (level != 0 || !pLocked || IsRenderTarget()) return D3DERR_INVALIDCALL;
  pLocked->Pitch = static_cast<int>(m_width * 4);
  pLocked->pBits = m_pixels.data();
  m_locked = true;
  return S_OK;
}

// Sets dirty only after a matching lock, so unlocking twice fails.
HRESULT GfxTexture::UnlockRect(UINT level) {
  if (level != 0 || !m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  dirty = true;
  return S_OK;
}

// The AddRef keeps the texture alive for the surface's lifetime and is balanced by the Release in
// ~GfxSurface.
HRESULT GfxTexture::GetSurfaceLevel(UINT level, GfxSurface** ppSurface) {
  if (level != 0 || !ppSurface) return D3DERR_INVALIDCALL;
  AddRef();
  *ppSurface = new GfxSurface(this);
  return S_OK;
}

// Empties the recorded frame; -1 in both timed fields means there is no timed span.
void GfxFrame::Reset() {
  vertices.clear();
  indices.clear();
  states.clear();
  commands.clear();
  drawCalls = 0;
  timedFirst = timedEnd = -1;
}

GfxDevice::GfxDevice() {
  // The device's own defaults, before any module sets a state.
  m_renderStates[D3DRS_ZENABLE] = TRUE;
  m_renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
  m_renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  m_renderStates[D3DRS_ZWRITEENABLE] = TRUE;
  m_renderStates[D3DRS_ALPHATESTENABLE] = FALSE;
  m_renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  m_renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  m_renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
  m_renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  m_renderStates[D3DRS_ALPHAREF] = 0;
  m_renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  m_renderStates[D3DRS_ALPHABLENDENABLE] = FALSE;
  m_renderStates[D3DRS_SPECULARENABLE] = FALSE;
  m_renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  m_renderStates[D3DRS_LIGHTING] = TRUE;
  m_renderStates[D3DRS_AMBIENT] = 0;
  m_renderStates[D3DRS_COLORVERTEX] = TRUE;
  m_renderStates[D3DRS_LOCALVIEWER] = TRUE;
  m_renderStates[D3DRS_NORMALIZENORMALS] = FALSE;
  m_renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  m_renderStates[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  m_renderStates[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  m_renderStates[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  m_renderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  m_samplerStates[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
  m_samplerStates[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
  m_samplerStates[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
  m_samplerStates[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
  m_samplerStates[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
  m_samplerStates[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
  m_stageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
  m_stageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  m_stageStates[D3DTSS_COLORARG2] = D3DTA_CURRENT;
  m_stageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  m_stageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  m_stageStates[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  // Every light starts as a white directional light pointing along +z.
  for (auto& light : m_lights) {
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
  }
  // m_target owns a reference of its own, because SetRenderTarget's Bind releases the old target.
  // The back buffer therefore takes one extra reference here, and the destructor releases each
  // slot separately.
  m_backBuffer = new GfxSurface(nullptr);
  m_backBuffer->AddRef();
  m_target = m_backBuffer;
}

// Resources are released while the backend still exists, so a texture whose count reaches zero
// here can still have its backend copy destroyed through OnTextureDestroyed. The back buffer is
// released after the target even when they are the same surface, because each slot holds its own
// reference.
GfxDevice::~GfxDevice() {
  for (GfxResource* r : m_frameRefs) r->Release();
  m_frameRefs.clear();
  if (m_stream.buffer) m_stream.buffer->Release();
  if (m_indices) m_indices->Release();
  if (m_texture) m_texture->Release();
  m_stream.buffer = nullptr;
  m_indices = nullptr;
  m_texture = nullptr;
  if (m_target) m_target->Release();
  m_backBuffer->Release();
  m_backend.reset();
  if (m_destroyHook) m_destroyHook();
}

unsigned GfxDevice::Release() {
  const unsigned left = --m_refs;
  if (left == 0) delete this;
  return left;
}

void GfxDevice::AttachBackend(std::unique_ptr<GfxBackend> backend) { m_backend = std::move(backend); }

void GfxDevice::OnTextureDestroyed(GfxTexture* texture) {
  if (m_backend && texture->backendHandle) m_backend->DestroyTexture(*texture);
}

// AddRef comes before Release, so rebinding the object already in the slot never drops its count
// to zero in between.
template <class T>
void GfxDevice::Bind(T*& slot, T* value) {
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

// Only a real change marks state changed. Setting the same value again keeps the next draw on the
// current state entry, so it can still merge.
HRESULT GfxDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= RENDER_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (m_renderStates[state] != value) {
    m_renderStates[state] = value;
    MarkStateChanged();
  }
  return S_OK;
}

HRESULT GfxDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) const {
  if (state >= RENDER_STATE_COUNT || !pValue) return D3DERR_INVALIDCALL;
  *pValue = m_renderStates[state];
  return S_OK;
}

HRESULT GfxDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (type >= SAMPLER_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (sampler != 0) return S_OK;  // only sampler 0 is used; others are accepted and ignored
  if (m_samplerStates[type] != value) {
    m_samplerStates[type] = value;
    MarkStateChanged();
  }
  return S_OK;
}

// Unlike the setter, a query for any sampler but 0 fails.
HRESULT GfxDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* pValue) const {
  if (sampler != 0 || type >= SAMPLER_STATE_COUNT || !pValue) return D3DERR_INVALIDCALL;
  *pValue = m_samplerStates[type];
  return S_OK;
}

HRESULT GfxDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (type >= TEXTURE_STAGE_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (stage != 0) return S_OK;  // one stage is emulated
  if (m_stageStates[type] != value) {
    m_stageStates[type] = value;
    MarkStateChanged();
  }
  return S_OK;
}

HRESULT GfxDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* pValue) const {
  if (stage != 0 || type >= TEXTURE_STAGE_STATE_COUNT || !pValue) return D3DERR_INVALIDCALL;
  *pValue = m_stageStates[type];
  return S_OK;
}

HRESULT GfxDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* pMatrix) {
  if (!pMatrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD:
      // Applied to vertices as they are recorded, so it never splits a batch.
      m_world = *pMatrix;
      // Cached so RecordDraw can skip the per-vertex multiply when the world matrix is the
      // identity.
      m_worldIsIdentity = IsIdentity(m_world);
      // The normal matrix is rebuilt lazily, only when a transformed, lit draw with normals needs
      // it.
      m_normalMatrixStale = true;
      return S_OK;
    case D3DTS_VIEW:
      // Compared byte for byte, so reapplying the same matrix does not split a batch.
      if (std::memcmp(&m_view, pMatrix, sizeof m_view) != 0) { m_view = *pMatrix; MarkStateChanged(); }
      return S_OK;
    case D3DTS_PROJECTION:
      if (std::memcmp(&m_projection, pMatrix, sizeof m_projection) != 0) { m_projection = *pMatrix; MarkStateChanged(); }
      return S_OK;
  }
  return D3DERR_INVALIDCALL;
}

HRESULT GfxDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* pMatrix) const {
  if (!pMatrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD: *pMatrix = m_world; return S_OK;
    case D3DTS_VIEW: *pMatrix = m_view; return S_OK;
    case D3DTS_PROJECTION: *pMatrix = m_projection; return S_OK;
  }
  return D3DERR_INVALIDCALL;
}

// Only light 0 feeds the draw state, so lights 1 to 7 are stored but never split a batch.
HRESULT GfxDevice::SetLight(DWORD index, const D3DLIGHT9* pLight) {
  if (index >= 8 || !pLight) return D3DERR_INVALIDCALL;
  m_lights[index] = *pLight;
  if (index == 0) MarkStateChanged();
  return S_OK;
}

HRESULT GfxDevice::GetLight(DWORD index, D3DLIGHT9* pLight) const {
  if (index >= 8 || !pLight) return D3DERR_INVALIDCALL;
  *pLight = m_lights[index];
  return S_OK;
}

HRESULT GfxDevice::LightEnable(DWORD index, BOOL enable) {
  if (index >= 8) return D3DERR_INVALIDCALL;
  m_lightEnabled[index] = enable ? TRUE : FALSE;
  if (index == 0) MarkStateChanged();
  return S_OK;
}

HRESULT GfxDevice::GetLightEnable(DWORD index, BOOL* pEnable) const {
  if (index >= 8 || !pEnable) return D3DERR_INVALIDCALL;
  *pEnable = m_lightEnabled[index];
  return S_OK;
}

HRESULT GfxDevice::SetMaterial(const D3DMATERIAL9* pMaterial) {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  if (std::memcmp(&m_material, pMaterial, sizeof m_material) != 0) {
    m_material = *pMaterial;
    MarkStateChanged();
  }
  return S_OK;
}

HRESULT GfxDevice::GetMaterial(D3DMATERIAL9* pMaterial) const {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  *pMaterial = m_material;
  return S_OK;
}

// Usage, pool and the last pointer are ignored; a zero length fails.
HRESULT GfxDevice::CreateVertexBuffer(UINT length, DWORD, DWORD fvf, D3DPOOL, GfxVertexBuffer** ppBuffer, void*) {
  if (!ppBuffer || length == 0) return D3DERR_INVALIDCALL;
  *ppBuffer = new GfxVertexBuffer(length, fvf);
  return S_OK;
}

HRESULT GfxDevice::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, D3DPOOL, GfxIndexBuffer** ppBuffer, void*) {
  if (!ppBuffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
  *ppBuffer = new GfxIndexBuffer(length, format);
  return S_OK;
}

// Level count, pool and the last pointer are ignored. Sides run from 1 to 8192, and only the two
// 32-bit formats are accepted, matching the four bytes per pixel GfxTexture allocates.
HRESULT GfxDevice::CreateTexture(UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL,
                                 GfxTexture** ppTexture, void*) {
  constexpr UINT MAX_SIDE = 8192;
  if (!ppTexture || width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
  *ppTexture = new GfxTexture(this, width, height, usage, format);
  return S_OK;
}

// Only stream 0 is accepted. Offset and stride are checked by the draw calls, which reject a zero
// stride or an offset past the buffer's end.
HRESULT GfxDevice::SetStreamSource(UINT stream, GfxVertexBuffer* pBuffer, UINT offset, UINT stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  Bind(m_stream.buffer, pBuffer);
  m_stream.offset = offset;
  m_stream.stride = stride;
  return S_OK;
}

HRESULT GfxDevice::SetIndices(GfxIndexBuffer* pBuffer) {
  Bind(m_indices, pBuffer);
  return S_OK;
}

HRESULT GfxDevice::SetFVF(DWORD fvf) {
  if (m_fvf != fvf) {
    m_fvf = fvf;
    MarkStateChanged();
  }
  return S_OK;
}

HRESULT GfxDevice::GetFVF(DWORD* pFvf) const {
  if (!pFvf) return D3DERR_INVALIDCALL;
  *pFvf = m_fvf;
  return S_OK;
}

// A texture change does not mark the whole state changed. CurrentStateIndex clones the last state
// with the new texture instead, so switching among a few textures reuses their entries.
HRESULT GfxDevice::SetTexture(DWORD stage, GfxTexture* pTexture) {
  if (stage != 0) return S_OK;
  if (m_texture != pTexture) {
    Bind(m_texture, pTexture);
    m_textureChanged = true;
  }
  return S_OK;
}

// The caller receives its own reference and must release it.
HRESULT GfxDevice::GetRenderTarget(DWORD index, GfxSurface** ppSurface) {
  if (index != 0 || !ppSurface) return D3DERR_INVALIDCALL;
  m_target->AddRef();
  *ppSurface = m_target;
  return S_OK;
}

// Pending merged draws are flushed first so they land before the switch. The back buffer is
// recorded as a null target, and any other surface gets a reference held until the frame has been
// replayed.
HRESULT GfxDevice::SetRenderTarget(DWORD index, GfxSurface* pSurface) {
  if (index != 0 || !pSurface) return D3DERR_INVALIDCALL;
  FlushRun();
  Bind(m_target, pSurface);
  GfxCommand cmd{};
  cmd.kind = GfxCommandKind::SetTarget;
  cmd.target = pSurface == m_backBuffer ? nullptr : pSurface;
  if (cmd.target) {
    cmd.target->AddRef();
    m_frameRefs.push_back(cmd.target);
  }
  m_frame.commands.push_back(cmd);
  MarkStateChanged();  // the target size changes how screen vertices map
  return S_OK;
}

// The rect list and stencil value are ignored. Flushing first keeps pending draws ahead of the
// clear.
HRESULT GfxDevice::Clear(DWORD, const void*, DWORD flags, D3DCOLOR color, float z, DWORD) {
  FlushRun();
  GfxCommand cmd{};
  cmd.kind = GfxCommandKind::Clear;
  cmd.clearFlags = flags;
  cmd.clearColor = color;
  cmd.clearZ = z;
  m_frame.commands.push_back(cmd);
  return S_OK;
}

// timedFirst is the index of the first command recorded after the flush, and EndTimedSpan sets
// timedEnd one past the last. Without a Begin, End leaves timedEnd at -1.
void GfxDevice::BeginTimedSpan() {
  FlushRun();
  m_frame.timedFirst = static_cast<std::int32_t>(m_frame.commands.size());
  m_frame.timedEnd = -1;
}

void GfxDevice::EndTimedSpan() {
  FlushRun();
  if (m_frame.timedFirst >= 0) m_frame.timedEnd = static_cast<std::int32_t>(m_frame.commands.size());
}

// Returns -1 when no backend is attached.
double GfxDevice::TimedSpanMilliseconds() const { return m_backend ? m_backend->TimedSpanMilliseconds() : -1.0; }

// Scenes do not nest, and RecordDraw rejects any draw made outside one.
HRESULT GfxDevice::BeginScene() {
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = true;
  return S_OK;
}

HRESULT GfxDevice::EndScene() {
  if (!m_inScene) return D3DERR_INVALIDCALL;
  FlushRun();
  m_inScene = false;
  return S_OK;
}

// drawCalls counts recorded draws and batches counts the Draw commands they became, so the gap
// shows what merging saved. After replay the state list is cleared, so m_stateChanged forces the
// next draw to build a fresh entry instead of reusing an index that no longer exists.
HRESULT GfxDevice::Present(const void*, const void*, void*, const void*) {
  FlushRun();
  m_stats = GfxStats{};
  m_stats.drawCalls = m_frame.drawCalls;
  for (const GfxCommand& c : m_frame.commands)
    if (c.kind == GfxCommandKind::Draw) ++m_stats.batches;
  if (m_backend) m_backend->Replay(m_frame, m_stats);
  if (m_presentHook) m_presentHook();
  m_frame.Reset();
  for (GfxResource* r : m_frameRefs) r->Release();
  m_frameRefs.clear();
  m_stateChanged = true;
  m_variants.clear();
  return S_OK;
}

// Width and height are filled in even when reading fails.
bool GfxDevice::ReadBackBuffer(std::vector<std::uint8_t>& rgba, UINT& width, UINT& height) {
  width = BACK_BUFFER_WIDTH;
  height = BACK_BUFFER_HEIGHT;
  return m_backend && m_backend->ReadBackBuffer(rgba);
}

bool GfxDevice::ReadRenderTarget(GfxTexture* target, std::vector<std::uint8_t>& rgba) {
  return m_backend && target && target->IsRenderTarget() && m_backend->ReadRenderTarget(*target, rgba);
}

// Reaches the draw state only together with alpha blending, as CurrentStateIndex combines them.
void GfxDevice::SetCoverageAlpha(bool on) {
  if (on == m_coverageAlpha) return;
  m_coverageAlpha = on;
  MarkStateChanged();
}

// Each entry that names a texture keeps it alive until Present releases m_frameRefs, because the
// backend reads the states during replay.
std::uint32_t GfxDevice::PushState(const GfxDrawState& s) {
  if (s.texture) {
    s.texture->AddRef();
    m_frameRefs.push_back(s.texture);
  }
  m_frame.states.push_back(s);
  return static_cast<std::uint32_t>(m_frame.states.size() - 1);
}

// If neither state nor texture changed, it returns the last index. If only the texture changed, it
// reuses or clones the last full state for that texture through m_variants. Otherwise it rebuilds
// the whole state from the arrays and pushes it unless it equals the last entry. Indices stay
// valid until Present clears the frame.
std::uint32_t GfxDevice::CurrentStateIndex() {
  if (!m_stateChanged && !m_frame.states.empty()) {
    if (!m_textureChanged) return m_lastState;
    m_textureChanged = false;
    for (const TextureVariant& v : m_variants)
      if (v.texture == m_texture) return m_lastState = v.state;
    GfxDrawState s;
    // Copied byte for byte, padding included, so the clone compares equal to entries built the
    // same way.
    std::memcpy(static_cast<void*>(&s), &m_frame.states[m_lastState], sizeof s);
    s.texture = m_texture;
    m_lastState = PushState(s);
    m_variants.push_back({m_texture, m_lastState});
    return m_lastState;
  }
  GfxDrawState s;
  std::memset(static_cast<void*>(&s), 0, sizeof s);  // padding too: states are compared byte for byte
  const DWORD* rs = m_renderStates;
  s.zEnable = rs[D3DRS_ZENABLE];
  s.zWrite = rs[D3DRS_ZWRITEENABLE];
  s.zFunc = rs[D3DRS_ZFUNC];
  s.fillMode = rs[D3DRS_FILLMODE];
  s.cullMode = rs[D3DRS_CULLMODE];
  s.alphaBlend = rs[D3DRS_ALPHABLENDENABLE];
  s.srcBlend = rs[D3DRS_SRCBLEND];
  s.destBlend = rs[D3DRS_DESTBLEND];
  s.blendOp = rs[D3DRS_BLENDOP];
  s.alphaTest = rs[D3DRS_ALPHATESTENABLE];
  s.alphaRef = rs[D3DRS_ALPHAREF];
  s.alphaFunc = rs[D3DRS_ALPHAFUNC];
  s.depthBias = rs[D3DRS_DEPTHBIAS];
  s.slopeScaleDepthBias = rs[D3DRS_SLOPESCALEDEPTHBIAS];
  // Coverage alpha is recorded only when blending is on.
  s.coverageAlpha = m_coverageAlpha && s.alphaBlend ? 1 : 0;
  const FvfLayout layout = DecodeFvf(m_fvf);
  s.pretransformed = layout.pretransformed ? 1 : 0;
  s.hasDiffuse = layout.diffuse >= 0 ? 1 : 0;
  // Screen-space vertices are never lit, so lighting inputs do not split their batches.
  s.lighting = (!layout.pretransformed && rs[D3DRS_LIGHTING]) ? 1 : 0;
  if (s.lighting) {
    s.specular = rs[D3DRS_SPECULARENABLE] ? 1 : 0;
    s.ambient = rs[D3DRS_AMBIENT];
    s.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] ? 1 : 0;
    s.colorVertex = rs[D3DRS_COLORVERTEX] ? 1 : 0;
    s.diffuseSource = rs[D3DRS_DIFFUSEMATERIALSOURCE];
    s.ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE];
    s.specularSource = rs[D3DRS_SPECULARMATERIALSOURCE];
    s.emissiveSource = rs[D3DRS_EMISSIVEMATERIALSOURCE];
    s.lightEnabled = m_lightEnabled[0] ? 1 : 0;
    s.light = m_lights[0];
    s.material = m_material;
  }
  s.textureFactor = rs[D3DRS_TEXTUREFACTOR];
  s.addressU = m_samplerStates[D3DSAMP_ADDRESSU];
  s.addressV = m_samplerStates[D3DSAMP_ADDRESSV];
  s.minFilter = m_samplerStates[D3DSAMP_MINFILTER];
  s.magFilter = m_samplerStates[D3DSAMP_MAGFILTER];
  s.colorOp = m_stageStates[D3DTSS_COLOROP];
  s.colorArg1 = m_stageStates[D3DTSS_COLORARG1];
  s.colorArg2 = m_stageStates[D3DTSS_COLORARG2];
  s.alphaOp = m_stageStates[D3DTSS_ALPHAOP];
  s.alphaArg1 = m_stageStates[D3DTSS_ALPHAARG1];
  s.alphaArg2 = m_stageStates[D3DTSS_ALPHAARG2];
  // Pretransformed draws leave view and projection zeroed, so changes to those matrices do not
  // split screen-space batches.
  if (!layout.pretransformed) {
    s.view = m_view;
    s.projection = m_projection;
  }
  s.texture = m_texture;
  m_stateChanged = false;
  m_textureChanged = false;
  // Only the newest entry is compared, so the sequence A, B, A pushes three entries.
  if (!m_frame.states.empty() && std::memcmp(&m_frame.states.back(), &s, sizeof s) == 0) {
    m_lastState = static_cast<std::uint32_t>(m_frame.states.size() - 1);
  } else {
    m_lastState = PushState(s);
  }
  // Variants belong to one full state, so a new full state forgets the old ones.
  m_variants.clear();
  m_variants.push_back({m_texture, m_lastState});
  return m_lastState;
}

// Every check happens before anything is recorded, so a failing draw changes neither the frame nor
// the state list. Only the vertex range the draw reads is copied, and the indices are rebased onto
// that copy.
HRESULT GfxDevice::RecordDraw(D3DPRIMITIVETYPE type, const std::uint8_t* vertices, UINT vertexCount, UINT stride,
                              const std::uint8_t* indices, UINT indexSize, UINT indexCount, int baseVertex,
                              UINT primitiveCount) {
  if (!m_inScene) return D3DERR_INVALIDCALL;
  const FvfLayout layout = DecodeFvf(m_fvf);
  if (!layout.valid || stride < layout.size || primitiveCount == 0) return D3DERR_INVALIDCALL;
  const UINT needed = ElementCount(type, primitiveCount);
  if (needed == 0) return D3DERR_INVALIDCALL;

  // Which source vertices the draw reads: all of them are checked before anything is recorded.
  std::int64_t first = 0, last = 0;
  // Reads an unaligned 16- or 32-bit index and adds baseVertex in 64 bits, so a negative base or a
  // large index cannot wrap before the range check.
  auto indexAt = [&](UINT i) -> std::int64_t {
    const std::uint8_t* p = indices + static_cast<std::size_t>(i) * indexSize;
    std::uint32_t v;
    if (indexSize == 2) {
      std::uint16_t s;
      std::memcpy(&s, p, 2);
      v = s;
    } else {
      std::memcpy(&v, p, 4);
    }
    return static_cast<std::int64_t>(v) + baseVertex;
  };
  if (indices) {
    if (indexCount < needed) return D3DERR_INVALIDCALL;
    first = last = indexAt(0);
    for (UINT i = 1; i < needed; ++i) {
      const std::int64_t v = indexAt(i);
      first = std::min(first, v);
      last = std::max(last, v);
    }
  } else {
    if (vertexCount < needed) return D3DERR_INVALIDCALL;
    // A non-indexed draw reads vertices 0 to needed-1; two list triangles read vertices 0 to 5.
    last = needed - 1;
  }
  // With 12 vertices available, a highest index of 12 fails because 12 >= 12.
  if (first < 0 || last >= static_cast<std::int64_t>(vertexCount)) return D3DERR_INVALIDCALL;

  // The state is looked up only after validation, so a rejected draw pushes no state.
  const std::uint32_t state = CurrentStateIndex();
  const std::uint32_t base = static_cast<std::uint32_t>(m_frame.vertices.size());
  // Indices 100 to 103 copy four vertices, and AppendList subtracts first so they become base+0 to
  // base+3.
  const std::size_t count = static_cast<std::size_t>(last - first + 1);
  m_frame.vertices.resize(m_frame.vertices.size() + count);
  GfxVertex* out = m_frame.vertices.data() + base;
  // Screen-space vertices are never world-transformed.
  const bool transform = !layout.pretransformed && !m_worldIsIdentity;
  // Normals matter only to lit draws; unlit ones keep them as they are.
  const bool lit = m_frame.states[state].lighting != 0 && layout.normal >= 0;
  if (transform && lit && m_normalMatrixStale) {
    m_normalMatrix = NormalMatrix(m_world);
    m_normalMatrixStale = false;
  }
  const D3DXMATRIX& w = m_world;
  const D3DXMATRIX& n = m_normalMatrix;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* src = vertices + (static_cast<std::size_t>(first) + i) * stride;
    float p[3];
    std::memcpy(p, src, 12);
    GfxVertex& o = out[i];
    // Vertices without a normal get zero, and unlit draws keep source normals untransformed.
    float nv[3] = {0, 0, 0};
    if (layout.normal >= 0) std::memcpy(nv, src + layout.normal, 12);
    if (transform) {
      o.x = p[0] * w._11 + p[1] * w._21 + p[2] * w._31 + w._41;
      o.y = p[0] * w._12 + p[1] * w._22 + p[2] * w._32 + w._42;
      o.z = p[0] * w._13 + p[1] * w._23 + p[2] * w._33 + w._43;
    } else {
      o.x = p[0]; o.y = p[1]; o.z = p[2];
    }
    if (transform && lit) {
      o.nx = nv[0] * n._11 + nv[1] * n._21 + nv[2] * n._31;
      o.ny = nv[0] * n._12 + nv[1] * n._22 + nv[2] * n._32;
      o.nz = nv[0] * n._13 + nv[1] * n._23 + nv[2] * n._33;
    } else {
      o.nx = nv[0]; o.ny = nv[1]; o.nz = nv[2];
    }
    // Without a diffuse component a vertex is opaque white, and without texture coordinates it
    // samples at 0,0.
    o.color = 0xFFFFFFFFu;
    if (layout.diffuse >= 0) std::memcpy(&o.color, src + layout.diffuse, 4);
    o.u = o.v = 0;
    if (layout.tex >= 0) {
      std::memcpy(&o.u, src + layout.tex, 4);
      std::memcpy(&o.v, src + layout.tex + 4, 4);
    }
  }

  auto appendIndices = [&](std::vector<std::uint32_t>& list) {
    if (indices) {
      AppendList(list, type, primitiveCount, base, [&](UINT i) { return static_cast<std::uint32_t>(indexAt(i) - first); });
    } else {
      AppendList(list, type, primitiveCount, base, [](UINT i) { return static_cast<std::uint32_t>(i); });
    }
  };
  ++m_frame.drawCalls;
  const GfxPrimitiveClass cls = ClassOf(type);

  const GfxDrawState& drawState = m_frame.states[state];
  // An order-free draw joins an existing batch with the same state and class even if other draws
  // came between, which only blending that commutes allows. A different blend from the run's first
  // batch flushes the run first.
  if (m_merge && IsOrderFree(drawState)) {
    if (m_runUsed > 0 && !SameBlend(m_frame.states[m_run[0].state], drawState)) FlushRun();
    PendingBatch* batch = nullptr;
    for (std::size_t i = 0; i < m_runUsed && !batch; ++i)
      if (m_run[i].state == state && m_run[i].primitive == cls) batch = &m_run[i];
    if (!batch) {
      // m_run only grows, and m_runUsed counts the live batches, so index vectors keep their
      // capacity across runs.
      if (m_runUsed == m_run.size()) m_run.emplace_back();
      batch = &m_run[m_runUsed++];
      batch->state = state;
      batch->primitive = cls;
      batch->indices.clear();
      batch->mergedDraws = 0;
    }
    appendIndices(batch->indices);
    ++batch->mergedDraws;
    return S_OK;
  }
  // An ordered draw must follow all pending order-free draws.
  FlushRun();

  const std::uint32_t firstIndex = static_cast<std::uint32_t>(m_frame.indices.size());
  appendIndices(m_frame.indices);
  const std::uint32_t added = static_cast<std::uint32_t>(m_frame.indices.size()) - firstIndex;
  // Otherwise the draw extends the previous Draw command when state and class match and its
  // indices follow directly, as they do for consecutive draws appended here.
  if (m_merge && !m_frame.commands.empty()) {
    GfxCommand& prev = m_frame.commands.back();
    if (prev.kind == GfxCommandKind::Draw && prev.state == state && prev.primitive == cls &&
        prev.firstIndex + prev.indexCount == firstIndex) {
      prev.indexCount += added;
      ++prev.mergedDraws;
      return S_OK;
    }
  }
  GfxCommand cmd{};
  cmd.kind = GfxCommandKind::Draw;
  cmd.primitive = cls;
  cmd.state = state;
  cmd.firstIndex = firstIndex;
  cmd.indexCount = added;
  cmd.mergedDraws = 1;
  m_frame.commands.push_back(cmd);
  return S_OK;
}

// Writes each pending batch as one Draw command and copies its indices to the end of the frame's
// list, in the order the batches were opened. Batches left empty because every triangle was
// degenerate are skipped.
void GfxDevice::FlushRun() {
  for (std::size_t i = 0; i < m_runUsed; ++i) {
    PendingBatch& b = m_run[i];
    if (b.indices.empty()) continue;
    GfxCommand cmd{};
    cmd.kind = GfxCommandKind::Draw;
    cmd.primitive = b.primitive;
    cmd.state = b.state;
    cmd.firstIndex = static_cast<std::uint32_t>(m_frame.indices.size());
    cmd.indexCount = static_cast<std::uint32_t>(b.indices.size());
    cmd.mergedDraws = b.mergedDraws;
    m_frame.indices.insert(m_frame.indices.end(), b.indices.begin(), b.indices.end());
    m_frame.commands.push_back(cmd);
  }
  m_runUsed = 0;
}

// Vertices are counted from the stream offset: 1000 bytes, offset 40 and stride 24 give 40
// vertices, so startVertex 10 leaves 30 for RecordDraw to check.
HRESULT GfxDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (!m_stream.buffer || m_stream.stride == 0) return D3DERR_INVALIDCALL;
  const UINT length = m_stream.buffer->GetLength();
  if (m_stream.offset > length) return D3DERR_INVALIDCALL;
  const UINT available = (length - m_stream.offset) / m_stream.stride;
  if (startVertex > available) return D3DERR_INVALIDCALL;
  const std::uint8_t* data = m_stream.buffer->Data() + m_stream.offset + static_cast<std::size_t>(startVertex) * m_stream.stride;
  return RecordDraw(type, data, available - startVertex, m_stream.stride, nullptr, 0, 0, 0, primitiveCount);
}

// The min-index and vertex-count hints are ignored, and RecordDraw checks every index it reads
// against the whole stream from its offset. startIndex may equal the total, leaving zero indices,
// which then fail the count check.
HRESULT GfxDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertexIndex, UINT, UINT, UINT startIndex,
                                        UINT primitiveCount) {
  if (!m_stream.buffer || !m_indices || m_stream.stride == 0) return D3DERR_INVALIDCALL;
  const UINT length = m_stream.buffer->GetLength();
  if (m_stream.offset > length) return D3DERR_INVALIDCALL;
  const UINT available = (length - m_stream.offset) / m_stream.stride;
  const UINT indexSize = m_indices->IndexSize();
  const UINT indexTotal = m_indices->GetLength() / indexSize;
  if (startIndex > indexTotal) return D3DERR_INVALIDCALL;
  const std::uint8_t* idx = m_indices->Data() + static_cast<std::size_t>(startIndex) * indexSize;
  return RecordDraw(type, m_stream.buffer->Data() + m_stream.offset, available, m_stream.stride, idx, indexSize,
                    indexTotal - startIndex, baseVertexIndex, primitiveCount);
}

// The caller's memory is read only during this call, because RecordDraw copies the vertices into
// the frame.
HRESULT GfxDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* pVertexData,
                                   UINT vertexStride) {
  if (!pVertexData || vertexStride == 0) return D3DERR_INVALIDCALL;
  const UINT needed = ElementCount(type, primitiveCount);
  return RecordDraw(type, static_cast<const std::uint8_t*>(pVertexData), needed, vertexStride, nullptr, 0, 0, 0,
                    primitiveCount);
}
