// The editor's entry, window procedure and fixed-step main loop.
#pragma once

#include "platform/os.h"

// Runs the editor with parsed options; returns the process exit code.
int WinMain(const plat::Options& options);
plat::LRESULT WndProc(plat::HWND hWnd, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
void Update();
void Draw();
int GetFPS();

// Counts of the main loop since start, for state dumps.
struct LoopCounts {
  unsigned long long steps = 0;   // Update + Draw pairs run
  unsigned long long passes = 0;  // passes through the loop
};
const LoopCounts& GetLoopCounts();

// Runs the whole program from the command line.
int RunApplication(int argc, const char* const* argv);
