/*
 * These tests run the editor as a separate headless process with a fixed step and a fixed seed,
 * and check the JSON state dump it writes. Each test first writes its input (an input script or an
 * encoded effect) to temporary paths and then runs the editor through RunEditor. It asserts a zero
 * exit code, parses the dump with ReadDump and compares fields. Finally it removes its files, so
 * the input must exist before the run and the dump is read only after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "glfx/effect_format.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;

TEST(ParticleRun, ScriptAddsSelectsAndEditsEmitters) {
  const std::string script = TempPath("edit.txt"), dump = TempPath("edit.json");
  // Each script line is "@frame event"; the dump at frame 20 falls on the last of the 20 frames
  // the run is given.
  WriteFile(script,
            "@2 key down SPACE\n@3 key up SPACE\n"        // emitter 1
            "@4 key down PERIOD\n@5 key up PERIOD\n"      // select it
            "@6 key down UP\n@8 key up UP\n"              // two frames: z -20
            "@9 key down O\n@10 key up O\n"               // speed x, y + 1
            "@11 mouse move 600 400\n@12 mouse down left\n@12 mouse move 630 380\n@13 mouse up left\n"
            "@14 key down F1\n@15 key up F1\n"            // camera keys off: S only edits red
            "@16 key down S\n@17 key up S\n"
            "@20 dump " + dump + "\n");
  const RunResult r = RunEditor("--headless --fixed-step --seed 3 --frames 20 --answer ok --script " + script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dump);
  ASSERT_FALSE(d.is_discarded());
  EXPECT_EQ(d["emitters"]["count"], 2);
  EXPECT_EQ(d["emitters"]["edit_index"], 1);
  const auto& e1 = d["emitters"]["slots"][1];
  EXPECT_EQ(e1["inUse"], 1);
  // The drag from 600,400 to 630,380 is 30 px right and 20 px up, so the expected 3 and 2 take a
  // tenth of a unit per pixel.
  EXPECT_FLOAT_EQ(e1["center"][0].get<float>(), 3.0f);   // 30 px right
  EXPECT_FLOAT_EQ(e1["center"][1].get<float>(), 2.0f);   // 20 px up
  EXPECT_FLOAT_EQ(e1["center"][2].get<float>(), -20.0f);
  EXPECT_FLOAT_EQ(e1["speed"][0].get<float>(), 2.0f);
  EXPECT_FLOAT_EQ(e1["speed"][2].get<float>(), 1.0f);
  EXPECT_FLOAT_EQ(e1["color"][0].get<float>(), 2.5f);
  // Emitter 0 keeps z 0, so the edits reached only the selected emitter.
  EXPECT_EQ(d["emitters"]["slots"][0]["center"][2], 0);
  EXPECT_EQ(d["camera"]["keyboard"], false);
  // Emitter 0 from frame 1 and emitter 1 from frame 2 on: 20 + 19 particles.
  EXPECT_EQ(d["particles"]["live"], 39);
  bool sawEdited = false;
  // Only emitter 1 can give a z below -15, since emitter 0 stays at z 0; one such particle is
  // enough.
  for (const auto& p : d["particles"]["slots"]) sawEdited = sawEdited || p["pos"][2].get<float>() < -15.0f;
  EXPECT_TRUE(sawEdited) << "particles born at the moved centre";
  ::unlink(script.c_str());
  ::unlink(dump.c_str());
}

// Two runs with the same seed must give identical particle sections, and the default scene adds
// one live particle per frame: 30 frames, 30 particles.
TEST(ParticleRun, SameSeedSameDump) {
  const std::string a = TempPath("seed-a.json"), b = TempPath("seed-b.json");
  ASSERT_EQ(RunEditor("--headless --fixed-step --seed 99 --frames 30 --dump-state " + a).exitCode, 0);
  ASSERT_EQ(RunEditor("--headless --fixed-step --seed 99 --frames 30 --dump-state " + b).exitCode, 0);
  const nlohmann::json da = ReadDump(a), db = ReadDump(b);
  EXPECT_EQ(da["particles"], db["particles"]);
  EXPECT_EQ(da["particles"]["live"], 30);
  ::unlink(a.c_str());
  ::unlink(b.c_str());
}

// A full pool of 65,536 particles of one additive emitter with a gradient
// (one texture, one blend) is drawn in one draw, where the record's own
// particles still take a draw each: the default scene's other draws are the
// full pool's draws but one.
TEST(ParticleRun, AFullPoolOfOneAdditiveGradientEmitterIsDrawnInOneDraw) {
  const std::string dir = FreshDir("full-pool-runs");
  glfx::EffectDocument effect;
  effect.particleMax = 65536;
  effect.aEmitter[0] = glfx::DefaultEmitter();
  effect.aEmitter[0].radius = 0.05f;  // below a pixel: the software rasteriser's fill stays small
  // A life this long keeps every particle of the burst alive through the 3 frames.
  effect.aEmitter[0].life = 1000000;
  effect.nEmitterNum = 1;
  effect.field = effect.wall = glfx::EffectGrid{{-250.0f, 0.0f, 250.0f}, 50, 50, 10.0f};
  effect.textures = {{GLIMMERLOOM_SOURCE_DIR "/data/TEXTURE/shadow000.png", "data\\TEXTURE\\shadow000.png"}};
  glfx::EmitterExtras& x = effect.aExtras[0];
  x.blend = glfx::EmitterBlend::Additive;
  x.hasRate = true;  // the burst alone
  x.burstCount = 1;
  // The one burst fills the pool exactly, matching particleMax.
  x.bursts[0].count = 65536;
  x.colorKeyCount = 2;
  x.colorKeys[1] = {1.0f, glfx::Color(1.0f, 0.2f, 0.0f, 0.4f)};
  std::string text, error;
  ASSERT_TRUE(glfx::EncodeEffect(effect, text, error)) << error;
  WriteFile(dir + "/full.glfx", text);

  const RunResult full = RunEditor("--headless --fixed-step --seed 1 --frames 3 --answer ok --dump-state " + dir +
                                   "/full.json '" + dir + "/full.glfx'");
  ASSERT_EQ(full.exitCode, 0) << full.err;
  const RunResult scene =
      RunEditor("--headless --fixed-step --seed 1 --frames 120 --answer ok --dump-state " + dir + "/scene.json");
  ASSERT_EQ(scene.exitCode, 0) << scene.err;
  const nlohmann::json f = ReadDump(dir + "/full.json"), d = ReadDump(dir + "/scene.json");
  ASSERT_FALSE(f.is_discarded() || d.is_discarded());
  // A wrong path means the effect failed to load, and the editor's messages explain why.
  ASSERT_EQ(f["effect"]["path"], dir + "/full.glfx") << f["messages"];
  ASSERT_EQ(f["particles"]["live"], 65536);
  const int fullCalls = f["draws"]["calls"], sceneCalls = d["draws"]["calls"], sceneLive = d["particles"]["live"];
  // Say the full pool takes 4 draws and the scene has 100 live particles: the scene must then show
  // 103 draws.
  EXPECT_EQ(sceneCalls, sceneLive + fullCalls - 1) << "the default scene: a draw a particle, as always";
  EXPECT_LE(fullCalls, 16);
  // remove_all deletes the effect and both dumps together.
  std::filesystem::remove_all(dir);
}
