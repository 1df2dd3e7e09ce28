// The shell's start and stop: the device, then every module in its fixed
// order; at the end the modules in their fixed order, then the device.
#pragma once

#include "platform/os/os.h"

// Creates the device, sets its default states and starts every module; E_FAIL
// (with no module started) when no device could be made.
HRESULT Init(plat::HWND hWnd, BOOL bWindow);
// Stops every module, then releases the device.
void Uninit();
// Every module, started and stopped in their fixed order (the device must exist).
void InitModules(plat::HWND hWnd);
void UninitModules();
