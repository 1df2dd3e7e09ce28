/*
 * Drives the editor binary through its command line and checks what each run leaves behind: the
 * saved picture, the dump's counters and render-state defaults, the exit code and the boxes logged
 * on stderr. Scripts and dumps go to temporary paths that are unlinked afterwards. The quit cases
 * lean on step counts: a run that ends early dumps fewer steps than its frames.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/e2e/run_editor.h"

using namespace e2e;

TEST(ShellRun, SixtyHeadlessStepsGiveAScreenshotAndADump) {
  const std::string shot = TempPath("run.png"), dump = TempPath("run.json");
  // With --fixed-step each frame takes exactly one step, so both counters in the dump must come
  // out at 60.
  const RunResult r = RunEditor("--headless --fixed-step --frames 60 --answer ok --screenshot " + shot + " --dump-state " + dump);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Image img = LoadPng(shot);
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 720);
  // Sky above, ground below. The run is not seeded, so a particle may cover
  // any one pixel of the sky: most of a 300-pixel stretch must be blue.
  int blue = 0, samples = 0;
  // Sixteen samples along row 20, x = 500, 520, …, 800; a sample counts as blue when its blue byte
  // beats its red one.
  for (int x = 500; x <= 800; x += 20, ++samples) blue += img.At(x, 20)[2] > img.At(x, 20)[0] ? 1 : 0;
  EXPECT_GT(blue * 2, samples) << "the sky is blue";
  // Grey means red and blue within 30 of each other at one pixel near the bottom.
  EXPECT_NEAR(img.At(640, 700)[0], img.At(640, 700)[2], 30) << "the ground is grey";

  const std::string json = ReadFile(dump);
  EXPECT_EQ(JsonNumber(json, "frame"), 60);
  EXPECT_EQ(JsonNumber(json, "steps"), 60);
  // The defaults every module starts from.
  struct Case {
    const char* name;
    long long value;
  };
  // Each name is looked up as a key in the dump's raw text and compared as an integer.
  for (const Case& c : {Case{"D3DRS_CULLMODE", 3}, Case{"D3DRS_FILLMODE", 3}, Case{"D3DRS_ALPHABLENDENABLE", 1},
                        Case{"D3DRS_SRCBLEND", 5}, Case{"D3DRS_DESTBLEND", 6}, Case{"D3DRS_ALPHATESTENABLE", 0},
                        Case{"D3DRS_ALPHAREF", 128}, Case{"D3DRS_ALPHAFUNC", 7}, Case{"D3DSAMP_MINFILTER", 2},
                        Case{"D3DSAMP_MAGFILTER", 2}, Case{"D3DSAMP_ADDRESSU", 2}, Case{"D3DSAMP_ADDRESSV", 1},
                        Case{"D3DTSS_COLORARG1", 2}, Case{"D3DTSS_COLORARG2", 0}, Case{"D3DTSS_COLOROP", 4},
                        Case{"D3DTSS_ALPHAARG1", 2}, Case{"D3DTSS_ALPHAARG2", 0}, Case{"D3DTSS_ALPHAOP", 4}}) {
    EXPECT_EQ(JsonNumber(json, c.name), c.value) << c.name;
  }
  ::unlink(shot.c_str());
  ::unlink(dump.c_str());
}

TEST(ShellRun, LoopWaitsBetweenStepsInsteadOfSpinning) {
  const std::string dump = TempPath("loop.json");
  // Without --fixed-step the steps follow the real clock, so the loop has to wait between them.
  const RunResult r = RunEditor("--headless --frames 40 --answer ok --dump-state " + dump);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string json = ReadFile(dump);
  const long long steps = JsonNumber(json, "steps"), passes = JsonNumber(json, "passes");
  EXPECT_EQ(steps, 40);
  // A pass takes the step, a pass or two wait for the next one; spinning would make thousands.
  EXPECT_LE(passes, steps * 6) << json;
  ::unlink(dump.c_str());
}

TEST(ShellRun, QuitQuestionNoKeepsRunningYesEndsTheLoop) {
  const std::string script = TempPath("quit.txt"), dump = TempPath("quit.json");
  // The leading # line is accepted by the script reader, since the run still exits 0.
  WriteFile(script, "# the close box, then Escape\n@5 close\n@8 key down ESCAPE\n@9 key up ESCAPE\n");
  RunResult r = RunEditor("--headless --fixed-step --frames 20 --answer no --script " + script + " --dump-state " + dump);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("MessageBox: Glimmerloom ver1.01 | 終了しますか？"), std::string::npos) << r.err;
  std::string json = ReadFile(dump);
  EXPECT_EQ(JsonNumber(json, "steps"), 20);  // both questions answered No: the run went on
  EXPECT_NE(json.find("\"answer\": \"no\""), std::string::npos) << json;

  r = RunEditor("--headless --fixed-step --frames 20 --answer yes --script " + script + " --dump-state " + dump);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json = ReadFile(dump);
  // With yes, the close at frame 5 is taken before that frame's step.
  EXPECT_EQ(JsonNumber(json, "steps"), 4);  // the close at frame 5 ended the loop before step 5

  WriteFile(script, "@3 key down ESCAPE\n");
  r = RunEditor("--headless --fixed-step --frames 20 --answer yes --script " + script + " --dump-state " + dump);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The quit comes on the key going down: Escape pressed at frame 3 leaves only steps 1 and 2.
  EXPECT_EQ(JsonNumber(ReadFile(dump), "steps"), 2);
  ::unlink(script.c_str());
  ::unlink(dump.c_str());
}

TEST(ShellRun, QuitQuestionDefaultsToNo) {
  const std::string script = TempPath("quitdefault.txt"), dump = TempPath("quitdefault.json");
  WriteFile(script, "@2 close\n");
  // No --answer is given, so the close at frame 2 is answered no and all five steps run.
  const RunResult r = RunEditor("--headless --fixed-step --frames 5 --script " + script + " --dump-state " + dump);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(JsonNumber(ReadFile(dump), "steps"), 5);
  ::unlink(script.c_str());
  ::unlink(dump.c_str());
}

TEST(ShellRun, BadInputGivesAClearMessageAndNonZeroExit) {
  const std::string script = TempPath("bad.txt");
  // The unknown command on the script's second line must be reported by its line number.
  WriteFile(script, "@1 key down W\n@2 jump\n");
  struct Case {
    std::string args;
    std::string says;
  };
  for (const Case& c : {Case{"--headless --bogus", "--bogus"},
                        Case{"--headless --frames ten", "--frames"},
                        Case{"--headless --script /nonexistent/script.txt", "/nonexistent/script.txt"},
                        Case{"--headless --script " + script, "script line 2"}}) {
    // Each case needs a non-zero exit and stderr naming the bad switch, path or script line.
    const RunResult r = RunEditor(c.args);
    EXPECT_NE(r.exitCode, 0) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
  ::unlink(script.c_str());
}

TEST(ShellRun, HelpListsTheSwitches) {
  // The switch list is read from stdout, not stderr.
  const RunResult r = RunEditor("--help");
  EXPECT_EQ(r.exitCode, 0);
  const std::string& text = r.out;
  for (const char* sw : {"--headless", "--frames", "--fixed-step", "--seed", "--script", "--screenshot", "--dump-state", "--answer"})
    EXPECT_NE(text.find(sw), std::string::npos) << sw;
}

TEST(ShellRun, NoGraphicsContextStopsInOrderWithAMessage) {
  // The dummy video driver makes windows but no OpenGL: every device attempt fails.
  const RunResult r = RunEditor("--headless --frames 5", "SDL_VIDEODRIVER=dummy");
  // A failed device gives exit code 1; the caution box has to come before the fatal box, and only
  // once.
  EXPECT_EQ(r.exitCode, 1);
  const auto caution = r.err.find("MessageBox: 注意 | 処理速度を下げます");
  const auto fatal = r.err.find("MessageBox: Glimmerloom ver1.01 | 描画デバイスを作成できませんでした。");
  EXPECT_NE(caution, std::string::npos) << r.err;
  EXPECT_NE(fatal, std::string::npos) << r.err;
  EXPECT_LT(caution, fatal);
  EXPECT_EQ(r.err.find("MessageBox: 注意", caution + 1), std::string::npos) << "the caution is shown once";
}
