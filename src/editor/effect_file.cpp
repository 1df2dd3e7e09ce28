#include "editor/effect_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string Reason(int err) { return std::strerror(err); }

// Writes all of `text` to `fd`; false with errno set.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadEffectFile(const std::string& path, EFFECT& effect, std::string& error) {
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
  if (static_cast<unsigned long long>(st.st_size) > EFFECT_FILE_MAX_BYTES) {
    ::close(fd);
    error = path + ": larger than " + std::to_string(EFFECT_FILE_MAX_BYTES >> 20) + " MiB";
    return false;
  }
  std::string text;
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
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > EFFECT_FILE_MAX_BYTES) {
      ::close(fd);
      error = path + ": larger than " + std::to_string(EFFECT_FILE_MAX_BYTES >> 20) + " MiB";
      return false;
    }
  }
  ::close(fd);
  std::string why;
  if (!DecodeEffect(text, effect, why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

bool WriteEffectFile(const std::string& path, const EFFECT& effect, std::string& error) {
  std::string text, why;
  if (!EncodeEffect(effect, text, why)) {
    error = path + ": " + why;
    return false;
  }
  // A temporary file beside the target, so the rename stays on one file system.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": " + Reason(errno);
    return false;
  }
  // mkstemp makes the file readable by its owner only; an effect is a
  // document like any other, made with the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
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
    error = path + ": " + Reason(err);
    return false;
  }
  return true;
}
