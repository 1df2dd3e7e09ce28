// A particle's look over its life: the colour gradient, the size curve, the
// random start colour, spin and flipbook frames, read at stated updates,
// and the quads drawn from them.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "glfx/instance.h"
#include "glfx/look.h"
#include "glfx/quads.h"
#include "fixtures.h"

namespace {

using glfx::Color;
using glfx::Effect;
using glfx::EmitterExtras;
using glfx::Instance;
using glfx::ParticleLook;
using glfx::Vec3;

// One emitter in slot 0, still, one particle an update, with `life`.
Effect LookEffect(const EmitterExtras& extras, int life = 100) {
  Effect e;
  e.aEmitter[0] = glfx::DefaultEmitter();
  e.aEmitter[0].speed = Vec3(0.0f, 0.0f, 0.0f);
  e.aEmitter[0].life = life;
  e.aEmitter[0].color = Color(0.8f, 0.6f, 0.4f, 1.0f);
  e.aEmitter[0].radius = 2.0f;
  e.aExtras[0] = extras;
  return e;
}

// The look of the first particle (pool slot 0, born in update 1) after `updates` updates.
ParticleLook FirstAfter(const Effect& effect, int updates) {
  Instance in;
  EXPECT_TRUE(in.Create(&effect, glfx::PARTICLE_MAX, 3));
  for (int k = 0; k < updates; ++k) in.Step();
  EXPECT_TRUE(in.HasLook(0));
  return in.Look(0);
}

EmitterExtras Gradient(Color a, Color b) {
  EmitterExtras x;
  x.colorKeyCount = 2;
  x.colorKeys[0] = {0.0f, a};
  x.colorKeys[1] = {1.0f, b};
  return x;
}

}  // namespace

TEST(GlfxLook, ColourOverLifeMultipliesTheStartColourAndReplacesTheFade) {
  const Effect effect = LookEffect(Gradient(Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.0f, 0.5f, 0.0f, 0.5f)));
  const Color start = effect.aEmitter[0].color;
  // Life 100, after update 50: t = 0.5, the mean of the two keys.
  const ParticleLook half = FirstAfter(effect, 50);
  EXPECT_FLOAT_EQ(half.color.r, start.r * 0.5f);
  EXPECT_FLOAT_EQ(half.color.g, start.g * 0.75f);
  EXPECT_FLOAT_EQ(half.color.b, start.b * 0.5f);
  EXPECT_FLOAT_EQ(half.color.a, start.a * 0.75f);
  // Its last drawn update: t = 99/100, nearly the last key.
  const ParticleLook end = FirstAfter(effect, 99);
  EXPECT_NEAR(end.color.r, start.r * 0.01f, 1e-6f);
  EXPECT_NEAR(end.color.g, start.g * 0.505f, 1e-6f);

  // The particle's own colour stays its start colour while the gradient
  // colours it; taking the gradient away brings the record's fade back at once.
  Effect edited = effect;
  Instance in;
  ASSERT_TRUE(in.Create(&edited, glfx::PARTICLE_MAX, 3));
  for (int k = 0; k < 10; ++k) in.Step();
  EXPECT_EQ(in.Pool()[0].color, start);
  edited.aExtras[0].colorKeyCount = 0;
  in.Step();
  EXPECT_LT(in.Pool()[0].color.r, start.r);

  // Keys hold before the first and after the last; components are clamped as drawn.
  EmitterExtras x;
  x.colorKeyCount = 3;
  x.colorKeys[0] = {0.25f, Color(2.0f, 1.0f, 1.0f, 1.0f)};
  x.colorKeys[1] = {0.5f, Color(1.0f, 0.0f, 1.0f, 1.0f)};
  x.colorKeys[2] = {0.75f, Color(0.5f, 0.5f, 0.5f, 0.5f)};
  const Effect held = LookEffect(x);
  EXPECT_FLOAT_EQ(FirstAfter(held, 10).color.r, 1.0f);  // 0.8 · 2, clamped
  EXPECT_FLOAT_EQ(FirstAfter(held, 50).color.g, 0.0f);
  EXPECT_FLOAT_EQ(FirstAfter(held, 90).color.a, 0.5f);
}

