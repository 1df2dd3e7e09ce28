// The player against the editor: the same effect, seed, camera and size
// give the same picture as the editor's export of that frame, pixel for
// pixel; and the player's command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/run_editor.h"
#include "tests/runtime_gl/player_effects.h"

using namespace e2e;

namespace {

RunResult RunPlayer(const std::string& args) {
  return RunProgram(GLIMMERLOOM_PLAYER, GLIMMERLOOM_SOURCE_DIR, args, "", TempPath("player-"));
}

// How far two pictures of one size are apart.
struct Difference {
  int pixels = 0;    // pixels with any channel apart
  int largest = 0;   // the largest step of one channel
  int drawn = 0;     // pixels of the first that are not the background
};

Difference Compare(const Image& a, const Image& b, const unsigned char background[4]) {
  Difference d;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const unsigned char* p = a.At(x, y);
      const unsigned char* q = b.At(x, y);
      int step = 0;
      bool drawn = false;
      for (int c = 0; c < 4; ++c) {
        step = std::max(step, std::abs(p[c] - q[c]));
        drawn = drawn || p[c] != background[c];
      }
      d.pixels += step > 0;
      d.largest = std::max(d.largest, step);
      d.drawn += drawn;
    }
  return d;
}

}  // namespace

// Every blend, automatic and fixed rotation, light, over a transparent and
// an opaque background: the editor's export and the player's picture are
// the same bytes once decoded.
TEST(PlayerRun, PicturesEqualTheEditorsExportOfTheSameFrame) {
  using glfx::Blend;
  struct Case {
    const char* name;
    playertest::Look look;
    const char* background;
    int updates;
    const char* camera;
  };
  const Case cases[] = {
      {"additive-turning", {Blend::Additive, true, false, {0.02f, 0.03f, 0.05f}}, "transparent", 60, "0,12,-50,0,0,0"},
      {"additive-black", {Blend::Additive, true, false, {0.02f, 0.03f, 0.05f}}, "black", 45, "20,30,-40,0,5,0,45"},
      // Subtraction needs something to take light from: a transparent picture is refused.
      {"subtractive", {Blend::Subtractive, false, false, {0.3f, 0.2f, 0.1f}}, "'#808080'", 60, "0,12,-50,0,0,0"},
      {"subtractive-white", {Blend::Subtractive, true, false, {0.0f, 3.0f, 0.0f}}, "white", 60, "0,12,-50,0,0,0"},
      {"alpha", {Blend::Alpha, false, false, {0.3f, 0.2f, 0.1f}}, "transparent", 60, "-30,5,-30,0,0,0,70"},
      {"alpha-black", {Blend::Alpha, true, false, {0.01f, 0.04f, 0.02f}}, "black", 70, "0,12,-50,0,0,0"},
      {"lit", {Blend::Alpha, true, true, {0.03f, 0.05f, 0.02f}}, "transparent", 60, "0,12,-50,0,0,0"},
      {"lit-additive", {Blend::Additive, false, true, {0.5f, 0.0f, 0.0f}}, "black", 60, "10,40,-30,0,0,0"},
  };
  const std::string dir = FreshDir("player-parity");
  auto check = [&](const Case& c, const std::string& effect) {
    const std::string framing = std::string(" --seed 5 --export-size 160x120 --camera ") + c.camera +
                                " --background " + c.background + " ";
    const RunResult editor = RunEditor("--headless --answer ok --export frames " + dir + "/" + c.name + "-editor" +
                                       " --export-frames 1 --export-warmup " + std::to_string(c.updates - 1) +
                                       framing + effect);
    ASSERT_EQ(editor.exitCode, 0) << editor.err;
    const std::string shot = dir + "/" + c.name + "-player.png";
    const RunResult player =
        RunPlayer("--headless --frames " + std::to_string(c.updates) + " --screenshot " + shot + framing + effect);
    ASSERT_EQ(player.exitCode, 0) << player.err;
    EXPECT_EQ(player.err, "") << "every texture is found";

    const Image mine = LoadPng(shot, 4);
    const Image theirs = LoadPng(dir + "/" + c.name + "-editor/frame_0000.png", 4);
    ASSERT_EQ(mine.w, 160);
    ASSERT_EQ(mine.h, 120);
    ASSERT_EQ(theirs.w, 160);
    ASSERT_EQ(theirs.h, 120);
    const std::string bg = c.background;
    const unsigned char background[4] = {static_cast<unsigned char>(bg == "white" ? 255 : 0),
                                         static_cast<unsigned char>(bg == "white" ? 255 : 0),
                                         static_cast<unsigned char>(bg == "white" ? 255 : 0),
                                         static_cast<unsigned char>(bg == "transparent" ? 0 : 255)};
    const Difference d = Compare(mine, theirs, background);
    EXPECT_GT(d.drawn, 500) << "the particles are in the picture";
    EXPECT_EQ(d.pixels, 0) << d.pixels << " pixels differ, by up to " << d.largest;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string effect = dir + "/" + c.name + ".glfx";
    WriteFile(effect, playertest::EffectText(c.look));
    check(c, effect);
  }
  // Emitters with extras: own blends over the effect's pass, sorted smoke,
  // bursts, shapes, forces and prewarm, as the example campfire has them.
  const Case extras[] = {
      {"campfire", {}, "transparent", 150, "0,25,-70,0,15,0"},
      {"campfire-black", {}, "black", 200, "30,40,-50,0,20,0,50"},
  };
  for (const Case& c : extras) {
    SCOPED_TRACE(c.name);
    check(c, std::string(GLIMMERLOOM_SOURCE_DIR) + "/examples/campfire.glfx");
  }
  // The look over life: a flipbook flame through its gradient and size
  // curve, shrinking sparks, smoke that fades in and out and spins.
  const Case looks[] = {
      {"bonfire", {}, "transparent", 150, "0,25,-70,0,15,0"},
      {"bonfire-black", {}, "black", 230, "-20,30,-45,0,18,0,55"},
  };
  for (const Case& c : looks) {
    SCOPED_TRACE(c.name);
    check(c, std::string(GLIMMERLOOM_SOURCE_DIR) + "/examples/bonfire.glfx");
  }
}

