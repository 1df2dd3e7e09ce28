/*
 * Answers the adapter queries and builds a device whose drawing goes to a GlBackend on the focus
 * window's OpenGL context. CreateDevice stores the context's renderer and version in a file-level
 * record, which CurrentGraphicsDriver returns. It refuses hardware vertex processing on software
 * rasterisers, then hands the backend to the device and wires the window's scene, present and
 * destroy hooks to them.
 */
#include "platform/gfx/gfx_system.h"

#include <cstdio>

#include "platform/gfx/gfx_gl.h"

namespace {
// Written by each CreateDevice call that finds a context, whether or not the device then gets
// made; CurrentGraphicsDriver returns a copy.
GraphicsDriverInfo g_driver;
}  // namespace

GraphicsDriverInfo CurrentGraphicsDriver() { return g_driver; }

HRESULT GfxSystem::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) const {
  if (adapter != D3DADAPTER_DEFAULT || !pMode) return D3DERR_INVALIDCALL;
  int w = 0, h = 0;
  plat::GetDesktopSize(w, h);
  pMode->Width = static_cast<UINT>(w);
  pMode->Height = static_cast<UINT>(h);
  pMode->RefreshRate = 60;
  pMode->Format = D3DFMT_X8R8G8B8;
  return S_OK;
}

HRESULT GfxSystem::CreateDevice(UINT adapter, D3DDEVTYPE, plat::HWND focusWindow, DWORD behaviourFlags,
                                D3DPRESENT_PARAMETERS* pParams, GfxDevice** ppDevice) {
  if (adapter != D3DADAPTER_DEFAULT || !pParams || !ppDevice) return D3DERR_INVALIDCALL;
  *ppDevice = nullptr;
  if (!plat::HasGraphicsContext(focusWindow)) return D3DERR_NOTAVAILABLE;
  const GlInfo info = QueryGlInfo();
  // This is stored before the vertex-processing check and the backend start, so a refused or
  // failed device still leaves its driver visible.
  g_driver = {info.renderer, info.version};
  if ((behaviourFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && info.software) return D3DERR_NOTAVAILABLE;
  std::string error;
  std::unique_ptr<GlBackend> backend = CreateGlBackend(error);
  if (!backend) {
    std::fprintf(stderr, "glimmerloom: %s\n", error.c_str());
    return D3DERR_NOTAVAILABLE;
  }
  // The device owns the backend after the move; this pointer serves the scene callback, which the
  // destroy hook clears.
  GlBackend* gl = backend.get();
  auto* device = new GfxDevice();
  device->AttachBackend(std::move(backend));
  // The window shows the back buffer below its menu bar, then its own interface.
  plat::SetSceneSource([gl](int w, int h, const plat::SceneRect& r) { gl->ShowBackBuffer(w, h, r.x, r.y, r.width, r.height); });
  device->SetPresentHook([] { plat::PresentWindow(); });
  device->SetDestroyHook([] { plat::SetSceneSource(nullptr); });
  *ppDevice = device;
  return S_OK;
}

unsigned GfxSystem::Release() {
  // Deletes the object itself, so the caller's pointer is dead afterwards; the count returned is
  // always zero.
  delete this;
  return 0;
}

GfxSystem* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new GfxSystem();
}
