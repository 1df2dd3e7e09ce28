// Export from inside the editor: the export panel driven by a script and in
// a real window, its pictures against the command line's export of the
// effect saved with the kept view, and what the panel refuses or stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/real_window.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The panel's choices in this file's runs: a sheet of 6 frames of 64x48,
// every 3 updates after 20, on a transparent background.
const char* const CLI_CHOICES = "--export-size 64x48 --export-frames 6 --export-every 3 --export-warmup 20";

std::string PanelChoices(int frame, const std::string& target) {
  const std::string at = "@" + std::to_string(frame) + " ";
  return at + "type 113 1002 " + target + "\n" + at + "type 113 1004 64\n" + at + "type 113 1005 48\n" + at +
         "type 113 1006 6\n" + at + "type 113 1007 3\n" + at + "type 113 1008 20\n" + at + "select 113 1001 1\n" + at +
         "type 113 1009 \"\"\n" + at + "select 113 1011 0\n";
}

// The sheet's pixels, alpha included.
std::vector<unsigned char> Pixels(const std::string& png) { return LoadPng(png, 4).rgb; }

std::string PanelText(const nlohmann::json& dump, int dialog, int control) {
  const int i = PanelIndex(dump, dialog);
  return i < 0 ? std::string() : dump["panels"][i]["texts"].value(std::to_string(control), std::string());
}

}  // namespace

// The camera moved from the start (the wheel), kept in the effect, and an export
// from the panel: the effect saved with that view, exported by the command
// line with the same seed, gives the same sheet, pixel for pixel; the same
// effect without the view (the start camera) does not. Keeping the view is an
// undo step and marks the effect changed.
TEST(ExportPanelRun, AScriptedExportEqualsTheCommandLinesWithTheKeptView) {
  const std::string dir = FreshDir("export-panel");
  WriteFile(dir + "/run.txt", "@2 mouse move 640 360\n@3 wheel 360\n@4 wheel 360\n@8 menu 40103\n" + PanelChoices(9, dir + "/panel.png") +
                                  "@10 click 113 1018\n@11 dump " + dir + "/kept.json\n@11 click 113 1013\n@12 file " +
                                  dir + "/viewed\n@12 menu 40004\n@80 dump " + dir + "/done.json\n");
  RunResult r = RunEditor("--headless --fixed-step --seed 7 --frames 80 --answer ok --script " + dir +
                          "/run.txt examples/campfire.glfx");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json kept = ReadDump(dir + "/kept.json"), done = ReadDump(dir + "/done.json");
  ASSERT_FALSE(kept.is_discarded());
  ASSERT_FALSE(done.is_discarded());
  ASSERT_TRUE(kept["effect"]["view"].is_object()) << kept["effect"];
  EXPECT_EQ(kept["effect"]["view"]["eye"], kept["camera"]["eye"]);
  EXPECT_NE(kept["camera"]["eye"], nlohmann::json::parse("[0, 12, -50]")) << "the camera was moved";
  EXPECT_EQ(kept["effect"]["changed"], true);
  EXPECT_EQ(kept["undo"]["steps"], 1) << "keeping the view is one step";
  EXPECT_NE(PanelText(done, 113, 1016).find("6 コマを " + dir + "/panel.png へ書き出しました"), std::string::npos)
      << PanelText(done, 113, 1016);
  ASSERT_TRUE(fs::is_regular_file(dir + "/panel.png"));
  ASSERT_TRUE(fs::is_regular_file(dir + "/viewed.glfx"));
  EXPECT_NE(ReadFile(dir + "/viewed.glfx").find("\"view\""), std::string::npos);

  r = RunEditor("--headless --seed 7 --answer ok --export sheet " + dir + "/cli.png " + CLI_CHOICES + " " + dir +
                "/viewed.glfx");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunEditor("--headless --seed 7 --answer ok --export sheet " + dir + "/start.png " + CLI_CHOICES +
                " examples/campfire.glfx");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<unsigned char> panel = Pixels(dir + "/panel.png");
  ASSERT_FALSE(panel.empty());
  EXPECT_TRUE(panel == Pixels(dir + "/cli.png")) << "the panel's sheet and the command line's with the kept view";
  EXPECT_FALSE(panel == Pixels(dir + "/start.png")) << "the view made a difference";
  EXPECT_EQ(ReadDump(dir + "/panel.json")["frame_count"], 6);
}

