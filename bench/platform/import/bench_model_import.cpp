// What running the X importer in its own process costs at start-up: the
// model file imported in this process (as before) and through the importer
// process (as the editor does), side by side.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/import/importer/x_importer.h"
#include "platform/import/model_import.h"

namespace {

const char* const MODEL = GLIMMERLOOM_SOURCE_DIR "/data/MODEL/tank000.x";

void BM_ModelImportInProcess(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(MODEL, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::ImportedMesh mesh;
    if (plat::CheckXFileBounds(bytes.data(), bytes.size()) != 0 || plat::ImportXWithAssimp(bytes, mesh) != 0) {
      state.SkipWithError("import failed");
      break;
    }
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
}
BENCHMARK(BM_ModelImportInProcess)->Unit(benchmark::kMillisecond);

void BM_ModelImportIsolated(benchmark::State& state) {
  for (auto _ : state) {
    plat::ImportedMesh mesh;
    if (plat::ImportXFileIsolated(MODEL, mesh) != 0) {
      state.SkipWithError("import failed");
      break;
    }
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
}
BENCHMARK(BM_ModelImportIsolated)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// For scale: the same start, pipe and wait around a program that does nothing.
void BM_ProcessStartOnly(benchmark::State& state) {
  plat::SetModelImporterPathForTesting("/bin/true");
  for (auto _ : state) {
    plat::ImportedMesh mesh;
    benchmark::DoNotOptimize(plat::ImportXFileIsolated(MODEL, mesh));
  }
  plat::SetModelImporterPathForTesting("");
}
BENCHMARK(BM_ProcessStartOnly)->Unit(benchmark::kMillisecond);

}  // namespace
