#include "platform/os/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace plat {

namespace {
bool g_attached = false;
std::uintptr_t g_session = 0;  // counts attachments; a handle is the session it was taken in
}  // namespace

BOOL AllocConsole() {
  if (g_attached) return FALSE;
  g_attached = true;
  ++g_session;
  return TRUE;
}

BOOL FreeConsole() {
  if (!g_attached) return FALSE;
  g_attached = false;
  return TRUE;
}

HANDLE GetStdHandle(DWORD which) {
  if (which != STD_OUTPUT_HANDLE || !g_attached) return nullptr;
  return reinterpret_cast<HANDLE>(g_session);
}

BOOL WriteConsoleA(HANDLE console, const void* buffer, DWORD count, DWORD* pWritten, void*) {
  if (pWritten) *pWritten = 0;
  if (!g_attached || console == nullptr || reinterpret_cast<std::uintptr_t>(console) != g_session) return FALSE;
  if (count > 0 && !buffer) return FALSE;
  std::fflush(stdout);  // keep the order with text printed through the C library
  const char* p = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < count) {
    const ssize_t n = ::write(STDOUT_FILENO, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<DWORD>(n);
  }
  if (pWritten) *pWritten = done;
  return done == count ? TRUE : FALSE;
}

}  // namespace plat
