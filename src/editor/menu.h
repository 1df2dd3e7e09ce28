// The main window's menu commands (WM_COMMAND from menu 101).
#pragma once

#include "platform/os/os.h"

void OnMenuCommand(plat::HWND hWnd, plat::WPARAM wParam);
