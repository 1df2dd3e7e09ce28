#include "platform/os/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

namespace plat {
namespace {
std::optional<LocalTime> g_fixedTime;

std::string Reason(int err) { return std::strerror(err); }

// Writes all of `text` to `fd`; false with errno set.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string MiB(std::size_t bytes) {
  return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}
}  // namespace

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error) {
  // Opened without blocking, so a FIFO cannot hang the editor; then it must be a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + Reason(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + ": not a regular file";
    return false;
  }
  const std::string tooLarge = path + ": larger than " + MiB(maxBytes);
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    error = tooLarge;
    return false;
  }
  std::string read;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": " + Reason(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    read.append(buffer, static_cast<std::size_t>(n));
    if (read.size() > maxBytes) {  // it grew while being read
      ::close(fd);
      error = tooLarge;
      return false;
    }
  }
  ::close(fd);
  text = std::move(read);
  return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& text, std::string& error) {
  // A temporary file beside the target, so the rename stays on one file system.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": " + Reason(errno);
    return false;
  }
  // mkstemp makes the file readable by its owner only; a document gets the
  // usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  errno = 0;
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok && err == 0) err = errno;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = path + ": " + Reason(err != 0 ? err : EIO);
    return false;
  }
  return true;
}

std::string UserSettingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/glimmerloom";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/glimmerloom";
  return {};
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
