#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/run_editor.h"

using namespace e2e;

namespace {

// Fill mode after a scripted run (3 solid, 2 wireframe).
long long FillModeAfter(const std::string& scriptText) {
  const std::string script = TempPath("chord.txt"), dump = TempPath("chord.json");
  WriteFile(script, scriptText);
  const RunResult r = RunEditor("--headless --fixed-step --frames 12 --answer ok --script " + script + " --dump-state " + dump);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const long long mode = JsonNumber(ReadFile(dump), "D3DRS_FILLMODE");
  ::unlink(script.c_str());
  ::unlink(dump.c_str());
  return mode;
}

}  // namespace

TEST(InputRun, OnlyLeftControlWithWTogglesWireframe) {
  EXPECT_EQ(FillModeAfter("@2 key down W\n@3 key up W\n"), 3);
  EXPECT_EQ(FillModeAfter("@2 key down RCONTROL\n@3 key down W\n@4 key up W\n"), 3);
  EXPECT_EQ(FillModeAfter("@2 key down LCONTROL\n@3 key down W\n@4 key up W\n"), 2);
  // W held down first, then Ctrl: W did not go down while Ctrl was held.
  EXPECT_EQ(FillModeAfter("@2 key down W\n@3 key down LCONTROL\n@5 key up W\n"), 3);
  EXPECT_EQ(FillModeAfter("@2 key down LCONTROL\n@3 key down W\n@4 key up W\n@6 key down W\n@7 key up W\n"), 3);
}

TEST(InputRun, ScriptedKeysAndMouseReachTheTables) {
  const std::string script = TempPath("input.txt"), dump = TempPath("input.json");
  WriteFile(script,
            "@1 key down F1\n@3 key down LSHIFT\n@3 mouse move 640 360\n"
            "@4 mouse move 650 355\n@4 mouse down right\n@4 wheel -240\n@4 dump " + dump + "\n");
  const RunResult r = RunEditor("--headless --fixed-step --frames 4 --script " + script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string json = ReadFile(dump);
  EXPECT_NE(json.find("\"keys_pressed\": [\n      \"DIK_LSHIFT\",\n      \"DIK_F1\"\n    ]"), std::string::npos) << json;
  EXPECT_EQ(JsonNumber(json, "move_x"), -10);
  EXPECT_EQ(JsonNumber(json, "move_y"), 5);
  EXPECT_EQ(JsonNumber(json, "wheel"), -6);
  EXPECT_NE(json.find("\"buttons_pressed\": [\n        1\n      ]"), std::string::npos) << json;
  ::unlink(script.c_str());
  ::unlink(dump.c_str());
}

// A key pressed and let go between two frames is not seen, as the tables
// sample once a frame; with the tool setting that counts quick presses on,
// each such tap is one press in the next frame (four taps of Space, four
// emitters), and a tap while the keyboard is away is not kept for later.
TEST(InputRun, QuickPressesCountOnlyWhenTheSettingSaysSo) {
  const std::string dir = FreshDir("quick-presses");
  std::string taps;
  for (int frame : {2, 3, 6, 9}) {
    const std::string at = "@" + std::to_string(frame);
    taps += at + " key down SPACE\n" + at + " key up SPACE\n";
  }
  // Two taps between two frames are two presses, one frame apart.
  taps += "@12 key down SPACE\n@12 key up SPACE\n@12 key down SPACE\n@12 key up SPACE\n";
  WriteFile(dir + "/script.txt", taps + "@20 dump " + dir + "/end.json\n");
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "counted" : "not counted");
    std::filesystem::create_directories(dir + "/settings/glimmerloom");
    WriteFile(dir + "/settings/glimmerloom/settings.json",
              std::string("{\"format\":\"glimmerloom-settings\",\"version\":1,\"countQuickPresses\":") +
                  (on ? "true" : "false") + "}");
    const RunResult r = RunEditor("--headless --fixed-step --frames 20 --answer ok --script " + dir + "/script.txt",
                                  "XDG_CONFIG_HOME='" + dir + "/settings'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json end = ReadDump(dir + "/end.json");
    EXPECT_EQ(end["emitters"]["count"], on ? 7 : 1) << end["emitters"];
  }
  std::filesystem::remove_all(dir);
}

