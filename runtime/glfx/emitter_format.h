// The emitter file (.bin): one emitter record followed by the global
// ambient, gravity and rotation vectors, 120 bytes, little-endian IEEE-754
// singles whatever the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "glfx/effect.h"

namespace glfx {

constexpr std::size_t EMITTER_RECORD_SIZE = 84;   // the emitter record
constexpr std::size_t EMITTER_FILE_SIZE = 120;    // record, ambient, gravity, rotation

// What one file holds, in file order after the record.
struct EmitterFileData {
  EmitterRecord emitter{};
  Vec3 ambient{0.0f, 0.0f, 0.0f};
  Vec3 gravity{0.0f, 0.0f, 0.0f};
  Vec3 rotation{0.0f, 0.0f, 0.0f};
};

void EncodeEmitterFile(const EmitterFileData& data, std::uint8_t (&bytes)[EMITTER_FILE_SIZE]);
// Lays `size` bytes over `data` from its start, as reading them into it would:
// a short file replaces only the bytes it has, bytes past 120 are ignored.
void DecodeEmitterFile(const std::uint8_t* bytes, std::size_t size, EmitterFileData& data);

}  // namespace glfx
