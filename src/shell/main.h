// The editor's entry, window procedure and fixed-step main loop.
#pragma once

#include "platform/os/os.h"

// Runs the editor with parsed options; returns the process exit code.
int WinMain(const plat::Options& options);
plat::LRESULT WndProc(plat::HWND hWnd, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
void Update();
void Draw();

// Runs the whole program from the command line.
int RunApplication(int argc, const char* const* argv);
