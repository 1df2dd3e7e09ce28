// A text console for tracing. Here the console is the standard output of the
// process: AllocConsole attaches to it, FreeConsole detaches, and a handle
// taken while attached writes there until the next detach.
#pragma once

#include "platform/math/d3d_types.h"

namespace plat {

using HANDLE = void*;
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);

// FALSE when the process is attached already.
BOOL AllocConsole();
// FALSE when it was not attached.
BOOL FreeConsole();
// The output handle of the attached console; null when detached.
HANDLE GetStdHandle(DWORD which);
// Writes `count` bytes; FALSE on a null or stale handle or a failed write.
BOOL WriteConsoleA(HANDLE console, const void* buffer, DWORD count, DWORD* pWritten, void* reserved);

}  // namespace plat
