// The effect as a C header: it compiles on its own as C and as C++, two of
// them go together, and a C program reads back the values it was made from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  e.textures = {{"data/TEXTURE/a\"b\\c.png", "x"}, {"火花/?\?=spark*/1.png", "y"}, {"\x01" "7.png", "z"}};
  return e;
}

}  // namespace

TEST(EffectHeader, PrefixesAreCNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"fire.h", "fire"}, {"/x/My Effect-2.h", "my_effect_2"}, {"3d.h", "_3d"}, {".h", "_h"}, {"", "effect"}, {"火.h", "___"},
  };
  for (const auto& [name, prefix] : cases) EXPECT_EQ(EffectHeaderPrefix(name), prefix) << name;
}

TEST(EffectHeader, CompilesAsCAndCxxAndGivesBackTheEffect) {
  const std::string dir = (fs::temp_directory_path() / ("glfx-header-" + std::to_string(::getpid()))).string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  const EFFECT e = Unusual();
  std::ofstream(dir + "/fire.h") << EffectHeaderText(e, "/fx/fire */ here.glfx", "fire.h");
  EFFECT other;
  std::ofstream(dir + "/smoke.h") << EffectHeaderText(other, "smoke.glfx", "smoke.h");

  std::string out;
  const std::string strict = " -Wall -Wextra -Werror -Wno-unused-variable -Wno-unused-const-variable -pedantic ";
  ASSERT_EQ(Shell("cc -std=c99" + strict + "-fsyntax-only -x c '" + dir + "/fire.h'", out), 0) << out;
  ASSERT_EQ(Shell("c++ -std=c++11" + strict + "-fsyntax-only -x c++ '" + dir + "/fire.h'", out), 0) << out;

  // Both headers in one program, which prints what a game would read.
  std::ofstream(dir + "/main.c") << "#include <stdio.h>\n#include \"fire.h\"\n#include \"smoke.h\"\n"
                                    "int main(void) {\n"
                                    "  printf(\"%d %d %d %.9g %.9g %.9g %d %u\\n\", FIRE_EMITTER_COUNT, FIRE_EDIT_INDEX,\n"
                                    "         fire_emitters[1].life, fire_emitters[0].radius, fire_emitters[0].center[0],\n"
                                    "         fire_emitters[0].center[1], fire_sub, fire_emitters[1].reserved[2]);\n"
                                    "  printf(\"%s|%s|%s|%d\\n\", fire_texture_files[0], fire_texture_files[1],\n"
                                    "         fire_texture_files[2], fire_texture_files[3] == 0);\n"
                                    "  printf(\"%d %d\\n\", SMOKE_EMITTER_COUNT, SMOKE_TEXTURE_COUNT);\n"
                                    "  return 0;\n}\n";
  ASSERT_EQ(Shell("cc -std=c99 -Wall -o '" + dir + "/main' '" + dir + "/main.c'", out), 0) << out;
  ASSERT_EQ(Shell("'" + dir + "/main'", out), 0) << out;
  EXPECT_EQ(out, "2 1 -2147483648 9.5 -1.00000001e-07 3.39999995e+38 1 205\n"
                 "data/TEXTURE/a\"b\\c.png|火花/?\?=spark*/1.png|\x01" "7.png|1\n"
                 "0 0\n");
  fs::remove_all(dir);
}
