// The editor as users install it: `cmake --install` into a temporary prefix,
// then the installed program started from an empty folder, as a desktop
// launch starts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// The installed tree works from wherever it is moved to, finds its assets and
// importer, and logs outside it; the desktop finds a launcher, an icon and the
// effect file's type.
TEST(InstallRun, InstalledEditorRunsFromAnEmptyFolderAndLogsToTheStateFolder) {
  const fs::path base = FreshDir("install");
  const fs::path staged = base / "staged", prefix = base / "moved";
  const fs::path work = base / "work", state = base / "state", settings = base / "settings";
  fs::create_directories(work);
  ASSERT_EQ(Shell("'" GLIMMERLOOM_CMAKE "' --install '" GLIMMERLOOM_BUILD_DIR "' --prefix '" + staged.string() +
                  "' >'" + (base / "install.txt").string() + "' 2>&1"),
            0)
      << ReadFile((base / "install.txt").string());
  // Not where it was installed: found from the program's own folder.
  fs::rename(staged, prefix);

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
  if (Have("desktop-file-validate"))
    EXPECT_EQ(Shell("desktop-file-validate '" + (prefix / "share" / "applications" / "glimmerloom.desktop").string() +
                    "' >&2"),
              0);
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
  fs::remove_all(base);
}

}  // namespace
