#include "platform/os/system.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#ifndef GLIMMERLOOM_DATA_FROM_PROGRAM
#define GLIMMERLOOM_DATA_FROM_PROGRAM "../share/glimmerloom/data"
#endif

namespace plat {
namespace {
std::optional<LocalTime> g_fixedTime;
std::string g_programFolderOverride;

constexpr const char* WORKING_DATA = "data";

// What follows "data/" in a relative path; nothing for any other path.
std::optional<std::string_view> UnderData(std::string_view path) {
  constexpr std::string_view prefix = "data/";
  if (path.substr(0, prefix.size()) != prefix) return std::nullopt;
  return path.substr(prefix.size());
}

// The installed assets, found from the executable's folder; empty when there
// are none (a program of the build tree).
std::string InstalledDataFolder() {
  const std::string program = ProgramFolder();
  if (program.empty()) return {};
  std::error_code ec;
  const std::filesystem::path installed = std::filesystem::path(program) / GLIMMERLOOM_DATA_FROM_PROGRAM;
  return std::filesystem::is_directory(installed, ec) ? installed.lexically_normal().string() : std::string();
}

// Whether new files may be made in a folder: its owner's write bit counts,
// even for root, as for the files the editor writes.
bool MayWriteFolder(const char* folder) {
  struct stat st {};
  return ::stat(folder, &st) == 0 && (st.st_mode & S_IWUSR) != 0 && ::access(folder, W_OK | X_OK) == 0;
}

std::string Reason(int err) { return std::strerror(err); }

std::string MiB(std::size_t bytes) {
  return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

WriteOutcome Failed(std::string& error, const std::string& path, int err) {
  error = path + ": " + Reason(err != 0 ? err : EIO);
  return WriteOutcome::Failed;
}

WriteOutcome ReadOnly(std::string& error, const std::string& path) {
  error = path + ": the file is read-only";
  return WriteOutcome::ReadOnly;
}

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write of `path` lands in: symbolic links followed, a relative
// target read against its link's folder. A path that does not exist (or a
// link to nothing) is a new file there. False with `err` set otherwise.
bool FinalTarget(const std::string& path, std::string& target, int& err) {
  constexpr int MAX_LINKS = 40;  // as the kernel counts them
  std::string p = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        err = errno;
        return false;
      }
      target = p;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = p;
      return true;
    }
    if (links == MAX_LINKS) {
      err = ELOOP;
      return false;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
      err = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<std::size_t>(n));
    p = link.front() == '/' ? link : FolderOf(p) + "/" + link;
  }
}

// The process's umask, read without changing it where the system tells it
// (other threads may be creating files meanwhile).
mode_t CurrentUmask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A new file with a short name in `folder`, so the name limit is the
// target's own; -1 with errno set.
int MakeTemporary(const std::string& folder, std::string& name) {
  name = folder + "/.glimmerloom-XXXXXX";
  return ::mkostemp(name.data(), O_CLOEXEC);
}

// Writes all of `bytes` from the start of `fd` (a new file, or one written
// in place); false with errno set.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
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

// The folder's entry for a renamed file reaches the disk too (best effort).
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes `bytes` to a new temporary file in `folder` and syncs it; its name
// in `name`. False with errno set (and nothing left behind).
bool WriteTemporary(const std::string& folder, const std::string& bytes, std::string& name) {
  const int fd = MakeTemporary(folder, name);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(name.c_str());
    errno = err;
  }
  return ok;
}

// Where a write of `path` lands and whether it may: `target` is the final
// file, `exists` whether it is there (then `st` describes it). Written when
// the write may go on, else the outcome with `error`.
WriteOutcome LookAtTarget(const std::string& path, std::string& target, struct stat& st, bool& exists,
                          std::string& error) {
  int err = 0;
  if (!FinalTarget(path, target, err)) return Failed(error, path, err);
  exists = ::stat(target.c_str(), &st) == 0;
  if (!exists) return errno == ENOENT ? WriteOutcome::Written : Failed(error, path, errno);
  if (!S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
    return WriteOutcome::Failed;
  }
  // As a file manager shows it: no write bit for the owner is read-only for everyone.
  if ((st.st_mode & S_IWUSR) == 0) return ReadOnly(error, path);
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY) return ReadOnly(error, path);
    return Failed(error, path, errno);
  }
  return WriteOutcome::Written;
}

