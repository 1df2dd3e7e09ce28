/*
 * Converts emitter file data to and from its fixed 120-byte little-endian image. Writer and Reader
 * each move a byte cursor forward, four bytes per number with the lowest byte first, so the bytes
 * are the same on any host. EncodeEmitterFile writes the fields in file order. DecodeEmitterFile
 * encodes the current data, lays the file's bytes over that image and reads it back in the same
 * order, so the two field lists must match one for one.
 */
#include "glfx/emitter_format.h"

#include <bit>
#include <cstring>

namespace glfx {
namespace {

struct Writer {
  std::uint8_t* p;
  void U32(std::uint32_t v) {
    // Byte i holds bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void F(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void I(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void V(const Vec3& v) { F(v.x); F(v.y); F(v.z); }
  void B(std::uint8_t v) { *p++ = v; }
};

struct Reader {
  const std::uint8_t* p;
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(*p++) << (8 * i);
    return v;
  }
  float F() { return std::bit_cast<float>(U32()); }
  std::int32_t I() { return static_cast<std::int32_t>(U32()); }
  Vec3 V() {
    // x and y are read in their own statements first, so the cursor takes x, y, z in that order.
    const float x = F(), y = F();
    return {x, y, F()};
  }
  std::uint8_t B() { return *p++; }
};

}  // namespace

void EncodeEmitterFile(const EmitterFileData& data, std::uint8_t (&bytes)[EMITTER_FILE_SIZE]) {
  const EmitterRecord& e = data.emitter;
  Writer w{bytes};
  w.V(e.center);
  w.V(e.speed);
  w.V(e.velocity);
  w.F(e.color.r);
  w.F(e.color.g);
  w.F(e.color.b);
  w.F(e.color.a);
  w.F(e.radius);
  w.I(e.theta);
  w.I(e.theta_offset);
  w.I(e.phy);
  w.I(e.phy_offset);
  w.I(e.life);
  w.I(e.textureIndex);
  w.B(e.inUse);
  for (std::uint8_t b : e.reserved) w.B(b);
  w.V(data.ambient);
  w.V(data.gravity);
  w.V(data.rotation);
}

void DecodeEmitterFile(const std::uint8_t* bytes, std::size_t size, EmitterFileData& data) {
  // The file's bytes go over the image of what is there now, so a short file
  // replaces exactly the bytes it has, even part of a number.
  std::uint8_t image[EMITTER_FILE_SIZE];
  EncodeEmitterFile(data, image);
  // At most 120 bytes are copied. A 10-byte file replaces center.x, center.y and the two low bytes
  // of center.z, and every later byte keeps the current data's value.
  if (bytes != nullptr && size > 0) std::memcpy(image, bytes, size < EMITTER_FILE_SIZE ? size : EMITTER_FILE_SIZE);
  Reader r{image};
  EmitterRecord& e = data.emitter;
  e.center = r.V();
  e.speed = r.V();
  e.velocity = r.V();
  e.color.r = r.F();
  e.color.g = r.F();
  e.color.b = r.F();
  e.color.a = r.F();
  e.radius = r.F();
  e.theta = r.I();
  e.theta_offset = r.I();
  e.phy = r.I();
  e.phy_offset = r.I();
  e.life = r.I();
  e.textureIndex = r.I();
  e.inUse = r.B();
  for (std::uint8_t& b : e.reserved) b = r.B();
  data.ambient = r.V();
  data.gravity = r.V();
  data.rotation = r.V();
}

}  // namespace glfx
