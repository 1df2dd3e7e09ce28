// A stand-in for glimmerloom_import that misbehaves on purpose, so the
// editor's side can be shown to turn each misbehaviour into a load failure.
// The first word of the file it is given says how:
//   crash, abort, hang, garbage, silent (exits 0 without an answer),
//   truncated (a good answer cut short), lying (counts past the bounds),
//   reportfail (answers a failure code and exits 0).
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/import/model_import.h"

namespace {
void Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(3, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string GoodAnswer() {
  plat::ImportedMesh mesh;
  mesh.materials.resize(1);
  mesh.subsets.push_back({3, 1});
  mesh.vertices = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
  mesh.indices = {0, 1, 2};
  return plat::EncodeImportAnswer(mesh);
}
}  // namespace

int main(int argc, char** argv) {
  std::string how;
  std::ifstream(argv[argc - 1]) >> how;
  if (how == "crash") std::raise(SIGSEGV);
  if (how == "abort") std::abort();
  if (how == "hang") {
    Write("GLMX");
    for (;;) ::pause();
  }
  if (how == "garbage") Write(std::string(1000, '\x7f'));
  if (how == "truncated") Write(GoodAnswer().substr(0, 40));
  if (how == "lying") {
    std::string a = GoodAnswer();
    const std::uint32_t huge = 0x7FFFFFFF;
    a.replace(16, 4, reinterpret_cast<const char*>(&huge), 4);  // the vertex count
    Write(a);
  }
  if (how == "reportfail") Write(plat::EncodeImportFailure(plat::E_IMPORT_OUTOFMEMORY));
  if (how == "good") Write(GoodAnswer());
  return 0;
}