// An effect file that stops being JSON: the one line says where.
TEST(PlayerRun, ASyntaxErrorIsSaidWithItsLineAndColumn) {
  const std::string dir = FreshDir("player-syntax");
  WriteFile(dir + "/cut.glfx", "{\n  \"format\": \"glimmerloom-effect\",\n  \"version\": NaN\n}\n");
  const RunResult r = RunPlayer("--headless --screenshot " + dir + "/out.png " + dir + "/cut.glfx");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err, "glimmerloom-player: " + dir +
                       "/cut.glfx: not a JSON document: line 3, column 14: invalid literal; last read: "
                       "'\"version\": N'\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
}

TEST(PlayerRun, RefusesWhatItCannotDoWithOneLine) {
  const std::string dir = FreshDir("player-refusals");
  WriteFile(dir + "/fx.glfx", playertest::EffectText({}));
  WriteFile(dir + "/broken.glfx", "{\"format\": \"glimmerloom-effect\", \"version\": 1, \"emitters\": 3}");
  ASSERT_EQ(::mkfifo((dir + "/pipe.glfx").c_str(), 0600), 0);  // a named pipe is never waited on
  struct Case {
    std::string args;
    int exitCode;
    std::string says;
  };
  const Case cases[] = {
      {"", 2, "no effect file"},
      {"--headless " + dir + "/fx.glfx", 2, "--screenshot"},
      {"--frames 3 " + dir + "/fx.glfx", 2, "only with --headless"},
      {"--headless --screenshot x.png --camera 1,2,3 " + dir + "/fx.glfx", 2, "--camera"},
      {"--headless --screenshot x.png --camera 1,2,3,1,2,3 " + dir + "/fx.glfx", 2, "the same"},
      {"--headless --screenshot x.png --export-size 0x5 " + dir + "/fx.glfx", 2, "--export-size"},
      {"--headless --screenshot x.png --background chartreuse " + dir + "/fx.glfx", 2, "--background"},
      {"--headless --screenshot x.png --seed -1 " + dir + "/fx.glfx", 2, "--seed"},
      {"--headless --screenshot x.png --wobble " + dir + "/fx.glfx", 2, "--wobble"},
      {"--headless --screenshot " + dir + "/out.png " + dir + "/missing.glfx", 1,
       "missing.glfx: cannot be read (No such file or directory)"},
      {"--headless --screenshot " + dir + "/out.png " + dir + "/pipe.glfx", 1,
       "pipe.glfx: cannot be read (not a regular file)"},
      {"--headless --screenshot " + dir + "/out.png " + dir + "/broken.glfx", 1, "broken.glfx: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = RunPlayer(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Nothing was written in place of a picture that was not made.
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
  EXPECT_FALSE(std::filesystem::exists(GLIMMERLOOM_SOURCE_DIR "/x.png"));

  // A named pipe where a texture was: said, drawn plain, and the picture made.
  std::string text = playertest::EffectText({});
  const std::string texture = GLIMMERLOOM_SOURCE_DIR "/data/TEXTURE/effect001.jpg";
  text.replace(text.find(texture), texture.size(), dir + "/pipe.jpg");
  const std::string name = "data\\\\TEXTURE\\\\effect001.jpg";  // as the document escapes it
  text.replace(text.find(name), name.size(), dir + "/pipe.jpg");
  WriteFile(dir + "/piped.glfx", text);
  ASSERT_EQ(::mkfifo((dir + "/pipe.jpg").c_str(), 0600), 0);
  const RunResult r = RunPlayer("--headless --screenshot " + dir + "/out.png " + dir + "/piped.glfx");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("pipe.jpg: cannot open the file (not a regular file)"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/out.png"));
}

// Straight above the effect the player's camera takes the editor's other up
// axis: its picture equals the editor's export from there, pixel for pixel;
// numbers a camera cannot hold are refused naming --camera.
TEST(PlayerRun, AViewStraightDownEqualsTheEditorsAndNumbersBeyondACameraAreRefused) {
  const std::string dir = FreshDir("player-above");
  const std::string effect = std::string(GLIMMERLOOM_SOURCE_DIR) + "/examples/campfire.glfx";
  const std::string framing = " --seed 5 --export-size 160x120 --camera 0,60,0,0,0,0 --background black " + effect;
  const RunResult editor =
      RunEditor("--headless --answer ok --export frames " + dir + "/editor --export-frames 1 --export-warmup 149" + framing);
  ASSERT_EQ(editor.exitCode, 0) << editor.err;
  const RunResult player = RunPlayer("--headless --frames 150 --screenshot " + dir + "/player.png" + framing);
  ASSERT_EQ(player.exitCode, 0) << player.err;
  const unsigned char black[4] = {0, 0, 0, 255};
  const Difference d = Compare(LoadPng(dir + "/player.png", 4), LoadPng(dir + "/editor/frame_0000.png", 4), black);
  EXPECT_GT(d.drawn, 500) << "the particles are in the picture";
  EXPECT_EQ(d.pixels, 0) << d.pixels << " pixels differ, by up to " << d.largest;

  const RunResult far = RunPlayer("--headless --screenshot " + dir + "/far.png --camera 3e38,0,0,-3e38,0,0 " + effect);
  EXPECT_EQ(far.exitCode, 2);
  EXPECT_NE(far.err.find("--camera: the eye and the point looked at lie too far apart"), std::string::npos) << far.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/far.png"));
}
