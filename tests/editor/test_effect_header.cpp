// The effect as a C header: it compiles on its own as C and as C++, two of
// them go together, and a C program reads back the values it was made from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "editor/effect_header.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs a shell command; its exit code, with its output in `out`.
int Shell(const std::string& command, std::string& out) {
  const std::string log = (fs::temp_directory_path() / ("glfx-header-out-" + std::to_string(::getpid()))).string();
  const int status = std::system((command + " >'" + log + "' 2>&1").c_str());
  out = Slurp(log);
  fs::remove(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

EFFECT Unusual() {
  EFFECT e;
  e.nEmitterNum = 2;
  e.nEditIndex = 1;
  e.aEmitter[0].inUse = 1;
  e.aEmitter[0].radius = 9.5f;
  e.aEmitter[0].color = D3DXCOLOR(0.1f, 0.2f, 0.3f, 1.0f);
  e.aEmitter[0].center = D3DXVECTOR3(-1e-7f, 3.4e38f, 100.0f);
  e.aEmitter[1].inUse = 1;
  e.aEmitter[1].life = -2147483647 - 1;
  e.aEmitter[1].textureIndex = 1;
  e.aEmitter[1].reserved[2] = 0xCD;
  e.gravity = D3DXVECTOR3(0.0f, -0.02f, 0.0f);
  e.bSub = true;
  e.bAdd = false;
  // Names a compiler must not misread: quotes, backslashes, a trigraph, UTF-8,
  // a comment's end, an octal-looking run after an escape.
  // Extras beside the records, in an array of their own.
  e.particleMax = 8192;
  glfx::EmitterExtras& x = e.aExtras[1];
  x.blend = glfx::EmitterBlend::Alpha;
  x.hasRate = true;
  x.rate = 240.5;
  x.burstCount = 2;
  x.bursts[1].time = 0.1;
  x.bursts[1].count = 77;
  x.shape.kind = glfx::ShapeKind::Box;
  x.shape.size = D3DXVECTOR3(1.0f, 2.0f, 3.5f);
  // A look on another emitter: in both arrays' types, the motion row at its defaults.
  glfx::EmitterExtras& look = e.aExtras[0];
  look.colorKeyCount = 2;
  look.colorKeys[0] = {0.0f, D3DXCOLOR(1.0f, 0.5f, 0.25f, 1.0f)};
  look.colorKeys[1] = {1.0f, D3DXCOLOR(0.5f, 0.0f, 0.0f, 0.0f)};
  look.hasFlipbook = true;
  look.flipbook.columns = 4;
  look.flipbook.rows = 2;
  look.flipbook.fps = 12.5;
  e.textures = {{"data/TEXTURE/a\"b\\c.png", "x"}, {"火花/?\?=spark*/1.png", "y"}, {"\x01" "7.png", "z"}};
  return e;
}

}  // namespace

// A stem that is a lower-case C name keeps it; any other gets the FNV-1a hash
// of the file's name, so names that would meet (Fire/fire, 炎/氷) do not.
TEST(EffectHeader, PrefixesAreCNamesOfTheirOwn) {
  const std::pair<const char*, const char*> cases[] = {
      {"fire.h", "fire"},
      {"fire_1.h", "fire_1"},
      {"/x/smoke.h", "smoke"},
      {"Fire.h", "Fire_131f75a7"},
      {"FIRE.h", "FIRE_8b05b887"},
      {"fire-1.h", "fire_1_97981869"},
      {"炎.h", "__c1222590"},
      {"氷.h", "__2e5a8e32"},
      {"3d.h", "_3d_273abf54"},
      {"/x/My Effect-2.h", "My_Effect_2_aea8c731"},
      {".h", "_h_5dd438db"},
      {"", "effect_811c9dc5"},
  };
  for (const auto& [name, prefix] : cases) EXPECT_EQ(EffectHeaderPrefix(name), prefix) << name;
}

// Each number as the shortest C literal that reads back to the same float.
TEST(EffectHeader, FloatsAreTheShortestLiterals) {
  const std::pair<float, const char*> cases[] = {
      {0.9f, "0.9f"},
      {5.0f, "5.0f"},
      {-0.02f, "-0.02f"},
      {FLT_MAX, "3.4028235e+38f"},
      {-FLT_MAX, "-3.4028235e+38f"},
      {std::numeric_limits<float>::denorm_min(), "1e-45f"},
      {FLT_MIN, "1.1754944e-38f"},
      {-0.0f, "-0.0f"},
      {0.0f, "0.0f"},
      {1e6f, "1e+06f"},
  };
  for (const auto& [value, literal] : cases) {
    EFFECT e;
    e.gravity.y = value;
    std::string text, error;
    ASSERT_TRUE(EffectHeaderText(e, "x.glfx", "fire.h", text, error)) << error;
    const std::string line = std::string("fire_gravity[3] = {0.0f, ") + literal + ", 0.0f};";
    EXPECT_NE(text.find(line), std::string::npos) << literal;
  }
}

// A value no C literal holds: no header, and the field is named.
TEST(EffectHeader, NonFiniteValuesMakeNoHeader) {
  struct Case {
    std::function<void(EFFECT&)> spoil;
    const char* field;
  };
  const Case cases[] = {
      {[](EFFECT& e) { e.aEmitter[4].radius = INFINITY; }, "emitters.slots[4].radius: inf is not a finite number"},
      {[](EFFECT& e) { e.aEmitter[31].center.z = -INFINITY; }, "emitters.slots[31].center[2]: -inf"},
      {[](EFFECT& e) { e.aEmitter[0].color.a = NAN; }, "emitters.slots[0].color[3]: "},
      {[](EFFECT& e) { e.rotation.x = INFINITY; }, "globals.rotation[0]: inf"},
      {[](EFFECT& e) { e.clearColor.g = NAN; }, "scene.clear_color[1]: "},
  };
  for (const Case& c : cases) {
    EFFECT e;
    c.spoil(e);
    std::string text = "unchanged", error;
    EXPECT_FALSE(EffectHeaderText(e, "x.glfx", "fire.h", text, error)) << c.field;
    EXPECT_EQ(error.rfind(c.field, 0), 0u) << error;
    EXPECT_EQ(text, "unchanged");
  }
}

TEST(EffectHeader, CompilesAsCAndCxxAndGivesBackTheEffect) {
  const std::string dir = (fs::temp_directory_path() / ("glfx-header-" + std::to_string(::getpid()))).string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  const EFFECT e = Unusual();
  auto write = [&](const EFFECT& effect, const std::string& source, const std::string& name, const std::string& file) {
    std::string text, error;
    ASSERT_TRUE(EffectHeaderText(effect, source, name, text, error)) << error;
    std::ofstream(dir + "/" + file) << text;
  };
  write(e, "/fx/fire */ here.glfx", "fire.h", "fire.h");
  EFFECT other;
  write(other, "smoke.glfx", "smoke.h", "smoke.h");
  // Names that would give the same prefixes but for the hash, with the
  // numbers at a float's limits.
  EFFECT limits;
  limits.gravity = D3DXVECTOR3(FLT_MAX, -FLT_MAX, std::numeric_limits<float>::denorm_min());
  limits.ambient = D3DXVECTOR3(-0.0f, FLT_MIN, 0.9f);
  limits.particleMax = 65536;  // a second header with the extras' types, and an empty table
  write(limits, "a.glfx", "Fire.h", "upper.h");
  write(other, "b.glfx", "fire-1.h", "dash.h");
  write(other, "c.glfx", "炎.h", "flame.h");
  write(limits, "d.glfx", "氷.h", "ice.h");

  std::string out;
  const std::string strict = " -Wall -Wextra -Werror -Wno-unused-variable -Wno-unused-const-variable -pedantic ";
  for (const char* header : {"fire.h", "upper.h", "smoke.h"}) {
    ASSERT_EQ(Shell("cc -std=c99" + strict + "-fsyntax-only -x c '" + dir + "/" + header + "'", out), 0) << out;
    ASSERT_EQ(Shell("c++ -std=c++11" + strict + "-fsyntax-only -x c++ '" + dir + "/" + header + "'", out), 0) << out;
  }

  // Both headers in one program, which prints what a game would read.
  std::ofstream(dir + "/main.c") << "#include <stdio.h>\n#include \"fire.h\"\n#include \"smoke.h\"\n"
                                    "#include \"upper.h\"\n#include \"dash.h\"\n#include \"flame.h\"\n#include \"ice.h\"\n"
                                    "int main(void) {\n"
                                    "  printf(\"%d %d %d %.9g %.9g %.9g %d %u\\n\", FIRE_EMITTER_COUNT, FIRE_EDIT_INDEX,\n"
                                    "         fire_emitters[1].life, fire_emitters[0].radius, fire_emitters[0].center[0],\n"
                                    "         fire_emitters[0].center[1], fire_sub, fire_emitters[1].reserved[2]);\n"
                                    "  printf(\"%s|%s|%s|%d\\n\", fire_texture_files[0], fire_texture_files[1],\n"
                                    "         fire_texture_files[2], fire_texture_files[3] == 0);\n"
                                    "  printf(\"%d %d\\n\", SMOKE_EMITTER_COUNT, SMOKE_TEXTURE_COUNT);\n"
                                    "  printf(\"%.9g %.9g %.9g %.9g %.9g %.9g %d\\n\", Fire_131f75a7_gravity[0],\n"
                                    "         Fire_131f75a7_gravity[1], Fire_131f75a7_gravity[2], __2e5a8e32_ambient[0],\n"
                                    "         __2e5a8e32_ambient[1], __2e5a8e32_ambient[2],\n"
                                    "         FIRE_131F75A7_EMITTER_COUNT + FIRE_1_97981869_EMITTER_COUNT + __C1222590_EMITTER_COUNT);\n"
                                    "  printf(\"%d %d %d %d %.9g %d %.9g %d %.9g %d %d\\n\", FIRE_PARTICLE_MAX, FIRE_MOTION_COUNT,\n"
                                    "         fire_motion[1].slot, fire_motion[1].blend, fire_motion[1].rate, fire_motion[1].burst_count,\n"
                                    "         fire_motion[1].bursts[1].time, fire_motion[1].bursts[1].count, fire_motion[1].shape_size[2],\n"
                                    "         FIRE_131F75A7_PARTICLE_MAX, FIRE_131F75A7_MOTION_COUNT);\n"
                                    "  printf(\"%d %d %d %.9g %.9g %d %d %.9g %d\\n\", FIRE_LOOK_COUNT, fire_look[0].slot,\n"
                                    "         fire_look[0].color_key_count, fire_look[0].color_keys[0].color[1],\n"
                                    "         fire_look[0].color_keys[1].t, fire_look[0].flipbook_columns, fire_look[0].flipbook_rows,\n"
                                    "         fire_look[0].flipbook_fps, FIRE_131F75A7_LOOK_COUNT);\n"
                                    "  return 0;\n}\n";
  ASSERT_EQ(Shell("cc -std=c99 -Wall -Werror -o '" + dir + "/main' '" + dir + "/main.c'", out), 0) << out;
  ASSERT_EQ(Shell("'" + dir + "/main'", out), 0) << out;
  EXPECT_EQ(out, "2 1 -2147483648 9.5 -1.00000001e-07 3.39999995e+38 1 205\n"
                 "data/TEXTURE/a\"b\\c.png|火花/?\?=spark*/1.png|\x01" "7.png|1\n"
                 "0 0\n"
                 "3.40282347e+38 -3.40282347e+38 1.40129846e-45 -0 1.17549435e-38 0.899999976 0\n"
                 "8192 2 1 1 240.5 2 0.1 77 3.5 65536 0\n"
                 "1 0 2 0.5 1 4 2 12.5 0\n");
  // An effect without extras makes the header it always made.
  std::string plain, error;
  ASSERT_TRUE(EffectHeaderText(EFFECT(), "smoke.glfx", "smoke.h", plain, error));
  EXPECT_EQ(plain.find("MOTION"), std::string::npos);
  EXPECT_EQ(plain.find("LOOK"), std::string::npos);
  EXPECT_NE(plain.find("version 1)"), std::string::npos);
  fs::remove_all(dir);
}
