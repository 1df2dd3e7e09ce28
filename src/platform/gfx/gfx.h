// The graphics device: render, sampler and texture-stage states, transforms,
// one light and a material, buffers with Lock/Unlock over CPU copies,
// textures and render targets, and draw calls.
//
// Draws are recorded, not executed: each draw's vertices are transformed to
// world space on the CPU and appended to the frame's vertex stream, and
// consecutive draws that share every other state are merged into one batch.
// At Present a backend (OpenGL, see gfx_gl.h) replays the frame. Without a
// backend the device only records, which is what unit tests read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/gfx_enums.h"
#include "platform/math/d3d_types.h"

class GfxDevice;
class GfxBackend;

// Reference-counted graphics object; Release() deletes it at zero.
class GfxResource {
 public:
  GfxResource(const GfxResource&) = delete;
  GfxResource& operator=(const GfxResource&) = delete;
  unsigned AddRef() { return ++m_refs; }
  unsigned Release();

 protected:
  GfxResource() = default;
  virtual ~GfxResource() = default;

 private:
  unsigned m_refs = 1;
};

class GfxVertexBuffer : public GfxResource {
 public:
  explicit GfxVertexBuffer(UINT length, DWORD fvf) : m_data(length), m_fvf(fvf) {}
  // Offset and size in bytes; size 0 means everything from the offset.
  HRESULT Lock(UINT offset, UINT size, void** ppData, DWORD flags);
  HRESULT Unlock();
  UINT GetLength() const { return static_cast<UINT>(m_data.size()); }
  DWORD GetFVF() const { return m_fvf; }
  const std::uint8_t* Data() const { return m_data.data(); }

 private:
  std::vector<std::uint8_t> m_data;
  DWORD m_fvf;
  bool m_locked = false;
};

class GfxIndexBuffer : public GfxResource {
 public:
  GfxIndexBuffer(UINT length, D3DFORMAT format) : m_data(length), m_format(format) {}
  HRESULT Lock(UINT offset, UINT size, void** ppData, DWORD flags);
  HRESULT Unlock();
  UINT GetLength() const { return static_cast<UINT>(m_data.size()); }
  D3DFORMAT GetFormat() const { return m_format; }
  UINT IndexSize() const { return m_format == D3DFMT_INDEX32 ? 4u : 2u; }
  const std::uint8_t* Data() const { return m_data.data(); }

 private:
  std::vector<std::uint8_t> m_data;
  D3DFORMAT m_format;
  bool m_locked = false;
};

class GfxTexture;

// A render-target surface: the back buffer, or level 0 of a render-target texture.
class GfxSurface : public GfxResource {
 public:
  explicit GfxSurface(GfxTexture* texture) : m_texture(texture) {}
  GfxTexture* Texture() const { return m_texture; }  // null for the back buffer

 private:
  ~GfxSurface() override;
  GfxTexture* m_texture;
};

// A 2D texture, one level, 32-bit A8R8G8B8 pixels (bytes B, G, R, A), rows top first.
class GfxTexture : public GfxResource {
 public:
  GfxTexture(GfxDevice* device, UINT width, UINT height, DWORD usage, D3DFORMAT format);
  UINT Width() const { return m_width; }
  UINT Height() const { return m_height; }
  D3DFORMAT Format() const { return m_format; }
  bool IsRenderTarget() const { return (m_usage & D3DUSAGE_RENDERTARGET) != 0; }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* pLocked, const void* rect, DWORD flags);
  HRESULT UnlockRect(UINT level);
  HRESULT GetSurfaceLevel(UINT level, GfxSurface** ppSurface);
  const std::uint8_t* Pixels() const { return m_pixels.data(); }
  // Backend bookkeeping: its own handle and whether the pixels changed since upload.
  std::uintptr_t backendHandle = 0;
  bool dirty = true;

 private:
  ~GfxTexture() override;
  GfxDevice* m_device;
  UINT m_width, m_height;
  DWORD m_usage;
  D3DFORMAT m_format;
  std::vector<std::uint8_t> m_pixels;
  bool m_locked = false;
};

// What the backend consumes: world-space (or screen-space) vertices.
struct GfxVertex {
  float x, y, z;
  float nx, ny, nz;
  std::uint32_t color;  // ARGB
  float u, v;
};
static_assert(sizeof(GfxVertex) == 36);

// Every state a recorded draw depends on except the world transform, which
// is already applied to its vertices. Plain data, compared byte for byte.
struct GfxDrawState {
  DWORD zEnable, zWrite, zFunc, fillMode, cullMode;
  DWORD alphaBlend, srcBlend, destBlend, blendOp;
  DWORD alphaTest, alphaRef, alphaFunc;
  DWORD lighting, specular, ambient, normalizeNormals, colorVertex;
  DWORD diffuseSource, ambientSource, specularSource, emissiveSource;
  DWORD textureFactor;
  DWORD addressU, addressV, minFilter, magFilter;
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  DWORD depthBias, slopeScaleDepthBias;  // float bits
  DWORD pretransformed, hasDiffuse;
  DWORD lightEnabled;
  DWORD coverageAlpha;  // blended draws lay their coverage over the target's alpha
  D3DLIGHT9 light;
  D3DMATERIAL9 material;
  D3DXMATRIX view, projection;
  GfxTexture* texture;
};

