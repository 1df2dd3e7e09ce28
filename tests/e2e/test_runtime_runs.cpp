// The runtime plays what the editor shows: for one effect, seed and number
// of updates, the library's live particles are the editor's dumped ones,
// slot for slot and bit for bit, for effects using every switch and both
// file kinds.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glimmerloom/glfx.h>

#include "editor/effect_file.h"
#include "editor/emitter_file.h"
#include "tests/e2e/run_editor.h"

namespace {

// An effect of several emitters and textures with the given switches.
EFFECT SwitchedEffect(bool add, bool sub, bool autoRotation, bool lighting) {
  EFFECT e;
  e.textures = {{"a.png", "data\\TEXTURE\\effect001.jpg"}, {"b.png", "data\\TEXTURE\\effect002.jpg"},
                {"c.png", "c.png"}};
  const int slots[] = {0, 5, 31};
  for (int n = 0; n < 3; ++n) {
    EMITTER& em = e.aEmitter[slots[n]];
    em = glfx::DefaultEmitter();
    em.center = D3DXVECTOR3(10.0f * n, -3.0f, 2.5f * n);
    em.speed = D3DXVECTOR3(0.5f + n, 1.25f, 0.75f);
    em.velocity = D3DXVECTOR3(0.99f, 1.01f - 0.02f * n, 0.97f);
    em.color = D3DXCOLOR(0.9f, 0.4f + 0.2f * n, 0.1f, 0.8f);
    em.radius = 3.0f + n;
    em.theta = 300 + 100 * n;
    em.theta_offset = 20 * n;
    em.phy = 628 - 200 * n;
    em.phy_offset = -40 * n;
    em.life = 70 + 30 * n;
    em.textureIndex = n;
  }
  e.nEmitterNum = 3;
  e.gravity = D3DXVECTOR3(0.0f, -0.003f, 0.0f);
  e.ambient = D3DXVECTOR3(0.02f, 0.0f, -0.01f);
  e.rotation = D3DXVECTOR3(0.01f, 0.03f, -0.02f);
  e.bAdd = add;
  e.bSub = sub;
  e.bAutoRotation = autoRotation;
  e.bLighting = lighting;
  e.field.rows = e.field.columns = e.wall.rows = e.wall.columns = 50;
  e.field.blockSize = e.wall.blockSize = 10.0f;
  return e;
}

struct Play {
  std::vector<glfx_particle> particles;
  std::vector<std::string> textures;  // the effect's table, by name
};

// The library's live particles after `updates` updates with `seed`.
Play Played(const std::string& path, std::uint32_t seed, std::uint32_t updates) {
  glfx_context* ctx = nullptr;
  EXPECT_EQ(glfx_context_create(nullptr, &ctx), GLFX_OK);
  glfx_effect* fx = nullptr;
  glfx_error err;
  EXPECT_EQ(glfx_effect_load_file(ctx, path.c_str(), &fx, &err), GLFX_OK) << err.message;
  Play play;
  std::vector<glfx_particle>& out = play.particles;
  if (fx) {
    for (std::uint32_t i = 0; i < glfx_effect_texture_count(fx); ++i) {
      glfx_texture_info t;
      glfx_effect_texture(fx, i, &t);
      play.textures.push_back(t.name);
    }
    glfx_instance_desc d = glfx_instance_desc();
    d.seed = seed;
    glfx_instance* inst = nullptr;
    EXPECT_EQ(glfx_instance_create(fx, &d, &inst), GLFX_OK);
    glfx_instance_step(inst, updates);
    out.resize(glfx_instance_capacity(inst));
    out.resize(glfx_instance_read_particles(inst, out.data(), static_cast<std::uint32_t>(out.size())));
    glfx_instance_destroy(inst);
  }
  glfx_effect_destroy(fx);
  glfx_context_destroy(ctx);
  return play;
}

float F(const nlohmann::json& v) { return static_cast<float>(v.get<double>()); }

// The editor numbers textures in its own table (a loaded effect's join it),
// the library in the effect's: the same texture has the same name in both.
void ExpectSameParticles(const nlohmann::json& dump, const Play& play) {
  const std::vector<glfx_particle>& played = play.particles;
  const nlohmann::json& slots = dump["particles"]["slots"];
  ASSERT_EQ(slots.size(), played.size());
  ASSERT_GT(played.size(), 50u);
  for (std::size_t i = 0; i < played.size(); ++i) {
    const nlohmann::json& s = slots[i];
    const glfx_particle& p = played[i];
    SCOPED_TRACE("slot " + std::to_string(p.slot));
    ASSERT_EQ(s["index"].get<std::uint32_t>(), p.slot);
    EXPECT_EQ(s["life"].get<int>(), p.life);
    ASSERT_LT(static_cast<std::size_t>(p.texture), play.textures.size());
    EXPECT_EQ(dump["textures"][s["textureIndex"].get<int>()].get<std::string>(), play.textures[p.texture]);
    EXPECT_EQ(F(s["radius"]), p.radius);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(F(s["pos"][k]), p.position[k]);
      EXPECT_EQ(F(s["rotation"][k]), p.rotation[k]);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(F(s["color"][k]), p.color[k]);
  }
}

}  // namespace

TEST(RuntimeRun, TheLibraryPlaysTheEditorsParticles) {
  struct Case {
    const char* what;
    bool add, sub, autoRotation, lighting;
    std::uint32_t seed, updates;
  };
  const Case cases[] = {
      {"additive", true, false, false, false, 7, 150},
      {"subtractive, turning", false, true, true, false, 123456, 90},
      {"plain alpha, lit, turning", false, false, true, true, 4000000000u, 200},
  };
  const std::string dir = e2e::FreshDir("runtime-parity");
  // The third texture beside the effect; the others by their built-in names.
  std::filesystem::copy_file(GLIMMERLOOM_SOURCE_DIR "/data/TEXTURE/effect003.jpg", dir + "/c.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/fx.glfx", dump = dir + "/dump.json";
    std::string error;
    ASSERT_TRUE(WriteEffectFile(path, SwitchedEffect(c.add, c.sub, c.autoRotation, c.lighting), error)) << error;
    const e2e::RunResult r =
        e2e::RunEditor("--headless --fixed-step --answer ok --seed " + std::to_string(c.seed) + " --frames " +
                       std::to_string(c.updates) + " --dump-state '" + dump + "' '" + path + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectSameParticles(e2e::ReadDump(dump), Played(path, c.seed, c.updates));
  }

  // An emitter file plays as the editor shows it after opening it.
  EmitterFileData data;
  data.emitter = glfx::DefaultEmitter();
  data.emitter.theta = 157;
  data.emitter.life = 80;
  data.emitter.textureIndex = 13;
  data.gravity = D3DXVECTOR3(0.0f, -0.01f, 0.0f);
  const std::string bin = dir + "/one.bin", dump = dir + "/bin.json", script = dir + "/open.txt";
  std::string error;
  ASSERT_TRUE(WriteEmitterFile(bin.c_str(), data, error)) << error;
  // Opened through the menu before the first update (a drop or the command line reads the record alone).
  e2e::WriteFile(script, "@1 file \"" + bin + "\"\n@1 menu 40002\n");
  const e2e::RunResult r = e2e::RunEditor("--headless --fixed-step --answer ok --seed 99 --frames 120 --script '" +
                                          script + "' --dump-state '" + dump + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectSameParticles(e2e::ReadDump(dump), Played(bin, 99, 120));
}
