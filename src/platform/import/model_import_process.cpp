// The editor's side of the isolated X import: start the importer on a file,
// read its answer with a deadline and a size cap, and turn every way it can
// fail into a code.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/import/model_import.h"

extern char** environ;

namespace plat {
namespace {

std::string g_importerOverride;
unsigned g_memoryMiB = 0;     // 0: IMPORT_MEMORY_MIB
unsigned g_milliseconds = 0;  // 0: IMPORT_SECONDS
bool g_checks = true;

#ifndef GLIMMERLOOM_IMPORTER_BUILD_PATH
#define GLIMMERLOOM_IMPORTER_BUILD_PATH ""
#endif
// Where an installation keeps the importer, from the folder of the installed
// editor (a helper program, not a command of its own in bin/).
#ifndef GLIMMERLOOM_IMPORTER_FROM_PROGRAM
#define GLIMMERLOOM_IMPORTER_FROM_PROGRAM "../libexec/glimmerloom/glimmerloom_import"
#endif
constexpr const char* IMPORTER_NAME = "glimmerloom_import";
// The child's answer goes to this descriptor; its standard streams go nowhere.
constexpr int ANSWER_FD = 3;

bool IsExecutable(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

long long NowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits for the child until the deadline, then kills it. Returns its status,
// and whether it had to be killed.
int Reap(pid_t pid, long long deadline, bool& killed) {
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return 0;
    if (NowMs() >= deadline) break;
    ::usleep(1000);
  }
  killed = true;
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::string ModelImporterPath() {
  if (!g_importerOverride.empty()) return g_importerOverride;
  // Beside the running program first: the editor, the tests and the fuzzers
  // are each built next to an importer of the same build. Then where an
  // installation puts it, from the installed editor's folder, so a moved
  // prefix works too.
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    const std::string beside = dir + IMPORTER_NAME;
    if (IsExecutable(beside)) return beside;
    const std::string installed = dir + GLIMMERLOOM_IMPORTER_FROM_PROGRAM;
    if (IsExecutable(installed)) return installed;
  }
  return GLIMMERLOOM_IMPORTER_BUILD_PATH;
}

void SetModelImporterPathForTesting(const std::string& path) { g_importerOverride = path; }

void SetModelImportChecksForTesting(bool on) { g_checks = on; }

void SetModelImportLimitsForTesting(unsigned memoryMiB, unsigned milliseconds) {
  g_memoryMiB = memoryMiB;
  g_milliseconds = milliseconds;
}

std::int32_t ImportXFileIsolated(const std::string& path, ImportedMesh& mesh) {
  mesh = ImportedMesh();
  const std::string importer = ModelImporterPath();
  if (!IsExecutable(importer)) return E_IMPORT_NOSTART;

  const unsigned memoryMiB = g_memoryMiB ? g_memoryMiB : IMPORT_MEMORY_MIB;
  const unsigned milliseconds = g_milliseconds ? g_milliseconds : IMPORT_SECONDS * 1000;
  const std::string memoryArg = std::to_string(memoryMiB);
  const std::string secondsArg = std::to_string((milliseconds + 999) / 1000);

  // The pipe's ends sit above the standard descriptors and the answer slot,
  // so that moving the write end onto the slot is a real copy.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return E_IMPORT_NOSTART;
  const int readEnd = ::fcntl(fds[0], F_DUPFD_CLOEXEC, 10);
  const int writeEnd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
  ::close(fds[0]);
  ::close(fds[1]);
  if (readEnd < 0 || writeEnd < 0) {
    if (readEnd >= 0) ::close(readEnd);
    if (writeEnd >= 0) ::close(writeEnd);
    return E_IMPORT_NOSTART;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
#ifndef GLIMMERLOOM_SANITIZED
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#endif  // sanitized builds let the importer's reports through
  posix_spawn_file_actions_adddup2(&actions, writeEnd, ANSWER_FD);
  // Nothing else of the editor's (window system, GL driver) reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, ANSWER_FD + 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXCPU);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Argument vector only: no shell ever sees the file name.
  std::vector<char*> argv = {const_cast<char*>(importer.c_str()), const_cast<char*>("--memory-mib"),
                             const_cast<char*>(memoryArg.c_str()), const_cast<char*>("--seconds"),
                             const_cast<char*>(secondsArg.c_str())};
  if (!g_checks) argv.push_back(const_cast<char*>("--no-checks"));
  argv.insert(argv.end(), {const_cast<char*>("--"), const_cast<char*>(path.c_str()), nullptr});
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, importer.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(writeEnd);
  if (spawned != 0) {
    ::close(readEnd);
    return E_IMPORT_NOSTART;
  }

  const long long deadline = NowMs() + milliseconds;
  std::vector<std::uint8_t> answer;
  bool tooLong = false, timedOut = false;
  std::uint8_t chunk[65536];
  for (;;) {
    const long long left = deadline - NowMs();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{readEnd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    const ssize_t got = ::read(readEnd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (answer.size() + static_cast<std::size_t>(got) > IMPORT_ANSWER_MAX_BYTES) {
      tooLong = true;
      break;
    }
    answer.insert(answer.end(), chunk, chunk + got);
  }
  ::close(readEnd);

  bool killed = false;
  const int status = Reap(pid, (timedOut || tooLong) ? 0 : deadline, killed);
  if (timedOut) return E_IMPORT_TIMEOUT;
  if (tooLong) return E_IMPORT_BADANSWER;
  if (killed) return E_IMPORT_TIMEOUT;
  if (WIFSIGNALED(status)) {
    // The CPU limit ends the child with SIGXCPU (or SIGKILL past the hard limit).
    const int sig = WTERMSIG(status);
    return sig == SIGXCPU ? E_IMPORT_TIMEOUT : E_IMPORT_CRASHED;
  }
  const std::int32_t result = DecodeImportAnswer(answer.data(), answer.size(), mesh);
  // An answer is only trusted from a child that also ended normally.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    mesh = ImportedMesh();
    return result != 0 && result != E_IMPORT_BADANSWER ? result : E_IMPORT_CRASHED;
  }
  return result;
}

}  // namespace plat
