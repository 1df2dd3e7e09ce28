// The preview's play controls in scripted runs: pause, one step, time
// scales, restart; the default scene's emitter gives one particle an update
// (life 100), so the live count says how many updates ran.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/run_editor.h"

using namespace e2e;

namespace {

// "@N key down K / @N+1 key up K" for each (frame, key).
std::string Presses(const std::vector<std::pair<int, const char*>>& presses) {
  std::string s;
  for (const auto& [frame, key] : presses)
    s += "@" + std::to_string(frame) + " key down " + key + "\n@" + std::to_string(frame + 1) + " key up " + key + "\n";
  return s;
}

}  // namespace

TEST(PreviewRun, PauseStepAndTimeScalesRunWholeUpdates) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> presses;
    std::vector<int> dumps;  // frames
    std::vector<int> live;   // at each dump
    bool paused;
    float scale;             // at the last dump
  };
  const std::vector<Case> cases = {
      // Paused from step 5: steps 1-4 ran. F6 at step 12 runs exactly one.
      {"pause, then one step", {{5, "F5"}, {12, "F6"}}, {10, 15}, {4, 5}, true, 1.0f},
      // F6 while playing does nothing more.
      {"a step while playing", {{12, "F6"}}, {15}, {15}, false, 1.0f},
      // Resumed at step 20: steps 20-30 ran again.
      {"pause and resume", {{5, "F5"}, {20, "F5"}}, {30}, {4 + 11}, false, 1.0f},
      // x2 from step 5: two updates a frame.
      {"twice as fast", {{5, "F8"}}, {10}, {4 + 2 * 6}, false, 2.0f},
      // x1/4 from step 7, x1/2 from step 9: over 20 frames of x1/2, 10 updates.
      {"half speed", {{5, "F8"}, {7, "F8"}, {9, "F8"}}, {20, 40}, {-1, -1}, false, 0.5f},
      {"a quarter speed", {{5, "F8"}, {7, "F8"}}, {20, 40}, {-1, -1}, false, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = TempPath("preview.txt");
    std::string text = Presses(c.presses);
    std::vector<std::string> files;
    for (int frame : c.dumps) {
      files.push_back(TempPath("preview-" + std::to_string(frame) + ".json"));
      text += "@" + std::to_string(frame) + " dump " + files.back() + "\n";
    }
    WriteFile(script, text);
    const RunResult r = RunEditor("--headless --fixed-step --seed 3 --frames " + std::to_string(c.dumps.back()) +
                                  " --answer ok --script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<int> live;
    for (const std::string& f : files) {
      const nlohmann::json d = ReadDump(f);
      ASSERT_FALSE(d.is_discarded());
      live.push_back(d["particles"]["live"].get<int>());
      // The status line's count, and its costs on the fixed clock: nothing measured, so replays stay exact.
      EXPECT_EQ(d["status"]["particles"], d["particles"]["live"]);
      EXPECT_EQ(d["status"]["pool"], 4096);
      for (const char* span : {"simulate", "draw", "frame"}) EXPECT_EQ(d["status"]["ms"][span].get<double>(), 0.0) << span;
      if (f == files.back()) {
        EXPECT_EQ(d["preview"]["paused"], c.paused);
        EXPECT_EQ(d["preview"]["time_scale"].get<float>(), c.scale);
      }
      ::unlink(f.c_str());
    }
    if (c.live[0] >= 0) {
      EXPECT_EQ(live, c.live);
    } else {
      // Over the 20 frames between the dumps: the scale's share of them.
      EXPECT_EQ(live[1] - live[0], static_cast<int>(20 * c.scale));
    }
    ::unlink(script.c_str());
  }
}

// Restart empties the pool and starts every clock over with the run's seed:
// 50 updates after it the particles are those of a fresh run's first 50.
TEST(PreviewRun, RestartGivesTheParticlesOfAFreshStart) {
  const std::string script = TempPath("restart.txt"), again = TempPath("restart.json"),
                    fresh = TempPath("fresh.json");
  WriteFile(script, Presses({{70, "F7"}}) + "@119 dump " + again + "\n");
  for (const char* effect : {"", " " GLIMMERLOOM_SOURCE_DIR "/examples/bonfire.glfx"}) {
    SCOPED_TRACE(*effect ? "the bonfire, with prewarm, rates and bursts" : "the default scene");
    ASSERT_EQ(RunEditor(std::string("--headless --fixed-step --seed 11 --frames 119 --answer ok --script ") + script +
                        effect)
                  .exitCode,
              0);
    ASSERT_EQ(RunEditor(std::string("--headless --fixed-step --seed 11 --frames 50 --answer ok --dump-state ") + fresh +
                        effect)
                  .exitCode,
              0);
    const nlohmann::json a = ReadDump(again), b = ReadDump(fresh);
    ASSERT_FALSE(a.is_discarded());
    ASSERT_FALSE(b.is_discarded());
    EXPECT_GT(b["particles"]["live"].get<int>(), 0);
    EXPECT_EQ(a["particles"], b["particles"]);
  }
  ::unlink(script.c_str());
  ::unlink(again.c_str());
  ::unlink(fresh.c_str());
}
