// The checks made on an X file before the importer sees it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/import/model_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const std::int32_t result = plat::CheckXFileBounds(reinterpret_cast<const char*>(data), size, &why);
  if (result != 0 && why.empty()) __builtin_trap();
  return 0;
}