// What the panel refuses says why next to the fields and starts nothing; a
// stopped export leaves the file that was at the target as it was and no
// staging folder; an undone view is no longer kept.
TEST(ExportPanelRun, RefusalsAndAStoppedExportLeaveEverythingAsItWas) {
  const std::string dir = FreshDir("export-panel-refused");
  WriteFile(dir + "/keep.png", "the user's own file");
  struct Case {
    std::vector<std::string> commands;  // after the choices, in the same frame
    std::string said;                   // part of the panel's message
  };
  const Case cases[] = {
      {{"type 113 1006 0"}, "コマ数: \"0\" is out of range 1..100000"},
      {{"type 113 1002 \"\""}, "書き出し先を指定してください"},
      {{"type 113 1002 " + dir + "/no/such/folder/x.png"},
       "ファイル: the folder \"" + dir + "/no/such/folder\" does not exist"},
      {{"type 113 1009 purple"}, "背景: \"purple\" is not transparent"},
      {{"select 113 1001 2"}, "ファイル: \"" + dir + "/keep.png\" does not end in .gif"},
      {{"select 113 1001 2", "type 113 1002 " + dir + "/x.gif", "select 113 1011 1"}, "アルファ: a GIF"},
  };
  std::string script = "@2 menu 40103\n";
  int frame = 4;
  for (std::size_t i = 0; i < std::size(cases); ++i, frame += 4) {
    const std::string at = "@" + std::to_string(frame) + " ";
    script += PanelChoices(frame, dir + "/keep.png");
    for (const std::string& command : cases[i].commands) script += at + command + "\n";
    script += "@" + std::to_string(frame + 2) + " click 113 1013\n@" + std::to_string(frame + 2) + " dump " + dir +
              "/refused" + std::to_string(i) + ".json\n";
  }
  // A long warm-up, stopped at once; then a view kept and undone.
  const std::string at = "@" + std::to_string(frame) + " ";
  script += PanelChoices(frame, dir + "/keep.png") + at + "type 113 1008 100000\n@" + std::to_string(frame + 1) +
            " click 113 1013\n@" + std::to_string(frame + 2) + " dump " + dir + "/running.json\n@" +
            std::to_string(frame + 3) + " click 113 1014\n@" + std::to_string(frame + 5) + " dump " + dir +
            "/stopped.json\n@" + std::to_string(frame + 5) + " click 113 1018\n@" + std::to_string(frame + 7) +
            " key down LCONTROL\n@" + std::to_string(frame + 7) + " key down Z\n@" + std::to_string(frame + 8) +
            " key up Z\n@" + std::to_string(frame + 8) + " key up LCONTROL\n@" + std::to_string(frame + 10) + " dump " +
            dir + "/undone.json\n";
  WriteFile(dir + "/run.txt", script);
  const RunResult r = RunEditor("--headless --fixed-step --seed 7 --frames " + std::to_string(frame + 10) +
                                " --answer ok --script " + dir + "/run.txt examples/campfire.glfx");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string said = PanelText(ReadDump(dir + "/refused" + std::to_string(i) + ".json"), 113, 1016);
    EXPECT_NE(said.find(cases[i].said), std::string::npos) << cases[i].commands.back() << ": " << said;
  }
  EXPECT_NE(PanelText(ReadDump(dir + "/running.json"), 113, 1016).find("書き出し中 0 / 6 コマ"), std::string::npos);
  EXPECT_EQ(PanelText(ReadDump(dir + "/stopped.json"), 113, 1016), "書き出しを止めました (書き出し先は元のままです)");
  EXPECT_EQ(ReadFile(dir + "/keep.png"), "the user's own file");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  for (const std::string& name : left)
    EXPECT_TRUE(name == "keep.png" || name == "run.txt" || name.ends_with(".json")) << "left behind: " << name;
  const nlohmann::json undone = ReadDump(dir + "/undone.json");
  EXPECT_TRUE(undone["effect"]["view"].is_null()) << undone["effect"];
  EXPECT_EQ(undone["effect"]["changed"], false);
}

