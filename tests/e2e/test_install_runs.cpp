// Glimmerloom as users install it: `cmake --install` into a temporary prefix
// (once for the suite), then the installed editor started from an empty
// folder, as a desktop launch starts it, and a game built against the
// installed runtime library.
#include <gtest/gtest.h>

#include <glimmerloom/glfx.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "glfx/effect_format.h"
#include "tests/e2e/run_editor.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a command prints on its standard output, and its exit code.
struct Output {
  int code = -1;
  std::string text;
};
Output Capture(const std::string& command) {
  Output out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.text.append(buffer, n);
  const int status = pclose(pipe.release());
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// One installation for every test here: installed into one folder, then
// moved, so whatever works finds its files from where they are now.
class InstallRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = FreshDir("install");
    prefix_ = base_ / "moved";
    const fs::path staged = base_ / "staged", log = base_ / "install.txt";
    if (Shell("'" GLIMMERLOOM_CMAKE "' --install '" GLIMMERLOOM_BUILD_DIR "' --prefix '" + staged.string() + "' >'" +
              log.string() + "' 2>&1") != 0)
      installError_ = "cmake --install failed:\n" + ReadFile(log.string());
    else
      fs::rename(staged, prefix_);
  }
  static void TearDownTestSuite() { fs::remove_all(base_); }
  void SetUp() override { ASSERT_EQ(installError_, ""); }

  static inline fs::path base_, prefix_;
  static inline std::string installError_;
};

// The installed tree works from wherever it is moved to, finds its assets and
// importer, and logs outside it; the desktop finds a launcher, an icon and the
// effect file's type.
TEST_F(InstallRun, InstalledEditorRunsFromAnEmptyFolderAndLogsToTheStateFolder) {
  const fs::path base = base_ / "editor", prefix = prefix_;
  const fs::path work = base / "work", state = base / "state", settings = base / "settings";
  fs::create_directories(work);

  const fs::path data = prefix / "share" / "glimmerloom" / "data";
  for (const fs::path& file : {prefix / "bin" / "glimmerloom", prefix / "libexec" / "glimmerloom" / "glimmerloom_import",
                               data / "TEXTURE" / "shadow000.png", data / "MODEL" / "tank000.x",
                               prefix / "share" / "applications" / "glimmerloom.desktop",
                               prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "glimmerloom.svg",
                               prefix / "share" / "mime" / "packages" / "glimmerloom.xml"})
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  EXPECT_FALSE(fs::exists(data / "log.txt")) << "the source tree's log is no asset";

  const std::string desktop = ReadFile((prefix / "share" / "applications" / "glimmerloom.desktop").string());
  EXPECT_NE(desktop.find("\nExec=glimmerloom %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=glimmerloom\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nMimeType=application/x-glimmerloom-effect;\n"), std::string::npos) << desktop;
  if (Have("desktop-file-validate")) {
    EXPECT_EQ(Shell("desktop-file-validate '" + (prefix / "share" / "applications" / "glimmerloom.desktop").string() +
                    "' >&2"),
              0);
  }
  if (Have("update-mime-database")) {
    // The type's XML read as the desktop reads it: *.glfx is the effect type.
    const fs::path mime = base / "mime";
    fs::copy(prefix / "share" / "mime", mime, fs::copy_options::recursive);
    ASSERT_EQ(Shell("update-mime-database '" + mime.string() + "' >/dev/null 2>&1"), 0);
    EXPECT_NE(ReadFile((mime / "globs2").string()).find(":application/x-glimmerloom-effect:*.glfx\n"),
              std::string::npos);
  }

  // From an empty folder: the same seeded picture as the build's editor in the
  // source tree, so every texture, the model (through the importer) and the
  // overlay's font were found; the log is in the state folder.
  const std::string args = "--headless --fixed-step --seed 7 --frames 30 --answer ok";
  const std::string env = "XDG_STATE_HOME='" + state.string() + "' XDG_CONFIG_HOME='" + settings.string() + "'";
  const std::string errPath = (base / "stderr.txt").string();
  ASSERT_EQ(Shell("cd '" + work.string() + "' && " + env + " '" + (prefix / "bin" / "glimmerloom").string() + "' " +
                  args + " --dump-state s.json --screenshot s.png 2>'" + errPath + "'"),
            0)
      << ReadFile(errPath);
  const std::string err = ReadFile(errPath);
  EXPECT_EQ(err.find("LOAD ERROR"), std::string::npos) << err;

  const nlohmann::json dump = ReadDump((work / "s.json").string());
  ASSERT_FALSE(dump.is_null());
  nlohmann::json names = nlohmann::json::array({"data\\TEXTURE\\shadow000.png"});
  for (int i = 1; i <= 12; ++i) names.push_back("data\\TEXTURE\\effect0" + std::string(i < 10 ? "0" : "") +
                                                std::to_string(i) + ".jpg");
  names.push_back("data\\TEXTURE\\shine000.jpg");
  EXPECT_EQ(dump["textures"], names);
  EXPECT_NE(dump["debug_text"]["textures"].get<std::string>().find("index[13] : data\\TEXTURE\\shine000.jpg"),
            std::string::npos);
  EXPECT_GT(dump["scene"]["model"]["materials"].get<int>(), 0);

  const fs::path reference = base / "reference.png";
  ASSERT_EQ(RunEditor(args + " --screenshot '" + reference.string() + "'", env).exitCode, 0);
  const Image installed = LoadPng((work / "s.png").string()), built = LoadPng(reference.string());
  ASSERT_EQ(installed.w, 1280);
  EXPECT_TRUE(installed.rgb == built.rgb) << "the installed editor draws otherwise than the built one";

  // Nothing was written into the working folder or the installation.
  const std::string log = ReadFile((state / "glimmerloom" / "log.txt").string());
  EXPECT_EQ(Count(log, " -- 処理結果 -- \n"), 30u);
  EXPECT_FALSE(fs::exists(work / "data"));
  EXPECT_FALSE(fs::exists(data / "log.txt"));
}

