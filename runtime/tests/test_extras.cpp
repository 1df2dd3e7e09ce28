// Emitters with extras: how many particles are born when, where they start,
// the ranges their lives and sizes are drawn from, the forces they feel, the
// streams that keep seeded runs the same, and the order they are drawn in.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "glfx/instance.h"
#include "glfx/noise.h"
#include "glfx/quads.h"

namespace {

using glfx::Effect;
using glfx::EmitterExtras;
using glfx::Instance;
using glfx::Vec3;

// One emitter in slot 0 that neither moves its particles nor lets them die soon.
Effect StillEffect(const EmitterExtras& extras, int life = 100000) {
  Effect e;
  e.aEmitter[0] = glfx::DefaultEmitter();
  e.aEmitter[0].speed = Vec3(0.0f, 0.0f, 0.0f);
  e.aEmitter[0].life = life;
  e.aEmitter[0].center = Vec3(1.0f, 2.0f, 3.0f);
  e.aExtras[0] = extras;
  return e;
}

std::vector<int> LiveCounts(const Effect& effect, int updates, int capacity = glfx::PARTICLE_MAX) {
  Instance in;
  EXPECT_TRUE(in.Create(&effect, capacity, 7));
  std::vector<int> counts;
  for (int k = 0; k < updates; ++k) {
    in.Step();
    counts.push_back(in.LiveCount());
  }
  return counts;
}

EmitterExtras Rate(double rate) {
  EmitterExtras x;
  x.hasRate = true;
  x.rate = rate;
  return x;
}

glfx::Burst BurstOf(double time, int count, double interval = 0.0, int cycles = 1) {
  glfx::Burst b;
  b.time = time;
  b.count = count;
  b.interval = interval;
  b.cycles = cycles;
  return b;
}

}  // namespace

// Counted per update from the update number, so fractions never drift;
// bursts on top of the rate, events in the first update at or after their time.
TEST(GlfxExtrasEmission, LiveCountsAfterUpdates) {
  struct Case {
    const char* what;
    EmitterExtras extras;
    int update;  // 1-based
    int live;
  };
  std::vector<Case> cases;
  cases.push_back({"240 a second for 2 s", Rate(240.0), 125, 480});
  cases.push_back({"240 a second, one update in", Rate(240.0), 1, 3});
  cases.push_back({"a third of one per update", Rate(62.5 / 3.0), 125, 41});
  {
    EmitterExtras x = Rate(0.0);
    x.burstCount = 1;
    x.bursts[0] = BurstOf(0.0, 50);
    cases.push_back({"burst of 50 at 0, rate 0", x, 1, 50});
    cases.push_back({"the burst once only", x, 200, 50});
  }
  {
    EmitterExtras x = Rate(0.0);
    x.burstCount = 1;
    x.bursts[0] = BurstOf(0.0, 10, 1.0, 0);  // every second, endlessly
    cases.push_back({"before the second burst (0.992 s)", x, 63, 10});
    cases.push_back({"the second burst (1.008 s)", x, 64, 20});
    cases.push_back({"ten seconds of bursts", x, 626, 110});
    x.bursts[0].cycles = 3;
    cases.push_back({"three cycles only", x, 626, 30});
  }
  {
    EmitterExtras x;  // one per update, plus a burst at 0.48 s (update 31 exactly)
    x.burstCount = 1;
    x.bursts[0] = BurstOf(0.48, 5);
    cases.push_back({"burst at its exact update", x, 31, 36});
    cases.push_back({"burst not before", x, 30, 30});
  }
  {
    EmitterExtras x = Rate(100.0);
    x.delay = 0.5;  // the first update at or after 0.5 s is update 33 (0.512 s)
    cases.push_back({"nothing before the delay", x, 32, 0});
    cases.push_back({"the rate after the delay", x, 33, 1});
  }
  {
    EmitterExtras x;
    x.hasDuration = true;
    x.duration = 1.0;
    x.loop = false;
    cases.push_back({"one second, then no more", x, 300, 63});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto counts = LiveCounts(StillEffect(c.extras), c.update);
    EXPECT_EQ(counts.back(), c.live);
  }
}