WriteOutcome WriteInPlace(const std::string& path, const std::string& target, const struct stat& st,
                          const std::string& text, std::string& error);

// Gives the new file `fd` what `old` is (null: a new file's 0666 less the
// umask): owner and group as far as allowed, then the permission bits. InPlace
// when the owner or group could not be given; Failed with errno set.
Adoption GiveFacts(int fd, const struct stat* old) {
  if (old) {
    // Someone else's file keeps its owner only through root, a group only one
    // this process belongs to.
    struct stat made {};
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    if (::fstat(fd, &made) != 0) return Adoption::Failed;
    if (made.st_uid != old->st_uid || made.st_gid != old->st_gid) return Adoption::InPlace;
  }
  const mode_t mode = old ? (old->st_mode & 07777) : (0666 & ~CurrentUmask());
  return ::fchmod(fd, mode) == 0 ? Adoption::Renamed : Adoption::Failed;
}

// The usual way: a temporary file beside the target, renamed over it. `old`
// is the file there now (null: none), whose mode, owner and group the new one
// takes; when the owner or group cannot be given, the file is written in place.
WriteOutcome WriteBeside(const std::string& path, const std::string& target, const struct stat* old,
                         const std::string& text, std::string& error) {
  const std::string folder = FolderOf(target);
  std::string temp;
  const int fd = MakeTemporary(folder, temp);
  if (fd < 0) return Failed(error, path, errno);
  errno = 0;
  const Adoption given = GiveFacts(fd, old);
  if (given == Adoption::InPlace) {
    ::close(fd);
    ::unlink(temp.c_str());
    return WriteInPlace(path, target, *old, text, error);
  }
  bool ok = given == Adoption::Renamed && WriteAll(fd, text) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Failed(error, path, err);
  }
  SyncFolder(folder);
  return WriteOutcome::Written;
}

// The file stays the same file (its links, owner and group untouched): its old
// bytes are copied beside it and synced before it is touched, the room for the
// new bytes is reserved, then they are written over the old ones. A failure
// puts the old bytes back over the blocks they had; the copy goes afterwards,
// and stays (named in `error`) only if even that failed.
WriteOutcome WriteInPlace(const std::string& path, const std::string& target, const struct stat& st,
                          const std::string& text, std::string& error) {
  const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Failed(error, path, errno);
  // Still the file that was looked at (not one put there since).
  struct stat now {};
  const bool same = ::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
  if (!same) {
    ::close(fd);
    return Failed(error, path, EAGAIN);
  }
  std::string old;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(old.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return Failed(error, path, err);
    }
    if (n == 0) break;
    old.append(buffer, static_cast<std::size_t>(n));
  }
  const std::string folder = FolderOf(target);
  std::string copy;
  if (!WriteTemporary(folder, old, copy)) {
    const int err = errno;
    ::close(fd);
    return Failed(error, path, err);
  }
  auto giveUp = [&](int err) {
    ::close(fd);
    ::unlink(copy.c_str());
    return Failed(error, path, err);
  };
  if (text.size() > old.size()) {
    // Reserved where the file system can; elsewhere the disk proves it has the
    // room by taking the new bytes in a file of their own first.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size())) != 0) {
      if (errno != EOPNOTSUPP && errno != ENOSYS) return giveUp(errno);
      std::string probe;
      if (!WriteTemporary(folder, text, probe)) return giveUp(errno);
      ::unlink(probe.c_str());
    }
  }
  errno = 0;
  if (WriteAll(fd, text) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0) {
    ::close(fd);  // the bytes are on the disk already
    ::unlink(copy.c_str());
    return WriteOutcome::Written;
  }
  const int err = errno != 0 ? errno : EIO;
  const bool restored = WriteAll(fd, old) && ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (!restored) {
    error = path + ": " + Reason(err) + " (its previous content is in " + copy + ")";
    return WriteOutcome::Failed;
  }
  ::unlink(copy.c_str());
  return Failed(error, path, err);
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
  return WriteFileKeeping(path, text, error) == WriteOutcome::Written;
}

