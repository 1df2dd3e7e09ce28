// Emission: the record's rule (one particle per update from the shared
// generator) and, for an emitter with extras, its clock, rate, bursts, start
// shape and random ranges, every draw from the emitter's own stream; and the
// forces such an emitter's particles feel as they move.
#include <algorithm>
#include <cmath>

#include "glfx/instance.h"
#include "glfx/noise.h"

namespace glfx {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr std::int64_t UPDATE_US = 16000;

// Polar and azimuth angles: a random draw within the spread plus the offset,
// in hundredths of a radian. A zero spread counts as 1; the sum is taken in
// 64 bits so no stored offset can overflow it.
float DrawAngle(Random& random, int nSpread, int nOffset, int nShift) {
  const std::int64_t spread = nSpread == 0 ? 1 : nSpread;
  const std::int64_t sum = random.Next() % spread + nOffset + nShift;
  return static_cast<float>(sum) * 0.01f;
}

// Uniform in [0, 1), from two draws (30 bits).
double Uniform(Random& random) {
  const int high = random.Next();
  const int low = random.Next();
  return (static_cast<double>(high) * 32768.0 + static_cast<double>(low)) / 1073741824.0;
}

// Seconds as whole microseconds, so event times compare exactly with update times.
std::int64_t Microseconds(double seconds) {
  const double us = std::nearbyint(seconds * 1e6);
  return us < 9e15 ? static_cast<std::int64_t>(us) : std::int64_t{9000000000000000};
}

// An emitter's own stream: the run's seed and the slot, mixed so that
// neighbouring slots do not start alike.
std::uint32_t StreamSeed(std::uint32_t seed, int slot) {
  std::uint32_t h = seed + 0x9E3779B9u * static_cast<std::uint32_t>(slot + 1);
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

// Particles emitted by the rate r (a second) up to update k: floor(r·k·16/1000).
double RateTotal(double rate, std::uint64_t k) { return std::floor(rate * static_cast<double>(k) * 16.0 / 1000.0); }

// How many of a burst's events lie in (after, upTo] (after < 0: from the loop's start).
std::int64_t BurstEvents(const Burst& b, std::int64_t after, std::int64_t upTo) {
  const std::int64_t t = Microseconds(b.time);
  if (upTo < t) return 0;
  const std::int64_t interval = Microseconds(b.interval);
  if (interval <= 0 || b.cycles == 1) return after < t ? 1 : 0;
  std::int64_t first = after < t ? 0 : (after - t) / interval + 1;
  std::int64_t last = (upTo - t) / interval;
  if (b.cycles > 0) last = std::min<std::int64_t>(last, b.cycles - 1);
  return last >= first ? last - first + 1 : 0;
}

// Where a particle starts, from the centre, and (for a cone) its direction.
struct Start {
  Vec3 offset{0.0f, 0.0f, 0.0f};
  bool direction = false;  // true: theta and phy below, not the record's spreads
  double theta = 0.0, phy = 0.0;
};

// A point in (or on) the unit ball's surface; uniform by volume or by area.
Vec3 InBall(Random& random, float radius, bool surface) {
  const double z = 2.0 * Uniform(random) - 1.0;
  const double a = 2.0 * PI * Uniform(random);
  const double ring = std::sqrt(std::max(0.0, 1.0 - z * z));
  const double r = surface ? radius : radius * std::cbrt(Uniform(random));
  return Vec3(static_cast<float>(r * ring * std::cos(a)), static_cast<float>(r * z),
              static_cast<float>(r * ring * std::sin(a)));
}

Start DrawStart(Random& random, const EmitterShape& shape) {
  Start s;
  switch (shape.kind) {
    case ShapeKind::Point:
      break;
    case ShapeKind::Sphere:
      s.offset = InBall(random, shape.radius, shape.surface);
      break;
    case ShapeKind::Circle: {
      const double a = 2.0 * PI * Uniform(random);
      const double r = shape.surface ? shape.radius : shape.radius * std::sqrt(Uniform(random));
      s.offset = Vec3(static_cast<float>(r * std::cos(a)), 0.0f, static_cast<float>(r * std::sin(a)));
      break;
    }
    case ShapeKind::Box: {
      double u[3] = {Uniform(random) - 0.5, Uniform(random) - 0.5, Uniform(random) - 0.5};
      const double e[3] = {std::fabs(shape.size.x), std::fabs(shape.size.y), std::fabs(shape.size.z)};
      // On the faces: a face chosen by its area, the point pushed onto it.
      const double area[3] = {e[1] * e[2], e[0] * e[2], e[0] * e[1]};
      const double total = 2.0 * (area[0] + area[1] + area[2]);
      if (shape.surface && total > 0.0) {
        double pick = Uniform(random) * total;
        int face = 0;
        while (face < 5 && pick >= area[face / 2]) pick -= area[face++ / 2];
        u[face / 2] = face % 2 == 0 ? -0.5 : 0.5;
      }
      s.offset = Vec3(static_cast<float>(u[0] * e[0]), static_cast<float>(u[1] * e[1]),
                      static_cast<float>(u[2] * e[2]));
      break;
    }
    case ShapeKind::Cone: {
      // Out of the base disc; a particle at a fraction f of the base radius
      // leaves at f times the half-angle from +y, away from the axis. A cone
      // without a base sends particles evenly within the angle.
      const double angle = std::clamp(static_cast<double>(shape.angle), 0.0, 90.0) * PI / 180.0;
      const double a = 2.0 * PI * Uniform(random);
      s.direction = true;
      s.phy = a;
      if (shape.radius > 0.0f) {
        const double f = std::sqrt(Uniform(random));
        const double r = shape.radius * f;
        s.offset = Vec3(static_cast<float>(r * std::cos(a)), 0.0f, static_cast<float>(r * std::sin(a)));
        s.theta = f * angle;
      } else {
        s.theta = std::acos(1.0 - Uniform(random) * (1.0 - std::cos(angle)));
      }
      break;
    }
  }
  return s;
}

}  // namespace

void Instance::SetParticle(const Vec3* pCenter, const Vec3* pSpeed, const Vec3* pVelocity, const Color* pColor,
                           float fRadius, int nTheta, int nThetaOffset, int nPhy, int nPhyOffset, int nLife,
                           int nTextureIndex) {
  const int i = LowestFree();
  if (i == m_capacity) return;  // pool full: dropped

  Particle& p = m_pool[i];
  p.pos = *pCenter;
  p.speed = *pSpeed;
  p.velocity = *pVelocity;
  p.theta = DrawAngle(m_random, nTheta, nThetaOffset, -157);
  p.phy = DrawAngle(m_random, nPhy, nPhyOffset, 157);
  m_direction[i] = {std::sin(p.theta), std::cos(p.theta), std::sin(p.phy), std::cos(p.phy)};
  p.color = *pColor;
  p.radius = fRadius;
  p.life = nLife;
  p.ambient = m_effect->ambient;
  p.gravity = m_effect->gravity;
  p.rotation = m_effect->rotation;
  p.textureIndex = nTextureIndex;
  const float life = static_cast<float>(nLife);
  p.colorStep.a = (pColor->a / life) * 0.1f;
  p.colorStep.r = pColor->r / life;
  p.colorStep.g = pColor->g / life;
  p.colorStep.b = pColor->b / life;
  m_extra[i].slot = -1;
  m_extra[i].owner = -1;
  if (p.life != 0) MarkTaken(i);
}

void Instance::Emit() {
  if (!m_effect) return;
  // Every slot in use emits, the lower slots first.
  for (int s = 0; s < EMITTER_MAX; ++s) {
    const EmitterRecord& e = m_effect->aEmitter[s];
    Clock& clock = m_clock[s];
    if (!e.inUse) {
      if (clock.running) StopClock(s);
      continue;
    }
    if (!clock.running) StartClock(s);
    ++clock.updates;
    if (HasExtras(m_effect->aExtras[s])) {
      EmitExtras(s, clock.updates);
    } else {
      const int i = LowestFree();
      SetParticle(&e.center, &e.speed, &e.velocity, &e.color, e.radius, e.theta, e.theta_offset, e.phy, e.phy_offset,
                  e.life, e.textureIndex);
      if (i < m_capacity) m_extra[i].owner = s;
    }
  }
}

void Instance::ReseedStreams() {
  m_random.Seed(m_seed);
  for (int s = 0; s < EMITTER_MAX; ++s)
    if (m_clock[s].running) m_clock[s].random.Seed(StreamSeed(m_seed, s));
}

void Instance::StartClock(int slot) {
  Clock& clock = m_clock[slot];
  clock.running = true;
  clock.updates = 0;
  clock.random.Seed(StreamSeed(m_seed, slot));
  const EmitterExtras& x = m_effect->aExtras[slot];
  if (!HasExtras(x) || !(x.prewarm > 0.0)) return;
  // Played at once, moving only this emitter's particles, so its clock is
  // that far ahead when drawing starts.
  const double prewarm = std::min(x.prewarm, PREWARM_MAX);
  const auto updates = static_cast<std::uint64_t>(std::ceil(prewarm / 0.016 - 1e-9));
  for (std::uint64_t n = 0; n < updates; ++n) {
    if (m_interrupt && m_interrupt->load(std::memory_order_relaxed)) {
      m_prewarmCut = true;
      return;
    }
    ++clock.updates;
    EmitExtras(slot, clock.updates);
    MoveParticles<true>([](int, const Particle&) {}, slot);
  }
}

void Instance::StopClock(int slot) {
  m_clock[slot].running = false;
  // The emitter is gone: so are the particles that follow it.
  if (!m_tagged) return;
  for (int i = 0; i < m_capacity; ++i) {
    if (m_extra[i].slot != slot || m_pool[i].life == 0) continue;
    m_pool[i].life = 0;
    m_extra[i].slot = -1;
    MarkFree(i);
  }
}

void Instance::EmitExtras(int slot, std::uint64_t k) {
  const EmitterExtras& x = m_effect->aExtras[slot];
  // The emitter's own time: update k is at (k - 1) · 16 ms, less the delay.
  const std::int64_t now = static_cast<std::int64_t>(k - 1) * UPDATE_US - Microseconds(x.delay);
  if (now < 0) return;
  std::int64_t local = now;
  std::int64_t before = now - UPDATE_US;  // the previous update's, or < 0 at a start
  if (x.hasDuration) {
    const std::int64_t duration = std::max<std::int64_t>(1, Microseconds(x.duration));
    if (x.loop) {
      local = now % duration;
      before = before >= 0 && before / duration == now / duration ? before % duration : -1;
    } else if (now >= duration) {
      return;
    }
  }
  double count = 0.0;
  if (x.hasRate) {
    count = RateTotal(x.rate, k) - RateTotal(x.rate, k - 1);
  } else {
    count = 1.0;
  }
  for (int b = 0; b < std::clamp(x.burstCount, 0, BURST_MAX); ++b)
    count += static_cast<double>(BurstEvents(x.bursts[b], before, local)) * std::max(0, x.bursts[b].count);
  // More than the pool holds cannot be born in one update.
  if (!(count > 0.0)) return;
  const int n = count < static_cast<double>(m_capacity) ? static_cast<int>(count) : m_capacity;
  for (int i = 0; i < n; ++i)
    if (!EmitOne(slot)) break;
}

bool Instance::EmitOne(int slot) {
  const int i = LowestFree();
  if (i == m_capacity) return false;
  const EmitterRecord& e = m_effect->aEmitter[slot];
  const EmitterExtras& x = m_effect->aExtras[slot];
  Random& random = m_clock[slot].random;
  Particle& p = m_pool[i];
  // The draws, in order: the record's two angles, the start shape, life,
  // radius, then the look's: start colour, start angle, spin, first frame.
  p.theta = DrawAngle(random, e.theta, e.theta_offset, -157);
  p.phy = DrawAngle(random, e.phy, e.phy_offset, 157);
  const Start start = DrawStart(random, x.shape);
  if (start.direction) {
    p.theta = static_cast<float>(start.theta);
    p.phy = static_cast<float>(start.phy);
  }
  double life = e.life;
  if (x.lifeRandom > 0.0f) {
    life = std::nearbyint(life + (2.0 * Uniform(random) - 1.0) * x.lifeRandom);
    life = std::clamp(life, 1.0, 2147483647.0);
  }
  float radius = e.radius;
  if (x.radiusRandom > 0.0f)
    radius = std::max(0.0f, static_cast<float>(radius + (2.0 * Uniform(random) - 1.0) * x.radiusRandom));
  Color color = e.color;
  if (x.hasColorRandom) {
    const double u = Uniform(random);
    auto mix = [u](float a, float b) { return static_cast<float>(a + (static_cast<double>(b) - a) * u); };
    color = Color(mix(color.r, x.colorRandom.r), mix(color.g, x.colorRandom.g), mix(color.b, x.colorRandom.b),
                  mix(color.a, x.colorRandom.a));
  }
  float angle = 0.0f, spin = 0.0f;
  if (x.hasRotation) {
    const EmitterRotation& rot = x.rotation;
    angle = static_cast<float>(rot.start[0] + (rot.start[1] - rot.start[0]) * Uniform(random));
    spin = static_cast<float>(rot.spin[0] + (rot.spin[1] - rot.spin[0]) * Uniform(random));
  }
  std::int32_t frame = 0;
  if (x.hasFlipbook && x.flipbook.randomStart) {
    const int frames = std::clamp(x.flipbook.columns, 1, FLIPBOOK_CELLS_MAX) *
                       std::clamp(x.flipbook.rows, 1, FLIPBOOK_CELLS_MAX);
    frame = std::min(frames - 1, static_cast<int>(Uniform(random) * frames));
  }
  m_direction[i] = {std::sin(p.theta), std::cos(p.theta), std::sin(p.phy), std::cos(p.phy)};
  p.pos = e.center + start.offset;
  p.speed = e.speed;
  p.velocity = e.velocity;
  p.color = color;
  p.radius = radius;
  p.life = static_cast<int>(life);
  p.ambient = m_effect->ambient;
  p.gravity = m_effect->gravity;
  p.rotation = m_effect->rotation;
  p.textureIndex = e.textureIndex;
  const float l = static_cast<float>(p.life);
  p.colorStep.a = (color.a / l) * 0.1f;
  p.colorStep.r = color.r / l;
  p.colorStep.g = color.g / l;
  p.colorStep.b = color.b / l;
  m_extra[i] = ParticleExtra{Vec3(0.0f, 0.0f, 0.0f), slot, p.life, angle, spin, frame, slot};
  m_tagged = true;
  if (p.life != 0) MarkTaken(i);
  return true;
}

void Instance::ApplyForces(Particle& p, ParticleExtra& x, const EmitterExtras& extras) {
  if (extras.drag != 0.0f) {
    const float keep = 1.0f - extras.drag;
    p.speed *= keep;
    x.velocity *= keep;
  }
  x.velocity += extras.acceleration;
  p.pos += x.velocity;
  if (extras.hasNoise) {
    const float f = extras.noise.frequency;
    p.pos += NoiseField(Vec3(p.pos.x * f, p.pos.y * f, p.pos.z * f)) * extras.noise.strength;
  }
}

}  // namespace glfx
