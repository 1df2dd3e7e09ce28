// glimmerloom_import: reads one X file with the third-party importer and
// writes the answer to descriptor 3. Started by the editor for every model
// load, under limits it applies to itself before touching the file:
//   glimmerloom_import [--memory-mib N] [--seconds S] [--no-checks] [--] FILE
// --no-checks skips the checks before import (for tests of the isolation).
// A malformed file may crash or abort this process; the editor sees that as
// a load failure.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <sys/stat.h>

#include "platform/import/importer/x_importer.h"
#include "platform/import/model_import.h"

namespace {

constexpr int ANSWER_FD = 3;

bool WriteAll(const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(ANSWER_FD, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

int Answer(std::int32_t code) { return WriteAll(plat::EncodeImportFailure(code)) ? 0 : 1; }

void Limit(int resource, rlim_t value) {
  rlimit r{value, value};
  ::setrlimit(resource, &r);
}

bool g_checks = true;
// Set when an allocation failed, even if the importer caught the exception
// and only reported a failed read.
bool g_outOfMemory = false;

void OnOutOfMemory() {
  g_outOfMemory = true;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

int Import(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0) return Answer(errno == ENOENT ? plat::E_IMPORT_NOTFOUND : plat::E_IMPORT_READFAIL);
  if (!S_ISREG(st.st_mode)) return Answer(plat::E_IMPORT_READFAIL);
  std::ifstream in(path, std::ios::binary);
  if (!in) return Answer(plat::E_IMPORT_READFAIL);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Answer(plat::E_IMPORT_READFAIL);

  if (g_checks && plat::CheckXFileBounds(bytes.data(), bytes.size()) != 0) return Answer(plat::E_IMPORT_INVALIDDATA);
  plat::ImportedMesh mesh;
  std::int32_t result = plat::E_IMPORT_INVALIDDATA;
  std::set_new_handler(OnOutOfMemory);
  try {
    result = plat::ImportXWithAssimp(bytes, mesh);
  } catch (const std::bad_alloc&) {
    return Answer(plat::E_IMPORT_OUTOFMEMORY);
  } catch (...) {
    return Answer(plat::E_IMPORT_INVALIDDATA);
  }
  if (result != 0) return Answer(g_outOfMemory ? plat::E_IMPORT_OUTOFMEMORY : result);
  return WriteAll(plat::EncodeImportAnswer(mesh)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long memoryMiB = plat::IMPORT_MEMORY_MIB, seconds = plat::IMPORT_SECONDS;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--memory-mib") == 0 && i + 1 < argc) {
      memoryMiB = std::strtoul(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::strtoul(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--no-checks") == 0) {
      g_checks = false;
    } else if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc) {
      path = argv[++i];
      break;
    } else {
      path = argv[i];
    }
  }
  if (path == nullptr || memoryMiB == 0 || seconds == 0) {
    std::fputs("usage: glimmerloom_import [--memory-mib N] [--seconds S] [--no-checks] [--] FILE\n", stderr);
    return 2;
  }
  // Processor time past the limit ends the process (the editor also stops
  // waiting at the same time). Under AddressSanitizer the address-space limit
  // cannot apply: its shadow memory alone is far larger.
  Limit(RLIMIT_CPU, seconds);
#if !defined(__SANITIZE_ADDRESS__) && !defined(GLIMMERLOOM_NO_ADDRESS_LIMIT)
  Limit(RLIMIT_AS, static_cast<rlim_t>(memoryMiB) << 20);
#endif
  Limit(RLIMIT_CORE, 0);  // a crash here leaves no core file behind
  Limit(RLIMIT_FSIZE, 0);  // and writes no file
  return Import(path);
}
