// Runs that take long within a frame: the search for an export's loop and a
// prewarm. They end at their limits with a message and exit 2, and SIGTERM or
// SIGINT ends them within two seconds with exit 1, every file as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "glfx/effect_format.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;

namespace {

namespace fs = std::filesystem;

// One emitter whose particles never die and never stop moving outward, so no
// loop ever closes: `burst` at the start, or `rate` a second with a prewarm
// and turbulence, which makes every update of a full pool slow.
std::string EndlessEffect(int burst, double rate = 0.0, double prewarm = 0.0) {
  glfx::EffectDocument d;
  glfx::EmitterRecord& e = d.aEmitter[0];
  e = glfx::DefaultEmitter();
  e.life = 2000000000;
  e.speed = glfx::Vec3(0.5f, 0.5f, 0.5f);
  e.velocity = glfx::Vec3(1.0f, 1.0f, 1.0f);
  e.color = glfx::Color(1.0f, 0.6f, 0.2f, 1.0f);
  glfx::EmitterExtras& x = d.aExtras[0];
  x.hasRate = true;
  x.rate = rate;
  if (burst > 0) {
    x.burstCount = 1;
    x.bursts[0].count = burst;
  }
  x.prewarm = prewarm;
  if (prewarm > 0.0) {
    x.hasNoise = true;
    x.noise.strength = 0.2f;
    x.noise.frequency = 0.05f;
  }
  d.nEmitterNum = 1;
  d.particleMax = glfx::EFFECT_PARTICLE_MAX;
  d.field = {{-250.0f, 0.0f, 250.0f}, 50, 50, 10.0f};
  d.wall = d.field;
  std::string text, error;
  EXPECT_TRUE(glfx::EncodeEffect(d, text, error)) << error;
  return text;
}

// The editor with `args`, sent SIGTERM (or `signal`) `after` seconds; the
// exit code, 137 when it was still running two seconds after the signal.
struct Stopped {
  RunResult run;
  double seconds = 0.0;  // from the start to its end
};
Stopped StopAfter(double after, const std::string& args, const char* signal = "TERM") {
  const auto start = std::chrono::steady_clock::now();
  Stopped s;
  s.run = RunProgram("timeout", GLIMMERLOOM_SOURCE_DIR,
                     std::string("--preserve-status -s ") + signal + " -k 2 " + std::to_string(after) + " '" +
                         GLIMMERLOOM_BINARY + "' " + args,
                     "", TempPath("stopped-"));
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return s;
}

}  // namespace

// A loop that never closes ends at the search's limit, naming it.
TEST(LongRun, ALoopThatNeverClosesEndsAtItsLimitWithExit2) {
  const std::string dir = FreshDir("loop-limit");
  WriteFile(dir + "/endless.glfx", EndlessEffect(50));
  const RunResult r = RunEditor("--headless --seed 1 --answer ok --export-loop --export-frames 8 --export-size 32x32 "
                                "--export sheet " + dir + "/loop.png " + dir + "/endless.glfx");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("--export-loop: the particles do not settle into the loop within 96 s (6000 updates after "
                       "the warm-up)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir + "/loop.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing staged is left";
  fs::remove_all(dir);
}

// A signal in the middle of a loop's search of a full pool, or of a long
// prewarm, ends the run within two seconds with exit 1; what was at the
// target stays byte for byte, and nothing staged is left.
TEST(LongRun, ASignalStopsASearchOrAPrewarmWithinTwoSeconds) {
  const std::string dir = FreshDir("long-signal");
  WriteFile(dir + "/burst.glfx", EndlessEffect(glfx::EFFECT_PARTICLE_MAX));
  WriteFile(dir + "/prewarm.glfx", EndlessEffect(0, 4000.0, 60.0));
  WriteFile(dir + "/loop.png", "the user's own picture");
  WriteFile(dir + "/loop.json", "{\"the user's\": \"own notes\"}");
  struct Case {
    const char* name;
    std::string args;
    const char* signal;
    double after;      // seconds
    const char* says;  // on standard error, when not empty
  };
  const Case cases[] = {
      {"loop search", "--headless --seed 1 --answer ok --export-loop --export-frames 8 --export-size 32x32 "
                      "--export sheet " + dir + "/loop.png " + dir + "/burst.glfx",
       "TERM", 3.0, "glimmerloom: looking for the loop: "},
      {"loop search, Ctrl+C", "--headless --seed 1 --answer ok --export-loop --export-frames 8 --export-size 32x32 "
                              "--export sheet " + dir + "/loop.png " + dir + "/burst.glfx",
       "INT", 1.5, ""},
      {"prewarm", "--headless --seed 1 --answer ok --frames 10 " + dir + "/prewarm.glfx", "TERM", 1.5, ""},
      {"prewarm of an export", "--headless --seed 1 --answer ok --export-frames 3 --export-size 32x32 "
                               "--export sheet " + dir + "/loop.png " + dir + "/prewarm.glfx",
       "TERM", 1.5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Stopped s = StopAfter(c.after, c.args, c.signal);
    EXPECT_EQ(s.run.exitCode, 1) << "137: still running 2 s after the signal\n" << s.run.err;
    EXPECT_LT(s.seconds, c.after + 2.0) << s.run.err;
    if (*c.says) EXPECT_NE(s.run.err.find(c.says), std::string::npos) << s.run.err;
    EXPECT_EQ(ReadFile(dir + "/loop.png"), "the user's own picture");
    EXPECT_EQ(ReadFile(dir + "/loop.json"), "{\"the user's\": \"own notes\"}");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4) << "nothing staged is left";
  }
  fs::remove_all(dir);
}
