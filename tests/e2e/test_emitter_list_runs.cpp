// The emitter list through the real binary: hide and solo in a scripted
// headless run (the same simulation, the emitter's pixels gone), and the
// panel driven in a real window.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/real_window.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;

namespace {

// Two emitters far apart (slot 0 at x -60, on the left of the picture; slot 1
// at x 60, on the right), made through the panels, then `views` (script lines).
struct ListRun {
  nlohmann::json dump;
  Image shot;
};
ListRun TwoEmitters(const std::string& name, const std::string& views) {
  const std::string script = TempPath(name + ".txt"), dump = TempPath(name + ".json"), shot = TempPath(name + ".png");
  WriteFile(script,
            "@2 menu 40102\n"
            "@2 type 102 1001 -60\n"
            "@3 click 112 1003\n"
            "@4 type 102 1001 60\n" +
                views);
  const RunResult r = RunEditor("--headless --fixed-step --seed 1 --frames 40 --answer ok --script '" + script +
                                "' --screenshot '" + shot + "' --dump-state '" + dump + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ListRun run{ReadDump(dump), LoadPng(shot)};
  ::unlink(script.c_str());
  ::unlink(dump.c_str());
  ::unlink(shot.c_str());
  return run;
}

// Particles' purple (the default colour, added) in a rectangle of the picture.
int Purple(const Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1 && y < img.h; ++y)
    for (int x = x0; x < x1 && x < img.w; ++x) {
      const unsigned char* p = img.At(x, y);
      n += p[0] > p[1] + 50 && p[2] > p[1] + 50;
    }
  return n;
}

}  // namespace

// Hiding slot 0 (row 0) or soloing slot 1 (row 1) leaves the simulation as
// it is, particle for particle, and takes only slot 0's particles out of the
// picture: its region is background again, the other emitter's untouched.
TEST(EmitterListRun, HideAndSoloKeepTheSimulationAndRemoveOnlyThePixels) {
  const ListRun shown = TwoEmitters("list-shown", "");
  const ListRun hidden = TwoEmitters("list-hidden", "@5 click 112 1100\n");
  const ListRun solo = TwoEmitters("list-solo", "@5 click 112 1141\n");
  ASSERT_FALSE(shown.dump.is_discarded());
  ASSERT_FALSE(hidden.dump.is_discarded());
  ASSERT_FALSE(solo.dump.is_discarded());
  const nlohmann::json& slots = hidden.dump["emitters"]["slots"];
  EXPECT_EQ(slots[0]["center"][0], -60);
  EXPECT_EQ(slots[1]["center"][0], 60);
  EXPECT_EQ(slots[0]["hidden"], true);
  EXPECT_EQ(slots[0]["solo"], false);
  EXPECT_EQ(slots[1]["name"], "Emitter 1");
  EXPECT_EQ(solo.dump["emitters"]["slots"][1]["solo"], true);
  EXPECT_GT(shown.dump["particles"]["live"].get<int>(), 40);
  EXPECT_EQ(hidden.dump["particles"], shown.dump["particles"]);
  EXPECT_EQ(solo.dump["particles"], shown.dump["particles"]);
  EXPECT_EQ(hidden.dump["undo"], shown.dump["undo"]) << "no undo step of its own";
  EXPECT_EQ(hidden.dump["effect"], shown.dump["effect"]);

  ASSERT_EQ(shown.shot.w, 1280);
  ASSERT_EQ(hidden.shot.rgb.size(), shown.shot.rgb.size());
  EXPECT_GT(Purple(shown.shot, 0, 100, 320, 340), 100) << "slot 0's particles, on the left";
  EXPECT_EQ(Purple(hidden.shot, 0, 100, 320, 340), 0);
  EXPECT_GT(Purple(hidden.shot, 860, 100, 1280, 400), 100) << "slot 1's particles, on the right";
  EXPECT_EQ(Purple(hidden.shot, 860, 100, 1280, 400), Purple(shown.shot, 860, 100, 1280, 400));
  EXPECT_TRUE(hidden.shot.rgb == solo.shot.rgb) << "soloing the other draws the same";
}

