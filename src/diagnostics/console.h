// A text console for tracing: opened, written with formatted texts, closed.
// Nothing in the running editor uses it.
#pragma once

#include "platform/os/console.h"

// Longest text one Printf writes; longer texts are cut.
constexpr int CONSOLE_TEXT_MAX = 255;

class CConsole {
 public:
  CConsole() {}
  ~CConsole() {}

  // Attaches the process to its console and keeps the output handle.
  static void Create();
  // Detaches; the kept handle goes stale.
  static void Release();
  // Formats a text (printf rules, at most CONSOLE_TEXT_MAX characters) and
  // writes it as is; true when the write succeeded.
  static bool Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

 private:
  static plat::HANDLE s_hConsole;
};
