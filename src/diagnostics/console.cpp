/*
 * Opens a console for the process, keeps its output handle in one static that every call shares,
 * and writes printf-formatted text to it; Printf needs Create first.
 */
#include "diagnostics/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

plat::HANDLE CConsole::s_hConsole = nullptr;

void CConsole::Create() {
  if (plat::AllocConsole()) s_hConsole = plat::GetStdHandle(plat::STD_OUTPUT_HANDLE);
}

void CConsole::Release() { plat::FreeConsole(); }

bool CConsole::Printf(const char* format, ...) {
  char buf[CONSOLE_TEXT_MAX + 1];
  DWORD word = 0;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) return false;
  // The length comes from strlen rather than n, so a text that was cut writes only the characters
  // kept.
  return plat::WriteConsoleA(s_hConsole, buf, static_cast<DWORD>(std::strlen(buf)), &word, nullptr) != FALSE;
}
