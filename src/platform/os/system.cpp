#include "platform/os/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>

namespace plat {
namespace {
std::optional<LocalTime> g_fixedTime;
}

std::string GetCurrentDirectory() {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

bool SetCurrentDirectory(const std::string& path) {
  if (path.empty()) return false;
  return ::chdir(path.c_str()) == 0;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  const std::string cwd = GetCurrentDirectory();
  if (cwd.empty()) return path;
  return (std::filesystem::path(cwd) / path).string();
}

std::FILE* OpenFileForReading(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  // Opened without waiting, so a named pipe cannot hold the editor, and only
  // then looked at: what is checked is what gets read.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) ::close(fd);
  return f;
}

LocalTime GetLocalTime() {
  if (g_fixedTime) return *g_fixedTime;
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  LocalTime t;
  if (::localtime_r(&now, &parts) == nullptr) return t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  return t;
}

void SetLocalTimeForTesting(const LocalTime* fixed) {
  if (fixed) g_fixedTime = *fixed;
  else g_fixedTime.reset();
}

}  // namespace plat