TEST(GlfxLook, SizeOverLifeEqualsEachKeyAtItsAge) {
  EmitterExtras x;
  x.sizeKeyCount = 3;
  x.sizeKeys[0] = {0.25f, 3.0f};
  x.sizeKeys[1] = {0.5f, 1.0f};
  x.sizeKeys[2] = {0.75f, 0.5f};
  const Effect effect = LookEffect(x);
  const float r = effect.aEmitter[0].radius;
  struct Case {
    int update;
    float factor;
  };
  for (const Case& c : {Case{10, 3.0f}, Case{25, 3.0f}, Case{50, 1.0f}, Case{75, 0.5f}, Case{99, 0.5f}})
    EXPECT_FLOAT_EQ(FirstAfter(effect, c.update).radius, r * c.factor) << "after update " << c.update;
  // Linear between keys: t = 0.3 lies a fifth of the way from 3 to 1.
  EXPECT_NEAR(FirstAfter(effect, 30).radius, r * 2.6f, 1e-5f);
}

TEST(GlfxLook, SpinTurnsByItsRateFromTheStartAngle) {
  EmitterExtras x;
  x.hasRotation = true;
  x.rotation.start[0] = x.rotation.start[1] = 30.0;
  x.rotation.spin[0] = x.rotation.spin[1] = 45.0;
  // After 125 updates (2 s): start + 2 · spin.
  EXPECT_FLOAT_EQ(FirstAfter(LookEffect(x, 100000), 125).angle, 120.0f);

  // Ranges: every particle's angle is its own start plus 2 s of its own spin.
  x.rotation.start[0] = -10.0;
  x.rotation.start[1] = 20.0;
  x.rotation.spin[0] = -90.0;
  x.rotation.spin[1] = 90.0;
  const Effect ranged = LookEffect(x, 100000);
  Instance in;
  ASSERT_TRUE(in.Create(&ranged, glfx::PARTICLE_MAX, 3));
  for (int k = 0; k < 125; ++k) in.Step();
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 125; ++i) {
    const glfx::ParticleExtra& e = in.Extras()[i];
    ASSERT_GE(e.angle, -10.0f);
    ASSERT_LE(e.angle, 20.0f);
    ASSERT_GE(e.spin, -90.0f);
    ASSERT_LE(e.spin, 90.0f);
    const double lived = 125 - i;
    ASSERT_NEAR(in.Look(i).angle, e.angle + e.spin * lived * 0.016, 1e-3) << "particle " << i;
    lowest = std::min(lowest, e.spin);
    highest = std::max(highest, e.spin);
  }
  EXPECT_LT(lowest, -45.0f);
  EXPECT_GT(highest, 45.0f);
}

