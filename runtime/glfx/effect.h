// What an effect is: up to 32 emitter records, each describing how its
// particles are born, the three global vectors and four switches that apply
// to every particle, and the pool's particle record. The editor edits these
// records in place; a game reads them from an effect file and never changes
// them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "glfx/extras.h"
#include "glfx/math.h"

namespace glfx {

constexpr int EMITTER_MAX = 32;
constexpr int PARTICLE_MAX = 4096;  // the editor's pool, and an instance's by default
constexpr int TEXTURE_MAX = 256;

// One emitter, 84 bytes, little-endian; also the body of an emitter file, so
// the layout is exact.
struct EmitterRecord {
  Vec3 center;                // emission origin
  Vec3 speed;                 // per-axis speed of a new particle, units per update
  Vec3 velocity;              // per-axis speed factor applied every update
  Color color;                // start colour
  float radius;               // half the side of a particle square
  std::int32_t theta;         // polar spread, hundredths of a radian
  std::int32_t theta_offset;  // added to the polar draw
  std::int32_t phy;           // azimuth spread, hundredths of a radian
  std::int32_t phy_offset;    // added to the azimuth draw
  std::int32_t life;          // lifetime of a new particle, in updates
  std::int32_t textureIndex;  // particle texture table entry
  std::uint8_t inUse;         // 1: the slot holds an emitter
  std::uint8_t reserved[3];   // filler; kept as loaded, never read
};
static_assert(sizeof(EmitterRecord) == 84);
static_assert(offsetof(EmitterRecord, center) == 0);
static_assert(offsetof(EmitterRecord, speed) == 12);
static_assert(offsetof(EmitterRecord, velocity) == 24);
static_assert(offsetof(EmitterRecord, color) == 36);
static_assert(offsetof(EmitterRecord, radius) == 52);
static_assert(offsetof(EmitterRecord, theta) == 56);
static_assert(offsetof(EmitterRecord, theta_offset) == 60);
static_assert(offsetof(EmitterRecord, phy) == 64);
static_assert(offsetof(EmitterRecord, phy_offset) == 68);
static_assert(offsetof(EmitterRecord, life) == 72);
static_assert(offsetof(EmitterRecord, textureIndex) == 76);
static_assert(offsetof(EmitterRecord, inUse) == 80);
static_assert(offsetof(EmitterRecord, reserved) == 81);

// The editor's built-in particle textures, named by their paths from the
// editor's folder, in the order that gives their indices.
constexpr int BUILTIN_TEXTURE_COUNT = 14;
extern const char* const BUILTIN_TEXTURE_NAMES[BUILTIN_TEXTURE_COUNT];

// The record a new emitter starts with (in use).
EmitterRecord DefaultEmitter();

// One slot of the pool.
struct Particle {
  Vec3 rotation;    // pitch (x), yaw (y), roll (z) in radians, used when drawing
  Vec3 pos;
  Vec3 speed;       // per-axis speed, units per update
  Vec3 ambient;     // drift added every update
  Vec3 velocity;    // per-axis speed factor applied every update
  Color color;
  Color colorStep;  // subtracted from color every update
  float radius;
  float theta;      // polar angle from +Y, radians
  float phy;        // azimuth in the X-Z plane from +X toward +Z, radians
  int life;         // updates left; 0 = free slot
  int textureIndex;
  Vec3 gravity;     // added every update, then grown by 10 %
};

// Everything the simulation and its drawing read, read afresh at every
// update, so edits show at once.
struct Effect {
  EmitterRecord aEmitter[EMITTER_MAX] = {};
  EmitterExtras aExtras[EMITTER_MAX];  // beside each record; none by default
  int particleMax = PARTICLE_MAX;      // the pool an instance of it gets
  Vec3 gravity{0.0f, 0.0f, 0.0f};   // copied into every new particle
  Vec3 ambient{0.0f, 0.0f, 0.0f};   // copied into every new particle
  Vec3 rotation{0.0f, 0.0f, 0.0f};  // copied into every new particle; the turn per update with bAutoRotation
  bool bAdd = true;                 // additive blending
  bool bSub = false;                // subtractive blending (wins over bAdd)
  bool bAutoRotation = false;
  bool bLighting = false;
};

// How an effect's particles are blended over the picture.
enum class Blend { Alpha, Additive, Subtractive };
inline Blend BlendOf(const Effect& effect) {
  return effect.bSub ? Blend::Subtractive : (effect.bAdd ? Blend::Additive : Blend::Alpha);
}
// An emitter's: its own, or the effect's.
inline Blend BlendOf(const Effect& effect, int slot) {
  switch (effect.aExtras[slot].blend) {
    case EmitterBlend::Alpha: return Blend::Alpha;
    case EmitterBlend::Additive: return Blend::Additive;
    case EmitterBlend::Subtractive: return Blend::Subtractive;
    case EmitterBlend::Effect: break;
  }
  return BlendOf(effect);
}

// True when any emitter slot has extras.
bool AnyExtras(const Effect& effect);

}  // namespace glfx
