// Seeded headless runs must save the same pictures, byte for byte, however
// busy the machine: several runs at once, one of them drawing with the
// generic reference program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/run_editor.h"

using namespace e2e;

TEST(ScreenshotRun, ConcurrentSeededRunsSaveIdenticalScreenshots) {
  constexpr int RUNS = 4;
  const char* const SHOTS[] = {"a", "b", "end"};
  auto shot = [](int run, const char* name) { return TempPath("same-" + std::to_string(run) + "-" + name + ".png"); };
  // All runs start together in one shell and are waited for; each leaves its exit code.
  std::string cmd = "cd '" GLIMMERLOOM_SOURCE_DIR "' || exit 1;";
  for (int run = 0; run < RUNS; ++run) {
    const std::string script = TempPath("same-" + std::to_string(run) + ".txt");
    // A few key taps add emitters, so the frames differ and carry more particles.
    WriteFile(script, "@3 key down SPACE\n@4 key up SPACE\n@6 key down SPACE\n@7 key up SPACE\n"
                      "@9 screenshot " + shot(run, "a") + "\n@13 screenshot " + shot(run, "b") + "\n");
    const std::string env = run == RUNS - 1 ? "GLIMMERLOOM_GL_PROGRAMS=generic " : "";
    cmd += " ( " + env + "'" GLIMMERLOOM_BINARY "' --headless --fixed-step --seed 7 --frames 16 --answer ok --script '" +
           script + "' --screenshot '" + shot(run, "end") + "' >/dev/null 2>&1; echo $? >'" +
           TempPath("same-" + std::to_string(run) + ".rc") + "' ) &";
  }
  cmd += " wait";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  for (int run = 0; run < RUNS; ++run)
    ASSERT_EQ(ReadFile(TempPath("same-" + std::to_string(run) + ".rc")), "0\n") << "run " << run;
  for (const char* name : SHOTS) {
    const std::string first = ReadFile(shot(0, name));
    ASSERT_GT(first.size(), 1000u) << name;
    for (int run = 1; run < RUNS; ++run)
      EXPECT_TRUE(ReadFile(shot(run, name)) == first)
          << "screenshot " << name << " of run " << run
          << (run == RUNS - 1 ? " (generic program) differs from run 0's" : " differs from run 0's");
  }
  // The frames moved on between the screenshots.
  EXPECT_FALSE(ReadFile(shot(0, "a")) == ReadFile(shot(0, "b")));
  for (int run = 0; run < RUNS; ++run) {
    for (const char* name : SHOTS) ::unlink(shot(run, name).c_str());
    ::unlink(TempPath("same-" + std::to_string(run) + ".txt").c_str());
    ::unlink(TempPath("same-" + std::to_string(run) + ".rc").c_str());
  }
}
