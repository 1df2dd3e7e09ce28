#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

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

// A real window on the X server of the test run, driven by xdotool.
TEST(InputRun, RealXEventsReachTheTables) {
  if (!std::getenv("DISPLAY") || std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs an X display and xdotool";
  const std::string dump = TempPath("x11.json"), script = TempPath("x11.txt"), ready = TempPath("x11-ready.json");
  ::unlink(ready.c_str());
  // The editor says it is stepping by writing a dump at frame 30; the driver
  // then holds keys long enough to span several frames even on a slow machine,
  // and ends the run with Escape (answered yes).
  WriteFile(script, "@30 dump " + ready + "\n");
  const std::string driver =
      "sh -c 'W=$(xdotool search --sync --name \"^Glimmerloom ver1.01$\" | head -1); "
      "n=0; while [ ! -f " + ready + " ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done; "
      "xdotool windowfocus --sync $W; sleep 0.5; "
      "xdotool keydown Control_L; sleep 0.5; xdotool keydown w; sleep 0.5; xdotool keyup w; sleep 0.3; "
      "xdotool keyup Control_L; sleep 0.3; xdotool keydown a; "
      "xdotool mousemove --window $W 300 224; sleep 0.5; xdotool mousedown 3; sleep 0.5; "
      "xdotool click 4; sleep 0.3; xdotool click 4; sleep 0.5; xdotool key Escape' &";
  ASSERT_EQ(std::system(driver.c_str()), 0);
  const RunResult r = RunEditor("--frames 6000 --answer yes --script " + script + " --dump-state " + dump,
                                "SDL_VIDEODRIVER=x11");
  std::system("xdotool keyup a mouseup 3 >/dev/null 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dump);
  ASSERT_FALSE(d.is_discarded()) << r.err;
  EXPECT_EQ(d["render_states"]["D3DRS_FILLMODE"], 2) << "Ctrl+W from the keyboard";
  const auto& keys = d["input"]["keys_pressed"];
  EXPECT_NE(std::find(keys.begin(), keys.end(), "DIK_A"), keys.end()) << keys;  // a key still held
  const auto& mouse = d["input"]["mouse"];
  EXPECT_EQ(mouse["buttons_pressed"], nlohmann::json::parse("[1]"));  // the right button
  EXPECT_EQ(mouse["x"], 300);
  EXPECT_EQ(mouse["y"], 224 - 24);     // below the menu bar
  EXPECT_EQ(mouse["wheel_total"], 6);  // two notches
  ::unlink(dump.c_str());
  ::unlink(script.c_str());
  ::unlink(ready.c_str());
}
