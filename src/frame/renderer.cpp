/*
 * Creates the process's Direct3D 9 object and its one device. It tries hardware vertex processing
 * first, then software processing, then the reference device, and applies the default states to
 * whichever one was created. Both live in file-scope pointers, which GetDevice hands out.
 * UninitDevice checks each pointer for null and releases the device before the object, so it can
 * also run after a failed InitDevice. The clear colour is separate state, read and written through
 * its accessors.
 */
#include "frame/renderer.h"

#include "platform/gfx/gfx_system.h"

namespace {
LPDIRECT3D9 g_pD3D = nullptr;
LPDIRECT3DDEVICE9 g_pD3DDevice = nullptr;
// The grey every frame is cleared to.
D3DXCOLOR g_clearColor(D3DCOLOR_ARGB(0, 192, 192, 192));
}  // namespace

// Blending uses straight source alpha over inverse source alpha. The alpha test is off, but its
// reference of 128 and its greater-or-equal comparison are preset, so turning the test on alone
// discards texels below half alpha.
void SetDefaultRenderStates(LPDIRECT3DDEVICE9 pDevice) {
  pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  pDevice->SetRenderState(D3DRS_ALPHAREF, 128);
  pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);

  pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // U mirrors at each repeat while V wraps plainly.
  pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);

  // Stage 0 multiplies the texture by the vertex colour, for colour and alpha alike.
  pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

HRESULT InitDevice(plat::HWND hWnd, BOOL bWindow) {
  D3DDISPLAYMODE d3ddm;
  D3DPRESENT_PARAMETERS d3dpp;

  g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (g_pD3D == nullptr) return E_FAIL;
  if (FAILED(g_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &d3ddm))) return E_FAIL;

  d3dpp = D3DPRESENT_PARAMETERS{};
  // The back buffer is fixed at 1280x720 in the desktop's current format, whatever size the window
  // is.
  d3dpp.BackBufferWidth = 1280;
  d3dpp.BackBufferHeight = 720;
  d3dpp.BackBufferFormat = d3ddm.Format;
  d3dpp.BackBufferCount = 1;
  d3dpp.MultiSampleType = 0;
  d3dpp.MultiSampleQuality = 0;
  d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  d3dpp.hDeviceWindow = nullptr;
  d3dpp.Windowed = bWindow;
  d3dpp.EnableAutoDepthStencil = TRUE;
  d3dpp.AutoDepthStencilFormat = D3DFMT_D16;
  d3dpp.Flags = 0;
  d3dpp.FullScreen_RefreshRateInHz = 0;
  d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

  if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &d3dpp, &g_pD3DDevice))) {
    // The warning appears once, on the first failure, before the two slower attempts.
    plat::MessageBox(hWnd, "処理速度を下げます", "注意", plat::MB_OK);
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pD3DDevice))) {
      if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &d3dpp, &g_pD3DDevice))) {
        return E_FAIL;
      }
    }
  }

  SetDefaultRenderStates(g_pD3DDevice);

  return S_OK;
}

void UninitDevice() {
  if (g_pD3DDevice != nullptr) {
    g_pD3DDevice->Release();
    g_pD3DDevice = nullptr;
  }
  if (g_pD3D != nullptr) {
    g_pD3D->Release();
    g_pD3D = nullptr;
  }
}

LPDIRECT3DDEVICE9 GetDevice() { return g_pD3DDevice; }
D3DXCOLOR GetClearColor() { return g_clearColor; }
void SetClearColor(const D3DXCOLOR& color) { g_clearColor = color; }
// UninitDevice later calls Release on whichever device was put here.
void SetDeviceForTesting(LPDIRECT3DDEVICE9 pDevice) { g_pD3DDevice = pDevice; }