// A real window in an X server of its own (other tests open and close windows
// on the shared one), driven by xdotool.
TEST(InputRun, RealXEventsReachTheTables) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs xvfb-run and xdotool";
  const std::string dump = TempPath("x11.json"), script = TempPath("x11.txt"), ready = TempPath("x11-ready.json");
  const std::string session = TempPath("x11-session.sh"), log = TempPath("x11-log.txt");
  ::unlink(ready.c_str());
  // The editor says it is stepping by writing a dump at frame 30; the driver
  // then holds keys long enough to span several frames even on a slow machine,
  // and ends the run with Escape (answered yes). The editor is ended whatever happens.
  WriteFile(script, "@30 dump " + ready + "\n");
  WriteFile(session,
            "SDL_VIDEODRIVER=x11 '" GLIMMERLOOM_BINARY "' --frames 6000 --answer yes --script '" + script +
                "' --dump-state '" + dump + "' &\n"
                "EDITOR=$!\n"
                "W=$(timeout 60 xdotool search --sync --name '^Glimmerloom ver1.01$' | head -1)\n"
                "n=0; while [ ! -f '" + ready + "' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n"
                "xdotool windowfocus --sync $W; sleep 0.5\n"
                "xdotool keydown Control_L; sleep 0.5; xdotool keydown w; sleep 0.5; xdotool keyup w; sleep 0.3\n"
                "xdotool keyup Control_L; sleep 0.3; xdotool keydown a\n"
                "xdotool mousemove --window $W 300 224; sleep 0.5; xdotool mousedown 3; sleep 0.5\n"
                "xdotool click 4; sleep 0.3; xdotool click 4; sleep 0.5; xdotool key Escape\n"
                "n=0; while kill -0 $EDITOR 2>/dev/null && [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done\n"
                "kill $EDITOR 2>/dev/null; wait $EDITOR\n");
  const std::string cmd = "cd '" GLIMMERLOOM_SOURCE_DIR "' && xvfb-run -a -s '-screen 0 1600x900x24' sh '" + session +
                          "' >'" + log + "' 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << ReadFile(log);
  const nlohmann::json d = ReadDump(dump);
  ASSERT_FALSE(d.is_discarded()) << ReadFile(log);
  EXPECT_EQ(d["render_states"]["D3DRS_FILLMODE"], 2) << "Ctrl+W from the keyboard";
  const auto& keys = d["input"]["keys_pressed"];
  EXPECT_NE(std::find(keys.begin(), keys.end(), "DIK_A"), keys.end()) << keys;  // a key still held
  const auto& mouse = d["input"]["mouse"];
  EXPECT_EQ(mouse["buttons_pressed"], nlohmann::json::parse("[1]"));  // the right button
  EXPECT_EQ(mouse["x"], 300);
  EXPECT_EQ(mouse["y"], 224 - 24);     // below the menu bar
  EXPECT_EQ(mouse["wheel_total"], 6);  // two notches
  for (const std::string& path : {dump, script, ready, session, log}) ::unlink(path.c_str());
}