// A looping emitter warmed up for one loop is in its steady state from the first update on.
TEST(GlfxExtrasEmission, PrewarmedLoopRepeatsEveryLoop) {
  EmitterExtras x = Rate(100.0);
  x.hasDuration = true;
  x.duration = 1.6;
  x.prewarm = 1.6;
  x.burstCount = 1;
  x.bursts[0] = BurstOf(0.4, 7);
  const auto counts = LiveCounts(StillEffect(x, 100), 400);
  for (int k = 0; k < 100; ++k) {
    EXPECT_EQ(counts[k], counts[k + 100]) << "update " << k + 1;
    EXPECT_EQ(counts[k], counts[k + 300]) << "update " << k + 1;
  }
  EXPECT_GT(counts[0], 150);
  Instance in;
  const Effect effect = StillEffect(x, 100);
  ASSERT_TRUE(in.Create(&effect, glfx::PARTICLE_MAX, 1));
  in.Step();
  EXPECT_EQ(in.ClockUpdates(0), 101u) << "100 warm-up updates, then the first";
}

// A full pool drops what does not fit; an effect may ask for a larger one.
TEST(GlfxExtrasEmission, PoolLimitsAndTheLowestFreeSlot) {
  EmitterExtras x = Rate(0.0);
  x.burstCount = 1;
  x.bursts[0] = BurstOf(0.0, 65536);
  EXPECT_EQ(LiveCounts(StillEffect(x), 1).back(), 4096);
  EXPECT_EQ(LiveCounts(StillEffect(x), 1, 65536).back(), 65536);

  // Particles that die leave holes; new ones fill the lowest first, as a scan from slot 0 would.
  Effect e = StillEffect(EmitterExtras{}, 0);
  e.aEmitter[0].inUse = 0;
  Instance in;
  ASSERT_TRUE(in.Create(&e, 200, 1));
  const Vec3 zero(0.0f, 0.0f, 0.0f), one(1.0f, 1.0f, 1.0f);
  const glfx::Color col(1.0f, 1.0f, 1.0f, 1.0f);
  for (int i = 0; i < 200; ++i) in.SetParticle(&zero, &one, &one, &col, 1.0f, 1, 0, 1, 0, 1 + (i * 37) % 5, 0);
  for (int step = 0; step < 3; ++step) {
    in.Move();
    std::vector<int> freeSlots;
    for (int i = 0; i < 200; ++i)
      if (in.Pool()[i].life == 0) freeSlots.push_back(i);
    for (int slot : freeSlots) {
      in.SetParticle(&zero, &one, &one, &col, 1.0f, 1, 0, 1, 0, 9, 0);
      EXPECT_EQ(in.Pool()[slot].life, 9) << "slot " << slot;
    }
  }
}

