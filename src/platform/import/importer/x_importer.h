// The third-party X importer turned into our mesh record. Runs only inside
// the importer process (and in-process in the import benchmark).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/import/model_import.h"

namespace plat {

// Parses an X file held in memory. Returns 0 with `mesh` filled, or
// E_IMPORT_INVALIDDATA when it is not an X file with triangles.
std::int32_t ImportXWithAssimp(const std::vector<char>& bytes, ImportedMesh& mesh);

}  // namespace plat
