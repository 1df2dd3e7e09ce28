// The one graphics device of the process, its default states, and the order
// in which every module starts and stops.
#pragma once

#include "platform/gfx.h"
#include "platform/os.h"

HRESULT Init(plat::HWND hWnd, BOOL bWindow);
// The render, sampler and texture-stage states every module starts from.
void SetDefaultRenderStates(LPDIRECT3DDEVICE9 pDevice);
void Uninit();
// Every module, started and stopped in their fixed order (the device must exist).
void InitModules(plat::HWND hWnd);
void UninitModules();
LPDIRECT3DDEVICE9 GetDevice();
// Tests put a recording device of their own in place of the shell's.
void SetDeviceForTesting(LPDIRECT3DDEVICE9 pDevice);