TEST(GlfxLook, FlipbookFrames) {
  struct Case {
    const char* what;
    int columns, rows;
    double fps;
    bool loop;
    int update;
    int frame;
  };
  const Case cases[] = {
      {"over life, first update", 2, 2, 0.0, true, 1, 0},
      {"over life, a quarter", 2, 2, 0.0, true, 25, 1},
      {"over life, a half", 2, 2, 0.0, true, 50, 2},
      {"over life, three quarters", 2, 2, 0.0, true, 75, 3},
      {"over life, last update", 2, 2, 0.0, true, 99, 3},
      {"31.25 fps: a frame every 2 updates", 4, 1, 31.25, true, 3, 1},
      {"looping, back to frame 0", 4, 1, 31.25, true, 8, 0},
      {"not looping, holds the last", 4, 1, 31.25, false, 40, 3},
  };
  for (const Case& c : cases) {
    EmitterExtras x;
    x.hasFlipbook = true;
    x.flipbook.columns = c.columns;
    x.flipbook.rows = c.rows;
    x.flipbook.fps = c.fps;
    x.flipbook.loop = c.loop;
    const ParticleLook look = FirstAfter(LookEffect(x), c.update);
    EXPECT_EQ(look.frame, c.frame) << c.what;
    // Frames row by row from the top left.
    const float w = 1.0f / static_cast<float>(c.columns), h = 1.0f / static_cast<float>(c.rows);
    EXPECT_FLOAT_EQ(look.uv[0], static_cast<float>(c.frame % c.columns) * w) << c.what;
    EXPECT_FLOAT_EQ(look.uv[1], static_cast<float>(c.frame / c.columns) * h) << c.what;
    EXPECT_FLOAT_EQ(look.uv[2] - look.uv[0], w) << c.what;
    EXPECT_FLOAT_EQ(look.uv[3] - look.uv[1], h) << c.what;
  }

  // A random start frame: each particle starts somewhere, and all frames come up.
  EmitterExtras x;
  x.hasFlipbook = true;
  x.flipbook.columns = 4;
  x.flipbook.rows = 2;
  x.flipbook.randomStart = true;
  x.hasRate = true;
  x.rate = 6250.0;  // 100 an update
  const Effect effect = LookEffect(x);
  Instance in;
  ASSERT_TRUE(in.Create(&effect, glfx::PARTICLE_MAX, 3));
  in.Step();
  bool seen[8] = {};
  for (int i = 0; i < 100; ++i) {
    const int f = in.Look(i).frame;
    ASSERT_GE(f, 0);
    ASSERT_LT(f, 8);
    EXPECT_EQ(f, in.Extras()[i].frame);  // t = 1/100: no frame played yet
    seen[f] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

TEST(GlfxLook, RandomStartColoursLieBetweenTheTwoAndRepeatWithTheSeed) {
  EmitterExtras x;
  x.hasColorRandom = true;
  x.colorRandom = Color(0.2f, 1.0f, 0.4f, 0.0f);
  x.hasRate = true;
  x.rate = 6250.0;
  const Effect effect = LookEffect(x, 1000);
  const Color a = effect.aEmitter[0].color, b = x.colorRandom;
  Instance one, two;
  ASSERT_TRUE(one.Create(&effect, glfx::PARTICLE_MAX, 9));
  ASSERT_TRUE(two.Create(&effect, glfx::PARTICLE_MAX, 9));
  one.Step();
  two.Step();
  float lowR = 1.0f, highR = 0.0f;
  for (int i = 0; i < 100; ++i) {
    // Before its first fade step is taken out: the colour it was born with plus one step back.
    const glfx::Particle& p = one.Pool()[i];
    Color c = p.color;
    c += p.colorStep;
    const float u = (c.r - a.r) / (b.r - a.r);
    ASSERT_GE(u, -1e-5f);
    ASSERT_LE(u, 1.0f + 1e-5f);
    // One point between the two colours, the same for every component.
    EXPECT_NEAR(c.g, a.g + (b.g - a.g) * u, 1e-5f);
    EXPECT_NEAR(c.b, a.b + (b.b - a.b) * u, 1e-5f);
    EXPECT_NEAR(c.a, a.a + (b.a - a.a) * u, 1e-5f);
    lowR = std::min(lowR, c.r);
    highR = std::max(highR, c.r);
  }
  EXPECT_LT(lowR, 0.3f);
  EXPECT_GT(highR, 0.7f);
  EXPECT_EQ(std::memcmp(one.Pool(), two.Pool(), sizeof(glfx::Particle) * 100), 0);
}

// The quad of a particle with a look: turned by its angle, sized by its
// curve, coloured by its gradient, textured with its frame.
TEST(GlfxLook, QuadsDrawTheLook) {
  EmitterExtras x = Gradient(Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 0.0f, 0.0f, 1.0f));
  x.sizeKeyCount = 2;
  x.sizeKeys[0] = {0.0f, 1.0f};
  x.sizeKeys[1] = {1.0f, 3.0f};
  x.hasRotation = true;
  x.rotation.start[0] = x.rotation.start[1] = 0.0;
  x.rotation.spin[0] = x.rotation.spin[1] = 187.5;  // 3 degrees an update
  x.hasFlipbook = true;
  x.flipbook.columns = 2;
  x.flipbook.rows = 2;
  const Effect effect = LookEffect(x);
  Instance in;
  ASSERT_TRUE(in.Create(&effect, glfx::PARTICLE_MAX, 3));
  for (int k = 0; k < 50; ++k) in.Step();

  std::vector<glfx::QuadVertex> vertices(4 * 64);
  std::vector<glfx::QuadBatch> batches(8);
  glfx::QuadTarget target;
  target.vertices = vertices.data();
  target.maxQuads = 64;
  target.batches = batches.data();
  target.maxBatches = 8;
  ASSERT_TRUE(glfx::FillQuads(in, glfx::Matrix(), 2, nullptr, target));
  const ParticleLook look = in.Look(0);
  ASSERT_FLOAT_EQ(look.radius, 2.0f * 2.0f);  // t = 0.5: half way from 1 to 3
  ASSERT_FLOAT_EQ(look.angle, 150.0f);
  const glfx::QuadVertex* q = vertices.data();  // slot 0's quad comes first
  const Vec3 centre = in.Pool()[0].pos;
  // The top-right corner: at r·√2, 45° + the angle from the x axis.
  const double dx = q[1].pos[0] - centre.x, dy = q[1].pos[1] - centre.y;
  EXPECT_NEAR(std::hypot(dx, dy), 4.0 * std::sqrt(2.0), 1e-4);
  EXPECT_NEAR(std::atan2(dy, dx) * 180.0 / 3.14159265358979, 195.0 - 360.0, 1e-3);
  // Frame 2 of 2 x 2: the bottom-left quarter of the texture.
  EXPECT_FLOAT_EQ(q[0].uv[0], 0.0f);
  EXPECT_FLOAT_EQ(q[0].uv[1], 0.5f);
  EXPECT_FLOAT_EQ(q[3].uv[0], 0.5f);
  EXPECT_FLOAT_EQ(q[3].uv[1], 1.0f);
  EXPECT_EQ(q[0].rgba, glfx::PackRgba(look.color));
  EXPECT_FLOAT_EQ(look.color.g, 0.6f * 0.5f);

  // The culling box holds the drawn (grown) square.
  Vec3 lo, hi;
  ASSERT_TRUE(glfx::ParticleBounds(in, lo, hi));
  EXPECT_LE(lo.x, centre.x - 4.0f * 1.41f);
}

// Through the C API: a game reads what is drawn beside what is simulated.
TEST(GlfxLook, TheCApiReadsEachParticlesLook) {
  glfx_context* ctx = nullptr;
  ASSERT_EQ(glfx_context_create(nullptr, &ctx), GLFX_OK);
  std::string text = fixtures::Document(
      {{"speed", "[0, 0, 0]"},
       {"color", "[2, 0.5, 0.25, 1]"},
       {"extras", R"({"size_over_life": [{"t": 0, "value": 1}, {"t": 1, "value": 3}],
                      "flipbook": {"columns": 2, "rows": 2}, "rotation": {"start": [10, 10], "spin": [62.5, 62.5]}})"}});
  text.replace(text.find("\"version\": 1"), 12, "\"version\": 2");
  glfx_effect* fx = fixtures::Load(ctx, text);
  ASSERT_NE(fx, nullptr);
  glfx_instance* inst = nullptr;
  ASSERT_EQ(glfx_instance_create(fx, nullptr, &inst), GLFX_OK);
  glfx_instance_step(inst, 50);
  std::vector<glfx_particle> particles(64);
  std::vector<glfx_particle_look> looks(64);
  const uint32_t n = glfx_instance_read_particles(inst, particles.data(), 64);
  ASSERT_EQ(n, 50u);
  ASSERT_EQ(glfx_instance_read_looks(inst, looks.data(), 64), n);
  // The first particle, born in update 1, at t = 0.5.
  EXPECT_EQ(looks[0].slot, particles[0].slot);
  EXPECT_FLOAT_EQ(looks[0].radius, particles[0].radius * 2.0f);
  EXPECT_EQ(looks[0].frame, 2);
  EXPECT_FLOAT_EQ(looks[0].angle, 10.0f + 62.5f * 0.8f);
  EXPECT_FLOAT_EQ(looks[0].color[0], 1.0f) << "clamped as drawn";
  EXPECT_NEAR(particles[0].color[0], 2.0f * 0.5f, 1e-5f) << "the fade, without a gradient";
  EXPECT_EQ(glfx_instance_read_looks(inst, looks.data(), 3), 3u);
  EXPECT_EQ(glfx_instance_read_looks(nullptr, looks.data(), 3), 0u);
  glfx_instance_destroy(inst);
  glfx_effect_destroy(fx);
  glfx_context_destroy(ctx);
}
