// The one graphics device of the process: its creation for the main window
// (with the fallbacks when vertex processing cannot be done in hardware), the
// render, sampler and texture-stage states every module starts from, and
// access to it for every module. The order in which the modules start and
// stop around it is the shell's (shell/modules.h).
#pragma once

#include "platform/gfx/gfx.h"
#include "platform/os/os.h"

// Creates the device for the window and sets the default states; E_FAIL when
// no device could be made (the device object stays for UninitDevice).
HRESULT InitDevice(plat::HWND hWnd, BOOL bWindow);
void UninitDevice();
// The render, sampler and texture-stage states every module starts from.
void SetDefaultRenderStates(LPDIRECT3DDEVICE9 pDevice);
LPDIRECT3DDEVICE9 GetDevice();
// The colour every frame's back buffer is cleared to (grey at start).
D3DXCOLOR GetClearColor();
void SetClearColor(const D3DXCOLOR& color);
// Tests put a recording device of their own in place of the shell's.
void SetDeviceForTesting(LPDIRECT3DDEVICE9 pDevice);
