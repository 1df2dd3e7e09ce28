// Emitter files of any length and content, read as the loaders read them, and
// any path split as the loaders split it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/emitter_file.h"
#include "platform/os/path.h"

namespace {

// What a load starting from the editor's default record leaves.
EmitterFileData Start() {
  EmitterFileData d;
  d.emitter.radius = 5.0f;
  d.emitter.theta = 628;
  d.emitter.life = 100;
  d.emitter.inUse = 1;
  return d;
}

bool SameBytes(const EmitterFileData& a, const EmitterFileData& b) {
  std::uint8_t x[EMITTER_FILE_SIZE], y[EMITTER_FILE_SIZE];
  EncodeEmitterFile(a, x);
  EncodeEmitterFile(b, y);
  return std::memcmp(x, y, EMITTER_FILE_SIZE) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes a file has replace the start of the record, and nothing else.
  EmitterFileData decoded = Start();
  DecodeEmitterFile(data, size, decoded);
  std::uint8_t image[EMITTER_FILE_SIZE];
  EncodeEmitterFile(decoded, image);
  std::uint8_t before[EMITTER_FILE_SIZE];
  EncodeEmitterFile(Start(), before);
  const std::size_t present = size < EMITTER_FILE_SIZE ? size : EMITTER_FILE_SIZE;
  if (std::memcmp(image, data, present) != 0) __builtin_trap();
  if (std::memcmp(image + present, before + present, EMITTER_FILE_SIZE - present) != 0) __builtin_trap();

  // The same bytes through a real file, record only and whole.
  static const std::string path = "/tmp/fuzz-emitter-" + std::to_string(::getpid()) + ".bin";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (std::size_t limit : {EMITTER_RECORD_SIZE, EMITTER_FILE_SIZE}) {
      EmitterFileData read = Start(), expected = Start();
      std::size_t got = 0;
      if (!ReadEmitterFile(path.c_str(), limit, read, &got)) __builtin_trap();
      DecodeEmitterFile(data, size < limit ? size : limit, expected);
      if (got != (size < limit ? size : limit) || !SameBytes(read, expected)) __builtin_trap();
    }
  }

  // A path splits into parts that put together give it back.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const plat::SplitPathResult parts = plat::SplitPath(text);
  if (parts.drive + parts.dir + parts.fname + parts.ext != text) __builtin_trap();
  if (parts.fname.find_first_of("\\/") != std::string::npos || parts.ext.find_first_of("\\/") != std::string::npos)
    __builtin_trap();
  return 0;
}