// Every start lies in its shape, and on it for surfaces; a cone's directions within its angle.
TEST(GlfxExtrasShapes, StartsLieInTheirShapes) {
  using glfx::ShapeKind;
  struct Case {
    const char* what;
    glfx::EmitterShape shape;
  };
  auto shape = [](ShapeKind kind, float radius, Vec3 size, float angle, bool surface) {
    glfx::EmitterShape s;
    s.kind = kind;
    s.radius = radius;
    s.size = size;
    s.angle = angle;
    s.surface = surface;
    return s;
  };
  const Vec3 none(0.0f, 0.0f, 0.0f);
  const Case cases[] = {
      {"point", shape(ShapeKind::Point, 5.0f, none, 0.0f, false)},
      {"sphere", shape(ShapeKind::Sphere, 4.0f, none, 0.0f, false)},
      {"sphere surface", shape(ShapeKind::Sphere, 4.0f, none, 0.0f, true)},
      {"circle", shape(ShapeKind::Circle, 3.0f, none, 0.0f, false)},
      {"circle rim", shape(ShapeKind::Circle, 3.0f, none, 0.0f, true)},
      {"box", shape(ShapeKind::Box, 0.0f, Vec3(2.0f, 4.0f, 6.0f), 0.0f, false)},
      {"box faces", shape(ShapeKind::Box, 0.0f, Vec3(2.0f, 4.0f, 6.0f), 0.0f, true)},
      {"flat box faces", shape(ShapeKind::Box, 0.0f, Vec3(2.0f, 0.0f, 6.0f), 0.0f, true)},
      {"cone", shape(ShapeKind::Cone, 2.0f, none, 30.0f, false)},
      {"cone without a base", shape(ShapeKind::Cone, 0.0f, none, 45.0f, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmitterExtras x = Rate(0.0);
    x.burstCount = 1;
    x.bursts[0] = BurstOf(0.0, 3000);
    x.shape = c.shape;
    const Effect effect = StillEffect(x);
    Instance in;
    ASSERT_TRUE(in.Create(&effect, glfx::PARTICLE_MAX, 11));
    in.Step();
    ASSERT_EQ(in.LiveCount(), 3000);
    const float eps = 1e-4f;
    float spreadX = 0.0f;
    for (int i = 0; i < 3000; ++i) {
      const glfx::Particle& p = in.Pool()[i];
      const Vec3 o(p.pos.x - 1.0f, p.pos.y - 2.0f, p.pos.z - 3.0f);
      const float r = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
      spreadX = std::max(spreadX, std::fabs(o.x));
      const glfx::EmitterShape& s = c.shape;
      switch (s.kind) {
        case ShapeKind::Point:
          ASSERT_EQ(r, 0.0f);
          break;
        case ShapeKind::Sphere:
          ASSERT_LE(r, s.radius + eps);
          if (s.surface) ASSERT_NEAR(r, s.radius, eps);
          break;
        case ShapeKind::Circle:
        case ShapeKind::Cone:
          ASSERT_EQ(o.y, 0.0f);
          ASSERT_LE(r, s.radius + eps);
          if (s.surface) ASSERT_NEAR(r, s.radius, eps);
          break;
        case ShapeKind::Box: {
          const float h[3] = {s.size.x / 2, s.size.y / 2, s.size.z / 2}, v[3] = {o.x, o.y, o.z};
          bool onFace = false;
          for (int a = 0; a < 3; ++a) {
            ASSERT_LE(std::fabs(v[a]), h[a] + eps);
            onFace = onFace || std::fabs(std::fabs(v[a]) - h[a]) <= eps;
          }
          if (s.surface) ASSERT_TRUE(onFace);
          break;
        }
      }
      if (s.kind == ShapeKind::Cone) {
        const float angle = s.angle * 3.14159265f / 180.0f;
        ASSERT_LE(p.theta, angle + eps);
        ASSERT_GE(p.theta, 0.0f);
        // Out of the base: the farther from the axis, the wider the angle.
        if (s.radius > 0.0f) ASSERT_NEAR(p.theta, angle * r / s.radius, 1e-3f);
      }
    }
    if (c.shape.kind != ShapeKind::Point && c.shape.radius + c.shape.size.x > 0.0f)
      EXPECT_GT(spreadX, 0.5f) << "starts spread over the shape";
  }
}

// Lives and radii stay within their ranges, and use them.
TEST(GlfxExtrasRanges, LivesAndRadiiStayInTheirRanges) {
  struct Case {
    int life;
    float lifeRandom;
    float radius;
    float radiusRandom;
    int minLife, maxLife;
    float minRadius, maxRadius;
  };
  const Case cases[] = {
      {100, 20.0f, 5.0f, 2.0f, 80, 120, 3.0f, 7.0f},
      {3, 10.0f, 1.0f, 4.0f, 1, 13, 0.0f, 5.0f},  // at least one update, never a negative radius
  };
  for (const Case& c : cases) {
    EmitterExtras x = Rate(0.0);
    x.burstCount = 1;
    x.bursts[0] = BurstOf(0.0, 2000);
    x.lifeRandom = c.lifeRandom;
    x.radiusRandom = c.radiusRandom;
    Effect effect = StillEffect(x, c.life);
    effect.aEmitter[0].radius = c.radius;
    Instance in;
    ASSERT_TRUE(in.Create(&effect, glfx::PARTICLE_MAX, 5));
    in.Emit();
    int lo = 1 << 30, hi = 0;
    float rlo = 1e9f, rhi = -1e9f;
    for (int i = 0; i < 2000; ++i) {
      const glfx::Particle& p = in.Pool()[i];
      EXPECT_EQ(in.Extras()[i].born, p.life);
      lo = std::min(lo, p.life);
      hi = std::max(hi, p.life);
      rlo = std::min(rlo, p.radius);
      rhi = std::max(rhi, p.radius);
    }
    EXPECT_GE(lo, c.minLife);
    EXPECT_LE(hi, c.maxLife);
    EXPECT_GE(rlo, c.minRadius);
    EXPECT_LE(rhi, c.maxRadius);
    EXPECT_LE(lo, c.minLife + 2) << "the range is used";
    EXPECT_GE(hi, c.maxLife - 2);
    EXPECT_LT(rlo, c.minRadius + 0.1f);
    EXPECT_GT(rhi, c.maxRadius - 0.1f);
  }
}

// v += a, then pos += v, every update: after n updates the offset is a·n(n+1)/2.
// Drag takes its share of the particle's own speed and of what forces gave it.
TEST(GlfxExtrasForces, AccelerationFollowsItsClosedFormAndDragSlows) {
  EmitterExtras x = Rate(0.0);
  x.burstCount = 1;
  x.bursts[0] = BurstOf(0.0, 1);
  x.acceleration = Vec3(0.01f, -0.02f, 0.005f);
  const Effect effect = StillEffect(x);
  Instance in;
  ASSERT_TRUE(in.Create(&effect, 16, 1));
  for (int n = 1; n <= 120; ++n) {
    in.Step();
    const glfx::Particle& p = in.Pool()[0];
    const double k = n * (n + 1) / 2.0;
    ASSERT_NEAR(p.pos.x, 1.0 + 0.01 * k, 1e-3 + 1e-5 * k) << n;
    ASSERT_NEAR(p.pos.y, 2.0 - 0.02 * k, 1e-3 + 1e-5 * k) << n;
    ASSERT_NEAR(p.pos.z, 3.0 + 0.005 * k, 1e-3 + 1e-5 * k) << n;
  }

  EmitterExtras d = Rate(0.0);
  d.burstCount = 1;
  d.bursts[0] = BurstOf(0.0, 1);
  d.drag = 0.25f;
  Effect moving = StillEffect(d);
  moving.aEmitter[0].speed = Vec3(2.0f, 2.0f, 2.0f);
  Instance m;
  ASSERT_TRUE(m.Create(&moving, 16, 1));
  for (int n = 1; n <= 5; ++n) {
    m.Step();
    EXPECT_FLOAT_EQ(m.Pool()[0].speed.y, 2.0f * std::pow(0.75f, static_cast<float>(n)));
  }
}

// The turbulence has no sources or sinks, stays bounded, and moves particles.
TEST(GlfxExtrasForces, NoiseIsDivergenceFreeAndBounded) {
  glfx::Random r;
  r.Seed(3);
  const float h = 1e-2f;
  for (int i = 0; i < 200; ++i) {
    const Vec3 p(r.Next() / 3000.0f - 5.0f, r.Next() / 3000.0f - 5.0f, r.Next() / 3000.0f - 5.0f);
    auto f = [](Vec3 q) { return glfx::NoiseField(q); };
    const float div = (f(Vec3(p.x + h, p.y, p.z)).x - f(Vec3(p.x - h, p.y, p.z)).x +
                       f(Vec3(p.x, p.y + h, p.z)).y - f(Vec3(p.x, p.y - h, p.z)).y +
                       f(Vec3(p.x, p.y, p.z + h)).z - f(Vec3(p.x, p.y, p.z - h)).z) /
                      (2 * h);
    ASSERT_NEAR(div, 0.0f, 2e-3f) << p.x << " " << p.y << " " << p.z;
    const Vec3 v = f(p);
    ASSERT_LE(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 2.6f);
  }
  for (float x : {0.0f, 0.5f, 1.5707964f, 3.0f, -4.0f, 100.0f, 12345.6f})
    EXPECT_NEAR(glfx::NoiseSin(x), std::sin(static_cast<double>(x)), 2e-6) << x;

  EmitterExtras x = Rate(0.0);
  x.burstCount = 1;
  x.bursts[0] = BurstOf(0.0, 1);
  x.hasNoise = true;
  x.noise.strength = 0.5f;
  x.noise.frequency = 0.1f;
  const Effect effect = StillEffect(x);
  Instance in;
  ASSERT_TRUE(in.Create(&effect, 16, 1));
  for (int n = 0; n < 30; ++n) in.Step();
  const Vec3 at = in.Pool()[0].pos;
  EXPECT_GT(std::fabs(at.x - 1.0f) + std::fabs(at.y - 2.0f) + std::fabs(at.z - 3.0f), 1.0f);
}

// An emitter with extras draws from a stream of its own: the record-only
// emitters beside it get the very particles they would get alone, and a
// seed repeats everything.
TEST(GlfxExtrasStreams, OwnStreamsLeaveTheOthersAloneAndRepeat) {
  Effect plain;
  plain.aEmitter[0] = glfx::DefaultEmitter();
  plain.aEmitter[2] = glfx::DefaultEmitter();
  plain.aEmitter[2].life = 30;
  Effect mixed = plain;
  mixed.aEmitter[1] = glfx::DefaultEmitter();
  mixed.aExtras[1] = Rate(500.0);
  mixed.aExtras[1].shape.kind = glfx::ShapeKind::Sphere;
  mixed.aExtras[1].shape.radius = 3.0f;
  mixed.aExtras[1].lifeRandom = 10.0f;

  auto recordParticles = [](const Instance& in) {
    std::vector<std::pair<float, float>> angles;
    for (int i = 0; i < in.Capacity(); ++i)
      if (in.Pool()[i].life != 0 && in.Extras()[i].slot < 0) angles.emplace_back(in.Pool()[i].theta, in.Pool()[i].phy);
    std::sort(angles.begin(), angles.end());
    return angles;
  };
  Instance a, b, c;
  ASSERT_TRUE(a.Create(&plain, glfx::PARTICLE_MAX, 42));
  ASSERT_TRUE(b.Create(&mixed, glfx::PARTICLE_MAX, 42));
  ASSERT_TRUE(c.Create(&mixed, glfx::PARTICLE_MAX, 42));
  for (int k = 0; k < 60; ++k) {
    a.Step();
    b.Step();
    c.Step();
  }
  EXPECT_EQ(recordParticles(a), recordParticles(b));
  EXPECT_EQ(0, std::memcmp(b.Pool(), c.Pool(), sizeof(glfx::Particle) * b.Capacity()));
  // A restart with the same seed plays the same again.
  c.Restart(42);
  for (int k = 0; k < 60; ++k) c.Step();
  EXPECT_EQ(0, std::memcmp(b.Pool(), c.Pool(), sizeof(glfx::Particle) * b.Capacity()));
}

// A slot taken out of use takes its extras particles with it; the record's stay.
TEST(GlfxExtrasStreams, AnEmitterGoneTakesItsParticles) {
  Effect e;
  e.aEmitter[0] = glfx::DefaultEmitter();
  e.aEmitter[1] = glfx::DefaultEmitter();
  e.aExtras[1] = Rate(125.0);
  Instance in;
  ASSERT_TRUE(in.Create(&e, glfx::PARTICLE_MAX, 3));
  for (int k = 0; k < 10; ++k) in.Step();
  EXPECT_EQ(in.LiveCount(), 10 + 20);
  e.aEmitter[1].inUse = 0;
  in.Step();
  EXPECT_EQ(in.LiveCount(), 11);
  e.aEmitter[0].inUse = 0;
  in.Step();
  EXPECT_EQ(in.LiveCount(), 11) << "the record's particles live on";
  // Back in use: its clock starts over.
  e.aEmitter[1].inUse = 1;
  in.Step();
  EXPECT_EQ(in.ClockUpdates(1), 1u);
}

// Every particle born in the emission pass carries its emitter's slot as its
// owner, with extras or without; `slot` keeps telling extras particles only.
// Exchanging two slots (records and extras in the effect, tags, clocks and
// streams in the instance) then plays on exactly as before, the two slots'
// numbers exchanged: the same particles, wherever in the pool they land.
TEST(GlfxExtrasStreams, SwappedSlotsPlayOnAsBeforeWithTheirNumbersExchanged) {
  Effect e;
  e.aEmitter[0] = glfx::DefaultEmitter();  // the record's own rules, the shared stream
  e.aEmitter[1] = glfx::DefaultEmitter();
  e.aEmitter[1].life = 90;
  e.aExtras[1] = Rate(250.0);
  e.aExtras[1].acceleration = Vec3(0.0f, 0.02f, 0.0f);
  e.aExtras[1].lifeRandom = 20.0f;
  e.aEmitter[4] = glfx::DefaultEmitter();
  e.aEmitter[4].life = 60;
  e.aEmitter[4].center = Vec3(30.0f, 0.0f, 0.0f);
  e.aExtras[4] = Rate(125.0);
  e.aExtras[4].drag = 0.1f;
  e.aExtras[4].radiusRandom = 2.0f;
  Instance plain, swapped;
  ASSERT_TRUE(plain.Create(&e, glfx::PARTICLE_MAX, 11));
  ASSERT_TRUE(swapped.Create(&e, glfx::PARTICLE_MAX, 11));
  for (int k = 0; k < 30; ++k) {
    plain.Step();
    swapped.Step();
  }
  for (int i = 0; i < plain.Capacity(); ++i) {
    if (plain.Pool()[i].life == 0) continue;
    const glfx::ParticleExtra& x = plain.Extras()[i];
    EXPECT_TRUE(x.owner == 0 || x.owner == 1 || x.owner == 4) << i;
    EXPECT_EQ(x.slot, x.owner == 0 ? -1 : x.owner) << i;
  }
  Effect exchanged = e;
  std::swap(exchanged.aEmitter[1], exchanged.aEmitter[4]);
  std::swap(exchanged.aExtras[1], exchanged.aExtras[4]);
  swapped.SetEffect(&exchanged);
  swapped.SwapSlots(1, 4);
  EXPECT_EQ(swapped.ClockUpdates(4), plain.ClockUpdates(1));
  for (int k = 0; k < 50; ++k) {
    plain.Step();
    swapped.Step();
  }
  // Every live particle with its state and its tags, the swapped run's slots named as the plain run's.
  auto particles = [](const Instance& in, bool exchange) {
    auto back = [exchange](int s) { return exchange && (s == 1 || s == 4) ? 5 - s : s; };
    std::vector<std::string> out;
    for (int i = 0; i < in.Capacity(); ++i) {
      if (in.Pool()[i].life == 0) continue;
      glfx::ParticleExtra x = in.Extras()[i];
      // A particle without extras carries only its tags; the rest is whatever its pool slot last held.
      if (x.slot < 0) x = glfx::ParticleExtra{Vec3(0.0f, 0.0f, 0.0f), -1, 0, 0.0f, 0.0f, 0, x.owner};
      x.slot = back(x.slot);
      x.owner = back(x.owner);
      std::string bytes(reinterpret_cast<const char*>(&in.Pool()[i]), sizeof(glfx::Particle));
      bytes.append(reinterpret_cast<const char*>(&x), sizeof x);
      out.push_back(bytes);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> expected = particles(plain, false);
  EXPECT_GT(expected.size(), 100u);
  EXPECT_TRUE(particles(swapped, true) == expected);
  EXPECT_FALSE(particles(swapped, false) == expected) << "the tags did change";
}

// The effect's pass first, then each own-blend emitter in slot order, one
// batch each, back to front when asked.
TEST(GlfxExtrasDrawing, OwnBlendEmittersDrawAfterTheEffectsPass) {
  Effect e;
  e.bAdd = true;
  for (int s = 0; s < 3; ++s) {
    e.aEmitter[s] = glfx::DefaultEmitter();
    e.aEmitter[s].textureIndex = s;
  }
  e.aExtras[0].blend = glfx::EmitterBlend::Alpha;  // after the effect's pass, though the lowest slot
  e.aExtras[0].sort = glfx::EmitterSort::BackToFront;
  e.aExtras[2].blend = glfx::EmitterBlend::Subtractive;
  Instance in;
  ASSERT_TRUE(in.Create(&e, glfx::PARTICLE_MAX, 9));
  for (int k = 0; k < 20; ++k) in.Step();
  glfx::Matrix view, billboard;
  view = glfx::MatrixLookAtLH(Vec3(0.0f, 10.0f, -50.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
  ASSERT_TRUE(glfx::BillboardMatrix(view, billboard));
  std::vector<glfx::QuadVertex> vertices(4 * 60);
  std::vector<glfx::QuadBatch> batches(60);
  glfx::QuadTarget t;
  t.vertices = vertices.data();
  t.maxQuads = 60;
  t.batches = batches.data();
  t.maxBatches = 60;
  ASSERT_TRUE(glfx::FillQuads(in, billboard, 3, nullptr, t));
  ASSERT_EQ(t.batchesWritten, 3u);
  EXPECT_EQ(batches[0].texture_index, 1);
  EXPECT_EQ(batches[0].blend, static_cast<std::uint32_t>(GLFX_BLEND_ADDITIVE));
  EXPECT_EQ(batches[1].texture_index, 0);
  EXPECT_EQ(batches[1].blend, static_cast<std::uint32_t>(GLFX_BLEND_ALPHA));
  EXPECT_EQ(batches[2].texture_index, 2);
  EXPECT_EQ(batches[2].blend, static_cast<std::uint32_t>(GLFX_BLEND_SUBTRACTIVE));
  // Slot 0's squares from the farthest to the nearest along the view.
  const Vec3 forward(billboard._31, billboard._32, billboard._33);
  float last = 1e30f;
  for (std::uint32_t q = batches[1].first_quad; q < batches[1].first_quad + batches[1].quad_count; ++q) {
    Vec3 c(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 4; ++k) c += Vec3(vertices[4 * q + k].pos[0], vertices[4 * q + k].pos[1], vertices[4 * q + k].pos[2]);
    const float depth = (c.x * forward.x + c.y * forward.y + c.z * forward.z) / 4.0f;
    EXPECT_LE(depth, last + 1e-3f);
    last = depth;
  }
}