WriteOutcome WriteFileKeeping(const std::string& path, const std::string& text, std::string& error) {
  std::string target;
  struct stat st {};
  bool exists = false;
  const WriteOutcome looked = LookAtTarget(path, target, st, exists, error);
  if (looked != WriteOutcome::Written) return looked;
  if (exists && st.st_nlink > 1) return WriteInPlace(path, target, st, text, error);
  return WriteBeside(path, target, exists ? &st : nullptr, text, error);
}

bool FinalTarget(const std::string& path, std::string& target, std::string& error) {
  int err = 0;
  if (FinalTarget(path, target, err)) return true;
  Failed(error, path, err);
  return false;
}

Adoption AdoptFile(const std::string& made, const std::string& target, std::string& error) {
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    Failed(error, target, errno);
    return Adoption::Failed;
  }
  // A file of several names stays the same file only when written in place.
  if (exists && st.st_nlink > 1) return Adoption::InPlace;
  const int fd = ::open(made.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    Failed(error, target, errno);
    return Adoption::Failed;
  }
  errno = 0;
  const Adoption given = GiveFacts(fd, exists ? &st : nullptr);
  if (given == Adoption::Failed) Failed(error, target, errno);
  ::close(fd);
  return given;
}

WriteOutcome WriteFileInPlace(const std::string& path, const std::string& text, std::string& error) {
  std::string target;
  struct stat st {};
  bool exists = false;
  const WriteOutcome looked = LookAtTarget(path, target, st, exists, error);
  if (looked != WriteOutcome::Written) return looked;
  if (!exists) return Failed(error, path, ENOENT);
  return WriteInPlace(path, target, st, text, error);
}

unsigned NewFolderMode() { return 0777u & ~static_cast<unsigned>(CurrentUmask()); }

WriteOutcome CheckWriteFile(const std::string& path, std::string& error) {
  std::string target;
  struct stat st {};
  bool exists = false;
  const WriteOutcome looked = LookAtTarget(path, target, st, exists, error);
  if (looked != WriteOutcome::Written) return looked;
  // Every way of writing needs a file of its own beside the target.
  std::string probe;
  const int fd = MakeTemporary(FolderOf(target), probe);
  if (fd < 0) return Failed(error, path, errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return WriteOutcome::Written;
}

std::string UserSettingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/glimmerloom";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/glimmerloom";
  return {};
}

std::string UserStateFolder() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/glimmerloom";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/glimmerloom";
  return {};
}

std::string ProgramFolder() {
  if (!g_programFolderOverride.empty()) return g_programFolderOverride;
  static const std::string folder = [] {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
  }();
  return folder;
}

void SetProgramFolderForTesting(const std::string& folder) { g_programFolderOverride = folder; }

std::string DataFolder() {
  std::error_code ec;
  if (std::filesystem::is_directory(WORKING_DATA, ec)) return WORKING_DATA;
  if (const std::string installed = InstalledDataFolder(); !installed.empty()) return installed;
  return WORKING_DATA;
}

std::string DataFilePath(const std::string& path) {
  const std::optional<std::string_view> rest = UnderData(path);
  if (!rest) return path;
  const std::string folder = DataFolder();
  return folder == WORKING_DATA ? path : folder + "/" + std::string(*rest);
}

std::string DataOutputPath(const std::string& path) {
  const std::optional<std::string_view> rest = UnderData(path);
  if (!rest) return path;
  std::error_code ec;
  if (std::filesystem::is_directory(WORKING_DATA, ec)) {
    if (MayWriteFolder(WORKING_DATA)) return path;
  } else if (InstalledDataFolder().empty()) {
    return path;
  }
  const std::string state = UserStateFolder();
  if (state.empty()) return path;
  const std::filesystem::path target = std::filesystem::path(state) / std::string(*rest);
  std::filesystem::create_directories(target.parent_path(), ec);
  if (!std::filesystem::is_directory(target.parent_path(), ec)) return path;
  return target.string();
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
