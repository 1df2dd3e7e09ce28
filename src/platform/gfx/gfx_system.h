// Entry to the graphics device: the adapter's display mode and device
// creation on the main window's context.
#pragma once

#include <string>

#include "platform/gfx/gfx.h"
#include "platform/os/os.h"

struct D3DDISPLAYMODE {
  UINT Width = 0, Height = 0, RefreshRate = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
};

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth = 0, BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  UINT BackBufferCount = 0;
  UINT MultiSampleType = 0;
  DWORD MultiSampleQuality = 0;
  UINT SwapEffect = 0;
  plat::HWND hDeviceWindow = nullptr;
  BOOL Windowed = FALSE;
  BOOL EnableAutoDepthStencil = FALSE;
  D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  DWORD Flags = 0;
  UINT FullScreen_RefreshRateInHz = 0;
  UINT PresentationInterval = 0;
};
constexpr UINT D3DSWAPEFFECT_DISCARD = 1;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DADAPTER_DEFAULT = 0;
constexpr UINT D3D_SDK_VERSION = 32;

class GfxSystem {
 public:
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) const;
  // Hardware vertex processing needs a hardware renderer; software vertex
  // processing and the reference device take any renderer the context has.
  // Fails when the window has no OpenGL 3.3 context or the backend cannot start.
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, plat::HWND focusWindow, DWORD behaviourFlags,
                       D3DPRESENT_PARAMETERS* pParams, GfxDevice** ppDevice);
  unsigned Release();
};

// Null when the window system has no video.
GfxSystem* Direct3DCreate9(UINT sdkVersion);

// The OpenGL renderer and version the last device was created on, as the
// driver names them ("llvmpipe (LLVM 15.0.6, 256 bits)", "3.3 (Core Profile)
// Mesa 22.3.6"); empty before any device.
struct GraphicsDriverInfo {
  std::string renderer, version;
};
GraphicsDriverInfo CurrentGraphicsDriver();

using IDirect3D9 = GfxSystem;
using LPDIRECT3D9 = GfxSystem*;