// A small effect in a file: two emitters on two textures under gravity, so
// the quads come in several batches and the particles have moved.
void WriteEffect(const fs::path& path) {
  glfx::EffectDocument effect;
  for (int i = 0; i < 2; ++i) {
    glfx::EmitterRecord& e = effect.aEmitter[i];
    e = glfx::DefaultEmitter();
    e.inUse = 1;
    e.center = glfx::Vec3(-20.0f + 40.0f * i, 0.0f, 0.0f);
    e.life = 60 + 30 * i;
    e.textureIndex = i;
  }
  effect.nEmitterNum = 2;
  effect.gravity = glfx::Vec3(0.0f, -0.02f, 0.0f);
  effect.field = effect.wall = glfx::EffectGrid{{-250.0f, 0.0f, 250.0f}, 50, 50, 10.0f};
  effect.textures = {{"spark.png", "spark.png"}, {"smoke.png", "smoke.png"}};
  std::string text, error;
  ASSERT_TRUE(glfx::EncodeEffect(effect, text, error)) << error;
  WriteFile(path.string(), text);
}

// What examples/play.c prints for `path` and `seed`, from the library this
// test links: the same calls, the same formats.
std::string ExpectedPlay(const fs::path& path, uint32_t seed) {
  const float eye[3] = {0.0f, 50.0f, -150.0f}, at[3] = {0.0f, 20.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
  glfx_context* ctx = nullptr;
  glfx_effect* effect = nullptr;
  glfx_instance* inst = nullptr;
  glfx_error error;
  EXPECT_EQ(glfx_context_create(nullptr, &ctx), GLFX_OK);
  EXPECT_EQ(glfx_effect_load_file(ctx, path.c_str(), &effect, &error), GLFX_OK) << error.message;
  glfx_instance_desc desc{};
  desc.seed = seed;
  EXPECT_EQ(glfx_instance_create(effect, &desc, &inst), GLFX_OK);
  EXPECT_EQ(glfx_instance_advance(inst, 2.0), GLFX_OK);
  const uint32_t live = glfx_instance_live_count(inst);
  std::vector<glfx_vertex> vertices(4 * live);
  std::vector<glfx_batch> batches(live);
  glfx_quad_output out{};
  out.vertices = vertices.data();
  out.batches = batches.data();
  out.max_quads = out.max_batches = live;
  glfx_camera camera;
  glfx_look_at(eye, at, up, camera.view);
  EXPECT_EQ(glfx_instance_fill_quads(inst, &camera, &out), GLFX_OK);
  glfx_instance_destroy(inst);
  glfx_effect_destroy(effect);
  glfx_context_destroy(ctx);

  char line[256];
  std::snprintf(line, sizeof line, "live %u, quads %u, batches %u\n", live, out.quads_written, out.batches_written);
  std::string text = line;
  if (out.batches_written > 0) {
    std::snprintf(line, sizeof line, "batch 0: quads %u..%u, texture %d, blend %u\n", batches[0].first_quad,
                  batches[0].first_quad + batches[0].quad_count - 1, batches[0].texture_index, batches[0].blend);
    text += line;
  }
  for (uint32_t i = 0; i < 4 && i < 4 * out.quads_written; ++i) {
    std::snprintf(line, sizeof line, "vertex %u: %.3f %.3f %.3f rgba %08x\n", i, vertices[i].pos[0],
                  vertices[i].pos[1], vertices[i].pos[2], static_cast<unsigned>(vertices[i].rgba));
    text += line;
  }
  return text;
}

// A game built the three ways the README shows, against the installed files
// alone (moved from where they were installed): pkg-config with the shared
// library, pkg-config --static, and CMake's find_package with both targets.
// Each program prints what the library gives for the effect and seed.
TEST_F(InstallRun, GameExampleBuildsAgainstTheInstalledLibraryAndPlaysAnEffect) {
#ifdef GLIMMERLOOM_SANITIZED
  // The installed libraries then carry the sanitizers' runtime, which a plain
  // (let alone a fully static) C program cannot link; the Release build runs this.
  GTEST_SKIP() << "a sanitized build installs sanitized libraries";
#endif
  const fs::path base = base_ / "game";
  fs::create_directories(base);
  fs::path pc;
  for (const auto& entry : fs::recursive_directory_iterator(prefix_))
    if (entry.path().filename() == "glimmerloom.pc") pc = entry.path();
  ASSERT_FALSE(pc.empty()) << "no glimmerloom.pc under " << prefix_;
  const fs::path libdir = pc.parent_path().parent_path();

  // The shared library under its soname, reached through the link name; the
  // C API is all it exports.
  const fs::path so = libdir / "libglimmerloom.so.0.1.0";
  ASSERT_TRUE(fs::is_regular_file(so));
  EXPECT_EQ(fs::read_symlink(libdir / "libglimmerloom.so.0"), "libglimmerloom.so.0.1.0");
  EXPECT_EQ(fs::read_symlink(libdir / "libglimmerloom.so"), "libglimmerloom.so.0");
  EXPECT_TRUE(fs::is_regular_file(libdir / "libglimmerloom.a"));
  EXPECT_EQ(ReadFile((prefix_ / "include" / "glimmerloom" / "glfx.h").string()),
            ReadFile(GLIMMERLOOM_SOURCE_DIR "/runtime/include/glimmerloom/glfx.h"));
  EXPECT_NE(Capture("readelf -d '" + so.string() + "'").text.find("Library soname: [libglimmerloom.so.0]"),
            std::string::npos);
  const Output symbols = Capture("nm -D --defined-only '" + so.string() + "'");
  ASSERT_EQ(symbols.code, 0);
  EXPECT_NE(symbols.text.find(" T glfx_context_create\n"), std::string::npos) << symbols.text;
  std::istringstream lines(symbols.text);
  for (std::string symbol; std::getline(lines, symbol);)
    EXPECT_EQ(symbol.substr(symbol.rfind(' ') + 1, 5), "glfx_") << "exported: " << symbol;

  const fs::path effect = base / "sparks.glfx";
  WriteEffect(effect);
  const std::string expected = ExpectedPlay(effect, 7);
  unsigned live = 0, quads = 0, batches = 0;
  ASSERT_EQ(std::sscanf(expected.c_str(), "live %u, quads %u, batches %u", &live, &quads, &batches), 3) << expected;
  EXPECT_GT(live, 100u);
  EXPECT_EQ(quads, live);
  EXPECT_GT(batches, 1u) << "two textures: several batches";
  ASSERT_NE(expected.find("vertex 3:"), std::string::npos) << expected;

  // pkg-config, as the README shows it; the installed header is strict C99.
  const std::string example = GLIMMERLOOM_SOURCE_DIR "/examples/play.c";
  const std::string pkg = "PKG_CONFIG_PATH='" + pc.parent_path().string() + "' ";
  const std::string cc = "cc -std=c99 -pedantic -Wall -Wextra -Werror '" + example + "' -o ";
  const fs::path shared = base / "play", linked = base / "play_static";
  ASSERT_EQ(Shell(pkg + cc + "'" + shared.string() + "' $(" + pkg + "pkg-config --cflags --libs glimmerloom)"), 0);
  ASSERT_EQ(Shell(pkg + cc + "'" + linked.string() + "' -static $(" + pkg +
                  "pkg-config --static --cflags --libs glimmerloom)"),
            0);
  EXPECT_NE(Capture("readelf -d '" + shared.string() + "'").text.find("[libglimmerloom.so.0]"), std::string::npos);
  EXPECT_EQ(Capture("readelf -d '" + linked.string() + "'").text.find("libglimmerloom"), std::string::npos);
  const std::string args = " '" + effect.string() + "' 7";
  Output run = Capture("LD_LIBRARY_PATH='" + libdir.string() + "' '" + shared.string() + "'" + args);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.text, expected) << "pkg-config, shared";
  run = Capture("'" + linked.string() + "'" + args);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.text, expected) << "pkg-config --static";

  // CMake: find_package(Glimmerloom) from the moved prefix. The shared program
  // finds the library by its run path, the static one needs none.
  const fs::path build = base / "cmake-build", log = base / "cmake.txt";
  ASSERT_EQ(Shell("'" GLIMMERLOOM_CMAKE "' -S '" GLIMMERLOOM_SOURCE_DIR "/examples' -B '" + build.string() +
                  "' -DCMAKE_PREFIX_PATH='" + prefix_.string() + "' >'" + log.string() + "' 2>&1 && '" +
                  GLIMMERLOOM_CMAKE "' --build '" + build.string() + "' >>'" + log.string() + "' 2>&1"),
            0)
      << ReadFile(log.string());
  for (const char* program : {"play", "play_static"}) {
    run = Capture("'" + (build / program).string() + "'" + args);
    EXPECT_EQ(run.code, 0) << program;
    EXPECT_EQ(run.text, expected) << program;
  }
  EXPECT_EQ(Capture("readelf -d '" + (build / "play_static").string() + "'").text.find("libglimmerloom"),
            std::string::npos);

  // Without a seed the program plays seed 1, another picture.
  run = Capture("'" + (build / "play").string() + "' '" + effect.string() + "'");
  EXPECT_EQ(run.text, ExpectedPlay(effect, 1));
  EXPECT_NE(run.text, expected);
}

// The README's game example is the program and CMake file the test above builds.
TEST(GameExample, ReadmeShowsTheExampleFilesAsTheyAre) {
  const std::string readme = ReadFile(GLIMMERLOOM_SOURCE_DIR "/README.md");
  const std::size_t section = readme.find("\n## Playing an effect in a game\n");
  ASSERT_NE(section, std::string::npos);
  const auto block = [&](const std::string& fence) {
    const std::size_t start = readme.find("\n```" + fence + "\n", section);
    if (start == std::string::npos) return std::string();
    const std::size_t body = start + fence.size() + 5, end = readme.find("\n```\n", body);
    return end == std::string::npos ? std::string() : readme.substr(body, end + 1 - body);
  };
  EXPECT_EQ(block("c"), ReadFile(GLIMMERLOOM_SOURCE_DIR "/examples/play.c"));
  EXPECT_EQ(block("cmake"), ReadFile(GLIMMERLOOM_SOURCE_DIR "/examples/CMakeLists.txt"));
}

}  // namespace