namespace {

// Dumps of one scripted run, by frame: `frames` lists where to dump.
std::vector<nlohmann::json> DumpsOf(const std::string& scriptText, const std::vector<int>& frames, int lastFrame) {
  std::string text = scriptText;
  for (int f : frames) text += "@" + std::to_string(f) + " dump " + TempPath("focus-" + std::to_string(f) + ".json") + "\n";
  const std::string script = TempPath("focus.txt");
  WriteFile(script, text);
  const RunResult r = RunEditor("--headless --fixed-step --seed 3 --answer ok --frames " + std::to_string(lastFrame) +
                                " --script " + script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps;
  for (int f : frames) {
    const std::string path = TempPath("focus-" + std::to_string(f) + ".json");
    dumps.push_back(ReadDump(path));
    ::unlink(path.c_str());
  }
  ::unlink(script.c_str());
  return dumps;
}

bool Has(const nlohmann::json& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// Right orbits the camera. Held through a focus switch, it stops acting while
// the window is in the background and acts again, as a fresh press, on return.
TEST(InputRun, HeldKeyStopsActingWhileTheWindowIsAway) {
  const auto d = DumpsOf("@2 key down RIGHT\n@6 focus lost\n@7 key down SPACE\n@8 key up SPACE\n@11 focus gained\n",
                         {4, 5, 6, 10, 11, 12, 13}, 13);
  auto eye = [&](int i) { return d[i]["camera"]["eye"]; };
  EXPECT_NE(eye(0), eye(1)) << "still orbiting while the window has the input";
  EXPECT_EQ(eye(1), eye(2)) << "the orbit stops on the first update without the input";
  EXPECT_EQ(eye(2), eye(3));
  EXPECT_EQ(eye(3), eye(4)) << "the update that takes the device back reads nothing yet";
  EXPECT_TRUE(d[2]["input"]["keys_pressed"].empty()) << d[2]["input"];
  EXPECT_EQ(d[2]["input"]["mouse"]["move_x"], 0);
  EXPECT_EQ(d[3]["emitters"]["count"], 1) << "Space tapped while away does nothing";
  EXPECT_TRUE(Has(d[5]["input"]["keys_triggered"], "DIK_RIGHT")) << "the held key is a fresh press on return";
  EXPECT_NE(eye(4), eye(5));
  EXPECT_FALSE(Has(d[6]["input"]["keys_triggered"], "DIK_RIGHT")) << "and triggers once";
  EXPECT_NE(eye(5), eye(6));
}

// Escape sent while the window is in the background reaches no window
// procedure: no quit question; back in front, it asks again.
TEST(InputRun, EscapeWhileAwayAsksNothing) {
  const auto d = DumpsOf("@2 focus lost\n@3 key down ESCAPE\n@4 key up ESCAPE\n@5 focus gained\n", {4, 5}, 5);
  EXPECT_TRUE(d[0]["messages"].empty() || d[0]["messages"].back()["text"] != "終了しますか？") << d[0]["messages"];
  EXPECT_EQ(d[0]["messages"], d[1]["messages"]);
  const auto back = DumpsOf("@2 focus lost\n@3 focus gained\n@4 key down ESCAPE\n@5 key up ESCAPE\n", {5}, 5);
  ASSERT_FALSE(back[0]["messages"].empty());
  EXPECT_EQ(back[0]["messages"].back()["text"], "終了しますか？");
}

// A right-button drag cut off by a focus switch turns the camera no further.
TEST(InputRun, DragInterruptedByFocusLossStopsOrbiting) {
  const auto d = DumpsOf("@2 mouse move 600 300\n@3 mouse down right\n@4 mouse move 640 300\n@5 mouse move 680 300\n"
                         "@6 focus lost\n@7 mouse move 800 300\n@8 mouse move 900 300\n",
                         {5, 6, 8}, 8);
  EXPECT_EQ(d[1]["input"]["mouse"]["move_x"], 0);
  EXPECT_EQ(d[1]["camera"]["eye"], d[2]["camera"]["eye"]);
  EXPECT_EQ(d[2]["input"]["mouse"]["x"], 680) << "the cursor keeps its last position";
  EXPECT_TRUE(d[2]["input"]["mouse"]["buttons_pressed"].empty());
}

// The same in a real window: a second window takes the focus while Right and
// the right button are held, and they are let go there. While the editor is
// away its tables hold nothing and the camera stays where it was; the cursor
// follows the pointer outside the window.
TEST(InputRun, RealFocusSwitchLeavesTheSceneStill) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && "
                  "command -v openbox >/dev/null 2>&1 && command -v xmessage >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs xvfb-run, xdotool, openbox and xmessage";
  const std::string work = TempPath("xfocus");
  std::system(("rm -rf '" + work + "' && mkdir -p '" + work + "'").c_str());
  std::string script = "@30 dump " + work + "/ready.json\n";
  constexpr int EVERY = 3, LAST = 3000;
  for (int f = 33; f <= LAST; f += EVERY) script += "@" + std::to_string(f) + " dump " + work + "/" + std::to_string(f) + ".json\n";
  WriteFile(work + "/script.txt", script);
  const int status = std::system(("'" GLIMMERLOOM_SOURCE_DIR "/tests/e2e/x_focus_switch.sh' '" GLIMMERLOOM_BINARY
                                  "' '" + work + "' >'" + work + "/log.txt' 2>&1").c_str());
  ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << ReadFile(work + "/log.txt");

  std::vector<nlohmann::json> dumps;
  for (int f = 33; f <= LAST; f += EVERY) {
    nlohmann::json d = ReadDump(work + "/" + std::to_string(f) + ".json");
    if (d.is_discarded()) break;
    dumps.push_back(std::move(d));
  }
  ASSERT_GT(dumps.size(), 10u) << ReadFile(work + "/log.txt");
  bool outside = false, orbited = false, away = false, still = false;
  for (std::size_t i = 1; i < dumps.size(); ++i) {
    const nlohmann::json& in = dumps[i]["input"];
    outside = outside || in["mouse"]["x"] > 1280 || in["mouse"]["y"] > 720;
    const bool moved = dumps[i]["camera"]["eye"] != dumps[i - 1]["camera"]["eye"];
    orbited = orbited || (moved && !in["lost"]);
    if (!in["lost"]) continue;
    away = true;
    if (!dumps[i - 1]["input"]["lost"]) continue;  // the frames between the two dumps still had the input
    EXPECT_TRUE(in["keys_pressed"].empty()) << "dump " << i << ": " << in;
    EXPECT_TRUE(in["mouse"]["buttons_pressed"].empty()) << "dump " << i;
    EXPECT_EQ(in["mouse"]["move_x"], 0);
    EXPECT_FALSE(moved) << "the camera turned while the editor was in the background (dump " << i << ")";
    still = true;
  }
  EXPECT_TRUE(outside) << "the cursor position follows the pointer outside the window";
  EXPECT_TRUE(orbited) << "held keys acted while the editor had the focus";
  EXPECT_TRUE(away && still) << "no two dumps were taken while the other window had the focus";
  std::system(("rm -rf '" + work + "'").c_str());
}
