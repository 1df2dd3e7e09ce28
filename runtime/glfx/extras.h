// An emitter's extras: what an effect may add to an emitter beyond its
// record (a blend of its own, a rate and bursts, a life cycle, random
// ranges, a start shape, forces; and its particles' look over their life:
// colour and size curves, a random start colour, spin, flipbook frames). An emitter whose extras are all at their
// defaults has none and plays exactly as the record alone says; one with
// extras draws every random number from a stream of its own. Times and
// rates are doubles, in seconds; angles are degrees.
#pragma once

#include <cstdint>

#include "glfx/math.h"

namespace glfx {

// How an emitter's particles are blended: as the effect's switches say (and
// drawn in the effect's pass over the pool), or in a batch of its own.
enum class EmitterBlend : std::uint8_t { Effect, Alpha, Additive, Subtractive };
// The order of an own-blend emitter's particles: the pool's, or the farthest first.
enum class EmitterSort : std::uint8_t { None, BackToFront };
// Where a particle starts, around the emitter's centre.
enum class ShapeKind : std::uint8_t { Point, Sphere, Circle, Box, Cone };

constexpr int BURST_MAX = 16;
constexpr std::int32_t BURST_COUNT_MAX = 65536;
constexpr double BURST_INTERVAL_MIN = 0.016;  // when a burst repeats
constexpr double PREWARM_MAX = 60.0;
constexpr float CONE_ANGLE_MAX = 90.0f;
// The pool an effect may ask for.
constexpr int EFFECT_PARTICLE_MIN = 4096;
constexpr int EFFECT_PARTICLE_MAX = 65536;
// Keys of a colour gradient or a size curve, when it has any.
constexpr int CURVE_KEYS_MIN = 2;
constexpr int CURVE_KEYS_MAX = 8;
// Columns and rows of a flipbook.
constexpr int FLIPBOOK_CELLS_MAX = 64;

// `count` particles at `time` seconds (from the start of each loop), then
// again every `interval` seconds, `cycles` times in all (0: endlessly).
struct Burst {
  double time = 0.0;
  std::int32_t count = 1;
  double interval = 0.0;
  std::int32_t cycles = 1;
  bool operator==(const Burst&) const = default;
};

// A start shape: `radius` for a sphere, a circle (in the ground plane, x and
// z) and a cone's base; `size` the full edge lengths of a box; `angle` the
// cone's half-angle (it opens along +y); `surface` starts particles on a
// sphere's surface, a circle's rim or a box's faces instead of inside.
struct EmitterShape {
  ShapeKind kind = ShapeKind::Point;
  float radius = 0.0f;
  Vec3 size{0.0f, 0.0f, 0.0f};
  float angle = 0.0f;
  bool surface = false;
  bool operator==(const EmitterShape&) const = default;
};

// A smooth turbulence field without sources or sinks: `strength` units per
// update at most about, `frequency` its features per unit.
struct EmitterNoise {
  float strength = 0.0f;
  float frequency = 1.0f;
  bool operator==(const EmitterNoise&) const = default;
};

// A gradient key: at age `t` (0..1) the particle's start colour is multiplied by `color`.
struct ColorKey {
  float t = 0.0f;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool operator==(const ColorKey&) const = default;
};

// A size curve's key: at age `t` the particle's radius is multiplied by `value`.
struct SizeKey {
  float t = 0.0f;
  float value = 1.0f;
  bool operator==(const SizeKey&) const = default;
};

// Spin about the view axis: a start angle and a speed, each drawn per
// particle between its two ends (degrees; degrees a second).
struct EmitterRotation {
  double start[2] = {0.0, 0.0};
  double spin[2] = {0.0, 0.0};
  bool operator==(const EmitterRotation&) const = default;
};

// The texture as `columns` x `rows` frames, numbered row by row from the
// top left, played over the particle's life (`fps` 0) or at `fps` frames a
// second, from frame 0 or a random one, starting over or holding the last.
struct Flipbook {
  std::int32_t columns = 1;
  std::int32_t rows = 1;
  double fps = 0.0;
  bool randomStart = false;
  bool loop = true;
  bool operator==(const Flipbook&) const = default;
};

struct EmitterExtras {
  EmitterBlend blend = EmitterBlend::Effect;
  EmitterSort sort = EmitterSort::None;
  // Particles a second; without it, one per update (the record's rule).
  bool hasRate = false;
  double rate = 0.0;
  // Bursts come on top of the rate; entries past `burstCount` stay at their defaults.
  std::int32_t burstCount = 0;
  Burst bursts[BURST_MAX];
  // How long the emitter emits, from `delay` on (without it: endlessly), and
  // whether it then starts over; `prewarm` seconds are played at once when
  // its clock starts.
  bool hasDuration = false;
  double duration = 0.0;
  bool loop = true;
  double delay = 0.0;
  double prewarm = 0.0;
  // Uniform ± ranges around the record's life (updates) and radius (units).
  float lifeRandom = 0.0f;
  float radiusRandom = 0.0f;
  EmitterShape shape;
  // Added after the record's own motion, every update: units per update².
  Vec3 acceleration{0.0f, 0.0f, 0.0f};
  // The fraction of a particle's speed lost every update.
  float drag = 0.0f;
  bool hasNoise = false;
  EmitterNoise noise;

  // The look over life. A gradient replaces the record's fade; keys past a
  // count stay at their defaults.
  std::int32_t colorKeyCount = 0;
  ColorKey colorKeys[CURVE_KEYS_MAX];
  // A second start colour: each particle starts somewhere between the record's and this.
  bool hasColorRandom = false;
  Color colorRandom{1.0f, 1.0f, 1.0f, 1.0f};
  std::int32_t sizeKeyCount = 0;
  SizeKey sizeKeys[CURVE_KEYS_MAX];
  bool hasRotation = false;
  EmitterRotation rotation;
  bool hasFlipbook = false;
  Flipbook flipbook;

  bool operator==(const EmitterExtras&) const = default;
};

// True when any extra differs from its default (the emitter then has extras).
inline bool HasExtras(const EmitterExtras& x) { return !(x == EmitterExtras{}); }

// True when the emitter's particles are drawn otherwise than their own
// colour and radius say: through a curve, turned or framed.
inline bool HasLook(const EmitterExtras& x) {
  return x.colorKeyCount > 0 || x.hasColorRandom || x.sizeKeyCount > 0 || x.hasRotation || x.hasFlipbook;
}

// True when the emitter's particles are drawn in a batch of their own.
inline bool OwnBlend(const EmitterExtras& x) { return x.blend != EmitterBlend::Effect; }

}  // namespace glfx
