// X files are parsed by a large third-party importer that crashes, aborts or
// eats all memory on small malformed files. It therefore runs in a child
// process of ours (glimmerloom_import, beside the editor) under memory and
// time limits, and hands back the geometry and materials over a pipe in the
// small answer format below, which this side reads with strict bounds. Any
// failure of the child is a load failure here, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// One vertex as meshes keep it: position, normal, texture coordinate.
struct ImportedVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(ImportedVertex) == 32);

struct ImportedMaterial {
  float diffuse[4] = {0, 0, 0, 1};   // r, g, b, a
  float specular[4] = {0, 0, 0, 1};
  float emissive[4] = {0, 0, 0, 1};
  float power = 0;
  bool hasTexture = false;
  std::string texture;  // as the file names it
};

// The triangles of one material: a contiguous run of vertices and of indices.
struct ImportedSubset {
  std::uint32_t vertexCount = 0;
  std::uint32_t faceCount = 0;
};

// A whole file: one subset per material, laid out one after another; indices
// are into `vertices` (not subset-relative).
struct ImportedMesh {
  std::vector<ImportedMaterial> materials;
  std::vector<ImportedSubset> subsets;
  std::vector<ImportedVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// Codes a failed import ends with, beside the loader's usual ones
// (0x80070002 missing, 0x80004005 unreadable, 0x88760b59 not a usable X file,
// 0x8007000e out of memory in the child).
constexpr std::int32_t E_IMPORT_CRASHED = static_cast<std::int32_t>(0x80040201u);   // killed by a signal
constexpr std::int32_t E_IMPORT_TIMEOUT = static_cast<std::int32_t>(0x80040202u);   // ran past its time
constexpr std::int32_t E_IMPORT_BADANSWER = static_cast<std::int32_t>(0x80040203u); // malformed answer
constexpr std::int32_t E_IMPORT_NOSTART = static_cast<std::int32_t>(0x80040204u);   // importer not found or not startable
constexpr std::int32_t E_IMPORT_OUTOFMEMORY = static_cast<std::int32_t>(0x8007000Eu);
constexpr std::int32_t E_IMPORT_INVALIDDATA = static_cast<std::int32_t>(0x88760B59u);
constexpr std::int32_t E_IMPORT_READFAIL = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t E_IMPORT_NOTFOUND = static_cast<std::int32_t>(0x80070002u);

// Bounds of an answer: anything beyond them is malformed.
constexpr std::size_t IMPORT_ANSWER_MAX_BYTES = 256u << 20;
constexpr std::uint32_t IMPORT_MAX_MATERIALS = 65536;
constexpr std::uint32_t IMPORT_MAX_VERTICES = 1u << 23;
constexpr std::uint32_t IMPORT_MAX_INDICES = 3u << 23;
constexpr std::uint32_t IMPORT_MAX_NAME = 1024;

// Default limits of the child.
constexpr unsigned IMPORT_MEMORY_MIB = 512;
constexpr unsigned IMPORT_SECONDS = 10;

// --- The answer format (used by both sides) ----------------------------------
// "GLMX", version, result code; when the result is 0, the counts, the
// materials, the subsets, the vertices and the indices; "END." last. Numbers
// are 32-bit in the machine's order (both ends are the same machine).
std::string EncodeImportAnswer(const ImportedMesh& mesh);
std::string EncodeImportFailure(std::int32_t code);
// Reads an answer. Returns the child's result code (0 with `mesh` filled), or
// E_IMPORT_BADANSWER when the bytes are not a well-formed answer: wrong
// framing or sizes, counts past the bounds, subsets that do not add up,
// indices outside their subset, non-finite numbers, names with NUL bytes.
std::int32_t DecodeImportAnswer(const std::uint8_t* data, std::size_t size, ImportedMesh& mesh);

// --- Checks before the importer sees a file ----------------------------------
// Text X files only (binary and compressed ones go to the importer under its
// limits): every counted array (vertices, faces, normals, texture
// coordinates, colours, material indices) must be followed by as many numbers
// as its count says, and those numbers must be plain finite decimals; a face
// needs at least one index. Returns 0, or E_IMPORT_INVALIDDATA with `why` set.
std::int32_t CheckXFileBounds(const char* data, std::size_t size, std::string* why = nullptr);

// --- The editor's side ----------------------------------------------------------
// Runs the importer on `path` (already in '/' form) and reads its answer.
// Returns 0 with `mesh` filled, or the failure's code.
std::int32_t ImportXFileIsolated(const std::string& path, ImportedMesh& mesh);

// Where the importer executable is: beside the running program, else where
// an installation keeps it (libexec/glimmerloom/ from the program's bin/),
// else where the build put it. Tests point it at stand-ins that misbehave on purpose.
std::string ModelImporterPath();
void SetModelImporterPathForTesting(const std::string& path);  // empty: the default
void SetModelImportLimitsForTesting(unsigned memoryMiB, unsigned milliseconds);  // 0, 0: the defaults
// Off: the importer skips CheckXFileBounds, so tests and the fuzzer can show
// that a file crashing the third-party parser is still only a load failure.
void SetModelImportChecksForTesting(bool on);

}  // namespace plat