// The panel checks its target as the command line does, through links: a
// link to a read-only sheet is refused with the reason, and nothing changes.
TEST(ExportPanelRun, ALinkToAReadOnlyFileIsRefusedAsOnTheCommandLine) {
  const std::string dir = FreshDir("export-panel-link");
  WriteFile(dir + "/sheet.png", "the user's read-only sheet");
  ::chmod((dir + "/sheet.png").c_str(), 0444);
  fs::create_symlink("sheet.png", dir + "/link.png");
  WriteFile(dir + "/run.txt", "@2 menu 40103\n" + PanelChoices(4, dir + "/link.png") + "@5 click 113 1013\n@7 dump " +
                                  dir + "/refused.json\n");
  const RunResult r = RunEditor("--headless --fixed-step --seed 7 --frames 8 --answer ok --script " + dir +
                                "/run.txt examples/campfire.glfx");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(PanelText(ReadDump(dir + "/refused.json"), 113, 1016),
            "書き出せません: ファイル: \"" + dir + "/link.png\" is read-only");
  EXPECT_TRUE(fs::is_symlink(dir + "/link.png"));
  EXPECT_EQ(ReadFile(dir + "/sheet.png"), "the user's read-only sheet");
  EXPECT_FALSE(fs::exists(dir + "/link.json"));
}

// The same export made by a person: the panel opened from the file popup in
// a real window, its fields typed and the view kept with clicks, the effect
// saved with the browser; the command line's export of that file equals it.
TEST(ExportPanelRun, ARealWindowExportEqualsTheCommandLinesWithTheSavedCamera) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  const std::string dir = FreshDir("export-panel-window");
  RealWindow w;
  ASSERT_TRUE(w.Start("1600x900x24", "--seed 7 '" GLIMMERLOOM_SOURCE_DIR "/examples/campfire.glfx'"))
      << "the editor did not start stepping";
  // The camera moved from the start: the wheel turned over the scene.
  w.MoveTo(640, 400);
  w.Sleep(0.3);
  for (int notch = 0; notch < 6; ++notch) w.Tool("click 4");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["camera"]["eye"][2].get<double>() > -49.0; }))
      << w.State()["camera"];
  ASSERT_TRUE(w.Choose(1, 40103)) << "no file popup";
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return PanelShown(s, 113); })) << w.State()["panels"];
  const nlohmann::json d = w.State();
  const int i = PanelIndex(d, 113);
  const nlohmann::json layout = d["layout"]["panels"][i];
  // A point in the panel's dialog units, in window pixels.
  auto click = [&](double x, double y) {
    const auto [px, py] = PanelPoint(layout, x, y);
    w.Click(px, py);
  };
  // A field (its left part, in dialog units) emptied and typed; the window
  // takes a character a frame, so a long text takes a while to arrive.
  auto type = [&](double x, double y, int id, const std::string& text) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      click(x, y);
      w.Tool("key --clearmodifiers ctrl+a BackSpace");
      w.Sleep(0.3);
      w.Tool("type --delay 60 '" + text + "'");
      if (w.Wait([&](const nlohmann::json& s) { return PanelText(s, 113, id) == text; }, 10.0 + 0.5 * text.size()))
        return true;
    }
    return false;
  };
  ASSERT_TRUE(type(100, 28, 1002, dir + "/panel.png")) << w.State()["panels"][i]["texts"];
  ASSERT_TRUE(type(100, 44, 1004, "64"));
  ASSERT_TRUE(type(144, 44, 1005, "48"));
  ASSERT_TRUE(type(100, 60, 1006, "6"));
  ASSERT_TRUE(type(100, 76, 1007, "3"));
  ASSERT_TRUE(type(100, 92, 1008, "20"));
  // Keep this view (1018 at 6, 253, 130 x 14), then Export (1013 at 6, 177, 70 x 14).
  click(60, 260);
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["effect"]["view"].is_object(); })) << w.State()["effect"];
  click(40, 184);
  ASSERT_TRUE(w.Wait(
      [](const nlohmann::json& s) { return PanelText(s, 113, 1016).find("書き出しました") != std::string::npos; }, 60.0))
      << PanelText(w.State(), 113, 1016);
  // Save as (40004 in the file popup): the browser takes the name typed.
  ASSERT_TRUE(w.Choose(1, 40004));
  w.Sleep(1.0);
  w.TypeLine(dir + "/viewed");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["effect"]["changed"] == false; }, 10.0)) << w.State()["effect"];
  ASSERT_TRUE(fs::is_regular_file(dir + "/viewed.glfx"));

  const RunResult r = RunEditor("--headless --seed 7 --answer ok --export sheet " + dir + "/cli.png " + CLI_CHOICES +
                                " " + dir + "/viewed.glfx");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<unsigned char> panel = Pixels(dir + "/panel.png");
  ASSERT_FALSE(panel.empty());
  EXPECT_TRUE(panel == Pixels(dir + "/cli.png")) << "the window's sheet and the command line's with the saved camera";
}
