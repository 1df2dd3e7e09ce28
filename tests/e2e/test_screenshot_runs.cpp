// Seeded headless runs must save the same pictures however busy the machine:
// several runs at once, one of them drawing with the generic reference
// program. In fixed-step runs even the frame-time panel repeats: its counter
// follows the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/run_editor.h"

using namespace e2e;

TEST(ScreenshotRun, ConcurrentSeededRunsSaveIdenticalScreenshots) {
  constexpr int RUNS = 4;
  const char* const SHOTS[] = {"a", "b", "end"};
  auto shot = [](int run, const char* name) { return TempPath("same-" + std::to_string(run) + "-" + name + ".png"); };
  auto dump = [](int run) { return TempPath("same-" + std::to_string(run) + ".json"); };
  // All runs start together in one shell and are waited for; each leaves its exit code.
  std::string cmd = "cd '" GLIMMERLOOM_SOURCE_DIR "' || exit 1;";
  for (int run = 0; run < RUNS; ++run) {
    const std::string script = TempPath("same-" + std::to_string(run) + ".txt");
    // A few key taps add emitters, so the frames differ and carry more particles.
    WriteFile(script, "@3 key down SPACE\n@4 key up SPACE\n@6 key down SPACE\n@7 key up SPACE\n"
                      "@9 screenshot " + shot(run, "a") + "\n@13 screenshot " + shot(run, "b") + "\n");
    const std::string env = run == RUNS - 1 ? "GLIMMERLOOM_GL_PROGRAMS=generic " : "";
    cmd += " ( " + env + "'" GLIMMERLOOM_BINARY "' --headless --fixed-step --seed 7 --frames 16 --answer ok --script '" +
           script + "' --screenshot '" + shot(run, "end") + "' --dump-state '" + dump(run) + "' >/dev/null 2>&1; echo $? >'" +
           TempPath("same-" + std::to_string(run) + ".rc") + "' ) &";
  }
  cmd += " wait";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  for (int run = 0; run < RUNS; ++run)
    ASSERT_EQ(ReadFile(TempPath("same-" + std::to_string(run) + ".rc")), "0\n") << "run " << run;
  for (const char* name : SHOTS) {
    const Image first = LoadPng(shot(0, name));
    ASSERT_EQ(first.w, 1280) << name;
    ASSERT_EQ(first.h, 720) << name;
    for (int run = 1; run < RUNS; ++run) {
      const Image other = LoadPng(shot(run, name));
      ASSERT_EQ(other.rgb.size(), first.rgb.size()) << name << " of run " << run;
      int differing = 0;
      for (int y = 0; y < first.h; ++y)
        for (int x = 0; x < first.w; ++x)
          if (std::memcmp(first.At(x, y), other.At(x, y), 3) != 0) ++differing;
      EXPECT_EQ(differing, 0) << "pixels of screenshot " << name << " of run " << run
                              << (run == RUNS - 1 ? " (generic program)" : "") << " differ from run 0's";
    }
  }
  for (int run = 1; run < RUNS; ++run)
    for (const char* name : SHOTS) EXPECT_TRUE(ReadFile(shot(0, name)) == ReadFile(shot(run, name))) << name << " of run " << run << ": the files are not byte-identical";
  // The frames moved on between the screenshots.
  EXPECT_FALSE(ReadFile(shot(0, "a")) == ReadFile(shot(0, "b")));
  for (int run = 0; run < RUNS; ++run) {
    for (const char* name : SHOTS) ::unlink(shot(run, name).c_str());
    ::unlink(TempPath("same-" + std::to_string(run) + ".txt").c_str());
    ::unlink(TempPath("same-" + std::to_string(run) + ".rc").c_str());
    ::unlink(dump(run).c_str());
  }
}
