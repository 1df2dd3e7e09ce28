// The editor's diagnostics end to end: the overlay and the graph panel in the
// picture, their values in the dump, the frame tables in the log. Each run
// works in a scratch folder of its own, so its log is its own too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "tests/e2e/run_editor.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// A working folder with data/ holding links to the editor's models and to
// every texture except the omitted ones (none: the whole folder is linked).
fs::path MakeWorkFolder(const std::string& name, std::initializer_list<const char*> omit = {}, bool withData = true) {
  const fs::path dir = TempPath(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (!withData) return dir;
  const fs::path source = fs::path(GLIMMERLOOM_SOURCE_DIR) / "data";
  fs::create_directories(dir / "data");
  fs::create_directory_symlink(source / "MODEL", dir / "data" / "MODEL");
  if (omit.size() == 0) {
    fs::create_directory_symlink(source / "TEXTURE", dir / "data" / "TEXTURE");
  } else {
    fs::create_directories(dir / "data" / "TEXTURE");
    for (const auto& entry : fs::directory_iterator(source / "TEXTURE")) {
      bool skip = false;
      for (const char* file : omit) skip = skip || entry.path().filename() == file;
      if (!skip) fs::create_symlink(entry.path(), dir / "data" / "TEXTURE" / entry.path().filename());
    }
  }
  return dir;
}

RunResult RunIn(const fs::path& dir, const std::string& args) {
  return RunProgram(GLIMMERLOOM_BINARY, dir.string(), args, "", (dir / "").string());
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool IsTextColour(const unsigned char* p) { return p[0] > 70 && p[0] < 130 && p[1] > 200 && p[2] > 200; }

TEST(DiagnosticsRun, OverlayPanelDumpAndLogOfThirtyFrames) {
  const fs::path dir = MakeWorkFolder("diag-run");
  const RunResult r = RunIn(dir, "--headless --fixed-step --seed 7 --frames 30 --answer ok --screenshot shot.png --dump-state s.json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump((dir / "s.json").string());
  ASSERT_FALSE(d.is_discarded());
  for (const auto& m : d["messages"]) EXPECT_EQ(m["caption"], "注意") << m;

  const std::string status = d["debug_text"]["status"];
  EXPECT_EQ(status.rfind("\n [ Glimmerloom ver1.01 ] \n\t\t ALL PROCESS FPS : ", 0), 0u) << status;
  EXPECT_NE(status.find("\n\t\t EMITTER NUMBER : 1 / 32 \n"), std::string::npos);
  EXPECT_NE(status.find("\n\t\t life     : 100 \n"), std::string::npos);
  const std::string textures = d["debug_text"]["textures"];
  EXPECT_EQ(textures.rfind(" \n\n\n LOAD TEXTURE  >>>>>>>>>>\n", 0), 0u);
  EXPECT_EQ(Count(textures, "\nindex["), 14u);
  EXPECT_NE(textures.find("\nindex[13] : "), std::string::npos);

  const auto& dm = d["debug_manager"];
  EXPECT_EQ(dm["count"], 1);
  EXPECT_EQ(dm["pos"], nlohmann::json::parse("[960, 180]"));
  ASSERT_EQ(dm["graph"].size(), 256u);
  const double newest = dm["graph"][255];
  EXPECT_EQ(newest, 360.0 + 10.0 * static_cast<double>(dm["time_ms"]));
  EXPECT_EQ(dm["graph"][0], 10 * 30 + 360);  // the start diagonal, scrolled by 30 frames

  // The picture: both text blocks in their colour, and the panel's red curve.
  const Image img = LoadPng((dir / "shot.png").string());
  ASSERT_EQ(img.w, 1280);
  int left = 0, right = 0, red = 0;
  for (int y = 0; y < 520; ++y)
    for (int x = 0; x < 1280; ++x) {
      if (!IsTextColour(img.At(x, y))) continue;
      (x < 640 ? left : right)++;
    }
  for (int y = 73; y < 288; ++y)
    for (int x = 769; x < 1152; ++x) {
      const unsigned char* p = img.At(x, y);
      if (p[0] > p[1] + 40 && p[0] > p[2] + 20) ++red;
    }
  EXPECT_GT(left, 1500);
  EXPECT_GT(right, 1000);
  EXPECT_GT(red, 20);

  // The log: 30 whole frame tables, the last one ending on the newest point.
  const std::string log = ReadFile((dir / "data" / "log.txt").string());
  EXPECT_EQ(Count(log, " -- 処理結果 -- \n"), 30u);
  EXPECT_EQ(Count(log, " index : 255 \n x : 1275.000000  \n y : "), 30u);
  EXPECT_EQ(log.rfind(" -- 処理結果 -- \n index : 0 \n x : 0.000000  \n y : 370.000000 \n ", 0), 0u);
  fs::remove_all(dir);
}

TEST(DiagnosticsRun, PanelIsDraggedWithTheLeftButton) {
  const fs::path dir = MakeWorkFolder("diag-drag");
  WriteFile((dir / "drag.txt").string(),
            "@2 mouse move 960 180\n@3 mouse down 0\n@4 mouse move 900 150\n@5 dump mid.json\n"
            "@6 mouse move 300 150\n@7 mouse up 0\n");
  const RunResult r = RunIn(dir, "--headless --fixed-step --frames 8 --answer ok --script drag.txt --dump-state end.json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadDump((dir / "mid.json").string())["debug_manager"]["pos"], nlohmann::json::parse("[900, 150]"));
  // The cursor left the panel within one frame: the panel stayed behind.
  EXPECT_EQ(ReadDump((dir / "end.json").string())["debug_manager"]["pos"], nlohmann::json::parse("[900, 150]"));
  fs::remove_all(dir);
}

TEST(DiagnosticsRun, MissingPicturesAndFolderAreReportedAndTheRunGoesOn) {
  const fs::path dir = MakeWorkFolder("diag-missing", {"background.jpg", "fade000.png"});
  RunResult r = RunIn(dir, "--headless --fixed-step --frames 5 --answer ok --dump-state s.json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count(r.err, "MessageBox: TEXTURE LOAD ERROR!! | テクスチャファイルの読み込みに失敗しました!\n"), 1u) << r.err;
  EXPECT_EQ(Count(r.err, "MessageBox: TEXTURE LOAD ERROR!! | DEBUGテクスチャファイルの読み込みに失敗しました!\n"), 1u);
  EXPECT_EQ(ReadDump((dir / "s.json").string())["debug_manager"]["count"], 1);
  EXPECT_EQ(Count(ReadFile((dir / "data" / "log.txt").string()), " -- 処理結果 -- \n"), 5u);
  fs::remove_all(dir);

  const fs::path bare = MakeWorkFolder("diag-bare", {}, false);
  r = RunIn(bare, "--headless --fixed-step --frames 5 --answer ok --dump-state s.json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count(r.err, "MessageBox: Glimmerloom ver1.01 | TXT LOAD ERROR !!\n"), 1u) << r.err;
  EXPECT_FALSE(fs::exists(bare / "data"));
  fs::remove_all(bare);
}

}  // namespace
