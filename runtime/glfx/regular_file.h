// Reading the files the library is named, refusing anything but a regular
// file: a FIFO or a device put where an effect or a texture was would make a
// read wait for ever or never end. Failures give the system's reason.
// Header-only, so the renderer library has its own copy and needs nothing of
// the core but its C API.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <filesystem>
#endif

namespace glfx {

// `path` opened for binary reading when it is a regular file; null otherwise,
// with `why` saying why ("No such file or directory", "not a regular file").
inline std::FILE* OpenRegularFile(const char* path, std::string& why) {
#if defined(__unix__) || defined(__APPLE__)
  // Without waiting: opening a FIFO for reading would wait for a writer.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    why = std::strerror(errno);
    ::close(fd);
  }
  return file;
#else
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = ec ? ec.message() : "not a regular file";
    return nullptr;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (!file) why = std::strerror(errno);
  return file;
#endif
}

// The whole of the regular file at `path`, of at most `maxBytes` (one more
// byte is read, so a caller can tell a file that is too large); false with
// the system's reason.
inline bool ReadRegularFile(const char* path, std::size_t maxBytes, std::vector<unsigned char>& bytes,
                            std::string& why) {
  std::FILE* file = OpenRegularFile(path, why);
  if (!file) return false;
  bytes.clear();
  unsigned char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > maxBytes) break;
  }
  const bool failed = std::ferror(file) != 0;
  const int err = errno;
  std::fclose(file);
  if (failed) why = std::strerror(err);
  return !failed;
}

}  // namespace glfx