// The emitter list in a real window: opened from the object popup, Add makes
// a second row and selects it, a click on the first row edits slot 0, and a
// click on the second row's hide box hides slot 1; the dump shows each.
TEST(EmitterListRun, RealWindowRowClickAndHideToggle) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  RealWindow w;
  ASSERT_TRUE(w.Start()) << "the editor did not start stepping";
  ASSERT_TRUE(w.Choose(5, 40102)) << "no object popup";
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return PanelShown(s, 112); })) << w.State()["panels"];
  nlohmann::json d = w.State();
  const int i = PanelIndex(d, 112);
  EXPECT_EQ(d["panels"][i]["items"]["1001"].size(), 1u);
  const nlohmann::json layout = d["layout"]["panels"][i];
  // A point in dialog units of the panel, in window pixels.
  auto click = [&](double x, double y) {
    const auto [px, py] = PanelPoint(layout, x, y);
    w.Click(px, py);
  };
  auto retry = [&](double x, double y, auto&& done) {
    click(x, y);
    if (!w.Wait(done, 6.0)) click(x, y);  // a click lost on a busy machine
    return w.Wait(done);
  };

  // Add (1003 at 6, 32, 54 x 14): a second row, selected.
  ASSERT_TRUE(retry(33, 39, [i](const nlohmann::json& s) {
    return s["emitters"]["count"] == 2 && s["emitters"]["edit_index"] == 1 && s["panels"][i]["selections"]["1001"] == 1;
  })) << w.State()["panels"][i];
  // The first row (rows of 11 units from 6, 60): slot 0 edited.
  ASSERT_TRUE(retry(60, 65.5, [i](const nlohmann::json& s) {
    return s["emitters"]["edit_index"] == 0 && s["panels"][i]["selections"]["1001"] == 0;
  })) << w.State()["panels"][i];
  // The second row's hide box (1101 at 240, 72, 10 x 9): slot 1 hidden, nothing else changed.
  ASSERT_TRUE(retry(245, 76.5, [i](const nlohmann::json& s) {
    return s["emitters"]["slots"][1]["hidden"] == true && s["panels"][i]["checks"]["1101"] == true;
  })) << w.State()["panels"][i]["checks"];
  d = w.State();
  EXPECT_EQ(d["emitters"]["slots"][0]["hidden"], false);
  EXPECT_EQ(d["emitters"]["slots"][1]["solo"], false);
  EXPECT_EQ(d["emitters"]["edit_index"], 0);
  // The Add and the edit index the row click chose (the file keeps it); the hide box makes none.
  EXPECT_EQ(d["undo"]["steps"], 2);
}

// The edited emitter's marker belongs to the window: a picture of the screen
// shows it where the dump says, the editor's own picture of the same scene
// does not.
TEST(EmitterMarkerRun, TheWindowShowsTheMarkerAndTheEditorsPictureDoesNot) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool") || !Have("import"))
    GTEST_SKIP() << "needs Xvfb, openbox, xdotool and ImageMagick";
  RealWindow w;
  ASSERT_TRUE(w.Start()) << "the editor did not start stepping";
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["layout"]["marker"].is_array(); })) << w.State()["layout"];
  const nlohmann::json layout = w.State()["layout"];
  const double mx = layout["marker"][0], my = layout["marker"][1];
  const std::vector<int> g = w.Geometry();
  const std::string screenPath = TempPath("marker-screen.png"), picturePath = TempPath("marker-picture.png");
  ASSERT_EQ(std::system(("DISPLAY=" + w.display + " import -window root '" + screenPath + "'").c_str()), 0);
  const Image screen = LoadPng(screenPath, 3);
  // The arms' light stroke, a few pixels out from the centre on each side.
  auto marked = [](const Image& im, double x, double y) {
    int arms = 0;
    for (auto [dx, dy] : {std::pair{8, 0}, {-8, 0}, {0, 8}, {0, -8}}) {
      bool yellow = false;
      for (int k = -1; k <= 1; ++k) {
        const int px = static_cast<int>(std::lround(x)) + dx + (dy != 0 ? k : 0);
        const int py = static_cast<int>(std::lround(y)) + dy + (dx != 0 ? k : 0);
        if (px < 0 || py < 0 || px >= im.w || py >= im.h) continue;
        const unsigned char* p = im.At(px, py);
        yellow = yellow || (p[0] > 220 && p[1] > 190 && p[2] < 120);
      }
      arms += yellow;
    }
    return arms;
  };
  EXPECT_EQ(marked(screen, g[0] + mx, g[1] + my), 4) << "at " << mx << "," << my;

  // The editor's picture of the scene (1280 x 720), where the marker would be.
  const RunResult r = RunEditor("--headless --fixed-step --frames 30 --answer ok --screenshot " + picturePath);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Image picture = LoadPng(picturePath, 3);
  const double scale = layout["scene"][2].get<double>() / picture.w;
  EXPECT_EQ(marked(picture, (mx - layout["scene"][0].get<double>()) / scale,
                   (my - layout["scene"][1].get<double>()) / scale),
            0);
  ::unlink(screenPath.c_str());
  ::unlink(picturePath.c_str());
}
