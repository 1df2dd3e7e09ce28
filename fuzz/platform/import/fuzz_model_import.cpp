// Model import through the isolated path, as the editor runs it: each input
// is written to a file and handed to the importer process. Whatever the
// importer does with it (crash, abort, run out of memory or time), the
// result must be a load failure with a code, or a mesh that passed the
// editor's checks.
//
// At start it proves the isolation once: files known to crash or abort the
// third-party importer, given to it with the checks before import turned
// off, come back as load failures (E_IMPORT_CRASHED), not taking this
// process down; with the checks on they are refused before the parser runs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/import/model_import.h"

namespace {
std::string g_path;

void WriteInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

bool KnownFailure(std::int32_t r) {
  return r == plat::E_IMPORT_CRASHED || r == plat::E_IMPORT_TIMEOUT || r == plat::E_IMPORT_BADANSWER ||
         r == plat::E_IMPORT_OUTOFMEMORY || r == plat::E_IMPORT_INVALIDDATA || r == plat::E_IMPORT_READFAIL;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  g_path = std::string(tmp ? tmp : "/tmp") + "/glimmerloom-fuzz-import-" + std::to_string(::getpid()) + ".x";
  plat::SetModelImportLimitsForTesting(512, 3000);

  static const char* const CRASHERS[] = {
      "xof 0303txt 0032\nMesh{3;nan;inf;inf,9;0;0;0;0;0;1;3;0,1,2;MeshMaterialList{1;1;0;}}",
      "xof 0303txt 0032\nMesh{3;0;0;0;0;0;0,.0;1;0;2;0,1;2,}",
  };
  for (const char* crasher : CRASHERS) {
    WriteInput(reinterpret_cast<const std::uint8_t*>(crasher), std::strlen(crasher));
    plat::SetModelImportChecksForTesting(false);
    plat::ImportedMesh mesh;
    const std::int32_t unchecked = plat::ImportXFileIsolated(g_path, mesh);
    plat::SetModelImportChecksForTesting(true);
    const std::int32_t checked = plat::ImportXFileIsolated(g_path, mesh);
    std::fprintf(stderr, "fuzz_model_import: reproducer without checks -> 0x%08x%s, with checks -> 0x%08x\n",
                 static_cast<unsigned>(unchecked), unchecked == plat::E_IMPORT_CRASHED ? " (importer crashed)" : "",
                 static_cast<unsigned>(checked));
    if (unchecked == 0 || checked != plat::E_IMPORT_INVALIDDATA) std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteInput(data, size);
  plat::ImportedMesh mesh;
  const std::int32_t result = plat::ImportXFileIsolated(g_path, mesh);
  if (result == 0 ? mesh.indices.empty() : !KnownFailure(result)) {
    std::fprintf(stderr, "unexpected import result 0x%08x\n", static_cast<unsigned>(result));
    std::abort();
  }
  return 0;
}