enum class GfxCommandKind : std::uint8_t { Clear, SetTarget, Draw };
enum class GfxPrimitiveClass : std::uint8_t { Triangles, Lines, Points };

struct GfxCommand {
  GfxCommandKind kind;
  GfxPrimitiveClass primitive = GfxPrimitiveClass::Triangles;
  std::uint32_t state = 0;        // index into the frame's states (Draw)
  std::uint32_t firstIndex = 0;   // into the frame's indices (Draw)
  std::uint32_t indexCount = 0;
  std::uint32_t mergedDraws = 0;  // draw calls folded into this batch
  DWORD clearFlags = 0;           // Clear
  D3DCOLOR clearColor = 0;
  float clearZ = 1.0f;
  GfxSurface* target = nullptr;   // SetTarget (null: back buffer)
};

// One frame's recording, from the previous Present to the next.
struct GfxFrame {
  std::vector<GfxVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<GfxDrawState> states;
  std::vector<GfxCommand> commands;
  std::uint32_t drawCalls = 0;  // draw calls the modules made
  // The commands [timedFirst, timedEnd) whose time on the graphics device is
  // measured (none when negative).
  std::int32_t timedFirst = -1, timedEnd = -1;
  void Reset();
};

struct GfxStats {
  std::uint32_t drawCalls = 0;     // draw calls the modules made last frame
  std::uint32_t batches = 0;       // draw batches recorded last frame
  std::uint32_t backendDraws = 0;  // draw calls the backend issued last frame
};

class GfxDevice {
 public:
  static constexpr UINT BACK_BUFFER_WIDTH = 1280;
  static constexpr UINT BACK_BUFFER_HEIGHT = 720;

  GfxDevice();
  ~GfxDevice();
  GfxDevice(const GfxDevice&) = delete;
  GfxDevice& operator=(const GfxDevice&) = delete;

  // Reference counting, so modules can release the device like other objects.
  unsigned AddRef() { return ++m_refs; }
  unsigned Release();

