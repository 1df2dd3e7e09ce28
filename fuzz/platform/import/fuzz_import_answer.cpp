// The importer's answer as the editor reads it: any bytes the child could send.
#include <cstddef>
#include <cstdint>

#include "platform/import/model_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::ImportedMesh mesh;
  const std::int32_t result = plat::DecodeImportAnswer(data, size, mesh);
  if (result == 0) {
    // What is accepted re-encodes to the same bytes.
    const std::string again = plat::EncodeImportAnswer(mesh);
    if (again.size() != size || again.compare(0, size, reinterpret_cast<const char*>(data), size) != 0)
      __builtin_trap();
  } else if (result > 0 || !mesh.vertices.empty()) {
    __builtin_trap();
  }
  return 0;
}