  void AttachBackend(std::unique_ptr<GfxBackend> backend);
  GfxBackend* Backend() const { return m_backend.get(); }

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) const;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* pValue) const;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* pValue) const;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* pMatrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* pMatrix) const;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* pLight);
  HRESULT GetLight(DWORD index, D3DLIGHT9* pLight) const;
  HRESULT LightEnable(DWORD index, BOOL enable);
  HRESULT GetLightEnable(DWORD index, BOOL* pEnable) const;
  HRESULT SetMaterial(const D3DMATERIAL9* pMaterial);
  HRESULT GetMaterial(D3DMATERIAL9* pMaterial) const;

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             GfxVertexBuffer** ppBuffer, void* pSharedHandle);
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            GfxIndexBuffer** ppBuffer, void* pSharedHandle);
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, GfxTexture** ppTexture, void* pSharedHandle);

  HRESULT SetStreamSource(UINT stream, GfxVertexBuffer* pBuffer, UINT offset, UINT stride);
  HRESULT SetIndices(GfxIndexBuffer* pBuffer);
  HRESULT SetFVF(DWORD fvf);
  HRESULT GetFVF(DWORD* pFvf) const;
  HRESULT SetTexture(DWORD stage, GfxTexture* pTexture);
  GfxTexture* GetTexture(DWORD stage) const { return stage == 0 ? m_texture : nullptr; }

  HRESULT GetRenderTarget(DWORD index, GfxSurface** ppSurface);
  HRESULT SetRenderTarget(DWORD index, GfxSurface* pSurface);

  HRESULT Clear(DWORD count, const void* pRects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Present(const void* pSourceRect, const void* pDestRect, void* hDestWindow, const void* pDirtyRegion);

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertexIndex, UINT minVertexIndex,
                               UINT numVertices, UINT startIndex, UINT primitiveCount);
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* pVertexData,
                          UINT vertexStride);

  // Merging of consecutive compatible draws (on by default).
  void SetDrawMerging(bool on) { m_merge = on; }
  bool DrawMerging() const { return m_merge; }

  // The frame being recorded (read by tests) and the last presented frame's counts.
  const GfxFrame& Recorded() const { return m_frame; }
  const GfxStats& LastFrameStats() const { return m_stats; }
  bool InScene() const { return m_inScene; }

  // Reads the back buffer as RGBA rows, top first; false without a backend.
  bool ReadBackBuffer(std::vector<std::uint8_t>& rgba, UINT& width, UINT& height);
  // Reads a render-target texture the same way, after the frames that drew it were presented.
  bool ReadRenderTarget(GfxTexture* target, std::vector<std::uint8_t>& rgba);

  // Blended draws made from now on lay their alpha over the target's
  // ("over": a + d(1 - a)) instead of blending it like their colour; draws
  // that add to the target (a destination factor of one: additive or
  // subtractive light) leave its alpha, since light covers nothing. Drawn
  // onto a transparent target, the picture then holds premultiplied colour
  // and its true coverage, which an export turns into straight alpha.
  void SetCoverageAlpha(bool on);

  // The draws recorded between these two calls (once a frame) are timed on
  // the graphics device when it is replayed; the time of the latest span
  // whose measure has come back, in milliseconds (negative before the first
  // or without a timer). The measure arrives a frame or two late: the
  // replay never waits for it.
  void BeginTimedSpan();
  void EndTimedSpan();
  double TimedSpanMilliseconds() const;

  // Called at the end of Present, after the frame was replayed: the window
  // layer shows the back buffer and its own interface there.
  void SetPresentHook(std::function<void()> hook) { m_presentHook = std::move(hook); }
  // Called when the device goes away, so the window layer stops showing its back buffer.
  void SetDestroyHook(std::function<void()> hook) { m_destroyHook = std::move(hook); }

  // Backend notification when a texture goes away.
  void OnTextureDestroyed(GfxTexture* texture);

 private:
  struct StreamSource {
    GfxVertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
  };

  HRESULT RecordDraw(D3DPRIMITIVETYPE type, const std::uint8_t* vertices, UINT vertexCount,
                     UINT stride, const std::uint8_t* indices, UINT indexSize, UINT indexCount,
                     int baseVertex, UINT primitiveCount);
  std::uint32_t CurrentStateIndex();
  void MarkStateChanged() { m_stateChanged = true; }
  template <class T> void Bind(T*& slot, T* value);

  unsigned m_refs = 1;
  std::unique_ptr<GfxBackend> m_backend;
  DWORD m_renderStates[RENDER_STATE_COUNT] = {};
  DWORD m_samplerStates[SAMPLER_STATE_COUNT] = {};
  DWORD m_stageStates[TEXTURE_STAGE_STATE_COUNT] = {};
  D3DXMATRIX m_world, m_view, m_projection;
  D3DXMATRIX m_normalMatrix;
  bool m_normalMatrixStale = false;  // worked out when a lit draw needs it
  bool m_worldIsIdentity = true;
  D3DLIGHT9 m_lights[8] = {};
  BOOL m_lightEnabled[8] = {};
  D3DMATERIAL9 m_material{};
  StreamSource m_stream;
  GfxIndexBuffer* m_indices = nullptr;
  DWORD m_fvf = 0;
  GfxTexture* m_texture = nullptr;
  GfxSurface* m_backBuffer = nullptr;
  GfxSurface* m_target = nullptr;
  bool m_inScene = false;
  bool m_merge = true;
  bool m_coverageAlpha = false;
  bool m_stateChanged = true;
  bool m_textureChanged = false;
  // States recorded this frame that differ from the current one only in their
  // texture, so switching among a few textures reuses their states.
  struct TextureVariant {
    GfxTexture* texture;
    std::uint32_t state;
  };
  std::vector<TextureVariant> m_variants;
  std::uint32_t PushState(const GfxDrawState& s);
  std::uint32_t m_lastState = 0;
  GfxFrame m_frame;
  GfxStats m_stats;
  std::vector<GfxResource*> m_frameRefs;  // objects the recorded frame points at
  // Draws whose blending does not depend on their order (additive or
  // reverse-subtractive onto the target, no depth writes) are grouped by state
  // until something that depends on order comes; then the groups are written out.
  struct PendingBatch {
    std::uint32_t state = 0;
    GfxPrimitiveClass primitive = GfxPrimitiveClass::Triangles;
    std::vector<std::uint32_t> indices;
    std::uint32_t mergedDraws = 0;
  };
  std::vector<PendingBatch> m_run;
  std::size_t m_runUsed = 0;
  void FlushRun();
  std::function<void()> m_presentHook;
  std::function<void()> m_destroyHook;
};

// Replays recorded frames on a real graphics API.
class GfxBackend {
 public:
  virtual ~GfxBackend() = default;
  virtual void Replay(const GfxFrame& frame, GfxStats& stats) = 0;
  virtual bool ReadBackBuffer(std::vector<std::uint8_t>& rgba) = 0;
  virtual bool ReadRenderTarget(GfxTexture& target, std::vector<std::uint8_t>& rgba) = 0;
  virtual void DestroyTexture(GfxTexture& texture) = 0;
  virtual double TimedSpanMilliseconds() const { return -1.0; }
};

// Releases an owned object, if there is one, and empties the reference.
template <class T>
void SafeRelease(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

// The names the modules are written against.
using IDirect3DDevice9 = GfxDevice;
using IDirect3DTexture9 = GfxTexture;
using IDirect3DSurface9 = GfxSurface;
using IDirect3DVertexBuffer9 = GfxVertexBuffer;
using IDirect3DIndexBuffer9 = GfxIndexBuffer;
using LPDIRECT3DDEVICE9 = GfxDevice*;
using LPDIRECT3DTEXTURE9 = GfxTexture*;
using LPDIRECT3DSURFACE9 = GfxSurface*;
using LPDIRECT3DVERTEXBUFFER9 = GfxVertexBuffer*;
using LPDIRECT3DINDEXBUFFER9 = GfxIndexBuffer*;
