// Sessions recorded with --record and replayed with --script: a scripted
// session with every kind of input replays to the same dump and the same
// pictures; an unseeded run names the seed it drew; the header's settings
// take effect unless the command line gives its own; a path that cannot be
// written stops the run before it starts; and a session in a real window,
// driven by xdotool, replays headless to the same emitters and particles.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/effect_file.h"
#include "editor/emitter_file.h"
#include "tests/e2e/real_window.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// An emitter file unlike the start's edited emitter, to open.
void WriteEmitterFile(const std::string& path) {
  EmitterFileData data;
  data.emitter.life = 37;
  data.emitter.radius = 3.0f;
  data.emitter.inUse = 1;
  data.gravity = D3DXVECTOR3(0.0f, -0.5f, 0.0f);
  std::uint8_t bytes[EMITTER_FILE_SIZE];
  EncodeEmitterFile(data, bytes);
  WriteFile(path, std::string(reinterpret_cast<const char*>(bytes), EMITTER_FILE_SIZE));
}

// The header line starting with `keyword`, empty when there is none.
std::string HeaderLine(const std::string& script, const std::string& keyword) {
  const auto at = script.find("\n" + keyword + " ");
  if (at == std::string::npos) return {};
  return script.substr(at + 1, script.find('\n', at + 1) - at - 1);
}

// What describes the effect and the scene in a dump.
nlohmann::json ScenePart(const nlohmann::json& d) {
  return {{"emitters", d["emitters"]}, {"globals", d["globals"]}, {"particles", d["particles"]},
          {"camera", d["camera"]},     {"textures", d["textures"]}, {"scene", d["scene"]}};
}

}  // namespace

// Keys held over several frames, a right-button drag, the wheel, menu
// choices (one through its Ctrl chord), a panel edit, a drop, a file
// answer, a panel's close box, a quit question answered no and a focus
// switch with a key held through it, and an emitter another program left on
// the clipboard, pasted: the replay's dump and its pictures at the same frames
// are the original's, byte for byte.
TEST(RecordRun, AScriptedSessionReplaysToTheSameDumpAndPictures) {
  const std::string dir = FreshDir("record-scripted");
  fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png", dir + "/spark.png");
  WriteEmitterFile(dir + "/fx.bin");
  EMITTER outside{};
  outside.radius = 11.5f;
  outside.life = 90;
  outside.inUse = 1;
  const std::string clipboard = nlohmann::json(EncodeEmitterText(outside, {})).dump();
  const std::string session =
      "@2 mouse move 640 360\n"
      "@3 key down D\n@8 key up D\n"
      "@9 key down LEFT\n@13 key up LEFT\n"
      "@15 mouse down right\n@16 mouse move 660 350\n@17 mouse move 700 330\n@18 mouse up right\n"
      "@19 wheel -240\n@20 wheel 120\n"
      "@21 menu 40031\n"
      "@23 type 102 1014 7.5\n"
      "@25 drop " + dir + "/spark.png\n"
      "@27 answer no\n@27 file " + dir + "/fx.bin\n@27 menu 40002\n"
      "@29 key down LCONTROL\n@30 key down Z\n@31 key up Z\n@32 key up LCONTROL\n"
      "@33 menu 40035\n@35 close 104\n"
      "@36 key down ESCAPE\n@37 key up ESCAPE\n"
      "@38 key down A\n@40 focus lost\n@42 key up A\n@43 key down S\n@45 focus gained\n@48 key up S\n"
      "@50 key down LSHIFT\n@51 key down V\n@52 key up V\n@52 key up LSHIFT\n"
      "@53 clipboard " + clipboard + "\n@54 menu 40010\n";
  const std::string pictures = "@24 screenshot " + dir + "/%s24.png\n@60 screenshot " + dir + "/%s60.png\n";
  auto withPictures = [&](const std::string& name) {
    std::string p = pictures;
    for (std::size_t at; (at = p.find("%s")) != std::string::npos;) p.replace(at, 2, name);
    return p;
  };
  WriteFile(dir + "/a.txt", session + withPictures("a"));
  const RunResult a = RunEditor("--headless --fixed-step --seed 5 --frames 60 --script " + dir + "/a.txt --record " + dir +
                                "/rec.txt --dump-state " + dir + "/a.json");
  ASSERT_EQ(a.exitCode, 0) << a.err;
  const std::string recorded = ReadFile(dir + "/rec.txt");
  EXPECT_EQ(HeaderLine(recorded, "seed"), "seed 5");
  EXPECT_EQ(HeaderLine(recorded, "frames"), "frames 60");
  EXPECT_EQ(HeaderLine(recorded, "input"), "input raw");
  for (const char* line : {"@21 menu 40031", "@29 key down LCONTROL", "@30 menu 40006",
                           "@36 answer no", "@27 file \"" , "@35 close 104.1", "@40 focus lost", "@45 focus gained",
                           "@53 clipboard \"{"})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;

  // The recording and the pictures asked for at the same frames.
  WriteFile(dir + "/b.txt", recorded + withPictures("b"));
  const RunResult b = RunEditor("--headless --fixed-step --script " + dir + "/b.txt --dump-state " + dir + "/b.json");
  ASSERT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(a.err, b.err) << "the same boxes and file answers";
  const nlohmann::json da = ReadDump(dir + "/a.json"), db = ReadDump(dir + "/b.json");
  ASSERT_FALSE(da.is_discarded());
  EXPECT_EQ(da["emitters"]["count"], 2) << "the session made its changes";
  EXPECT_EQ(da["emitters"]["slots"][0]["life"], 90) << "the pasted emitter";
  EXPECT_EQ(ScenePart(db), ScenePart(da));
  EXPECT_EQ(ReadFile(dir + "/b.json"), ReadFile(dir + "/a.json"));
  for (const char* frame : {"24", "60"}) {
    const std::string pa = ReadFile(dir + "/a" + frame + ".png"), pb = ReadFile(dir + "/b" + frame + ".png");
    EXPECT_FALSE(pa.empty());
    EXPECT_TRUE(pa == pb) << "the picture at frame " << frame;
  }
  fs::remove_all(dir);
}

// Without --seed the run draws one and the recording names it; the header's
// file, language and length take effect, and the command line wins.
TEST(RecordRun, TheHeaderCarriesTheDrawnSeedTheFileTheLanguageAndTheLength) {
  const std::string dir = FreshDir("record-header");
  WriteEmitterFile(dir + "/fx.bin");
  WriteFile(dir + "/a.txt", "@2 key down SPACE\n@3 key up SPACE\n@4 key down D\n@30 key up D\n");
  const RunResult a = RunEditor("--headless --fixed-step --frames 40 --lang en --script " + dir + "/a.txt --record " +
                                dir + "/rec.txt --dump-state " + dir + "/a.json " + dir + "/fx.bin");
  ASSERT_EQ(a.exitCode, 0) << a.err;
  const std::string recorded = ReadFile(dir + "/rec.txt");
  EXPECT_NE(HeaderLine(recorded, "seed"), "") << recorded;
  EXPECT_EQ(HeaderLine(recorded, "frames"), "frames 40");
  EXPECT_EQ(HeaderLine(recorded, "open"), "open \"" + dir + "/fx.bin\"");
  EXPECT_EQ(HeaderLine(recorded, "lang"), "lang en");

  const RunResult b = RunEditor("--headless --fixed-step --script " + dir + "/rec.txt --dump-state " + dir + "/b.json");
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const nlohmann::json da = ReadDump(dir + "/a.json"), db = ReadDump(dir + "/b.json");
  EXPECT_GT(da["particles"]["live"].get<int>(), 0);
  EXPECT_EQ(ScenePart(db), ScenePart(da)) << "the drawn seed, the file and the keys";
  EXPECT_EQ(db["lang"], "en");
  EXPECT_EQ(db["frame"], 40);

  const RunResult c = RunEditor("--headless --fixed-step --frames 10 --lang ja --script " + dir + "/rec.txt --dump-state " +
                                dir + "/c.json");
  ASSERT_EQ(c.exitCode, 0) << c.err;
  const nlohmann::json dc = ReadDump(dir + "/c.json");
  EXPECT_EQ(dc["frame"], 10);
  EXPECT_EQ(dc["lang"], "ja");
  fs::remove_all(dir);
}

TEST(RecordRun, APathThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  const std::string dir = FreshDir("record-bad");
  WriteFile(dir + "/plain", "x");
  for (const std::string& path : {dir + "/missing/rec.txt", dir, dir + "/plain/rec.txt"}) {
    const RunResult r = RunEditor("--headless --fixed-step --frames 5 --record '" + path + "' --dump-state " + dir + "/d.json");
    EXPECT_EQ(r.exitCode, 2) << path;
    EXPECT_NE(r.err.find("--record"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_FALSE(fs::exists(dir + "/d.json")) << "the session did not start";
  }
  fs::remove_all(dir);
}

// A person at a real window: keys held, a right-button drag, the wheel, a
// menu item chosen with the pointer, a field typed into (the panel holds the
// keyboard meanwhile) and the scene clicked again; the editor is then ended.
// The recording, replayed headless with the fixed step, gives the same
// emitters, particles, camera, undo history and panels.
TEST(RecordRun, ARealWindowSessionReplaysHeadless) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  const std::string dir = FreshDir("record-window");
  const std::string settings = "XDG_CONFIG_HOME='" + dir + "/settings'";
  RealWindow w;
  w.env = settings;
  ASSERT_TRUE(w.Start("1600x900x24", "--record '" + dir + "/rec.txt' --dump-state '" + dir + "/a.json'"))
      << "the editor did not start stepping";

  w.Click(640, 300);  // the scene has the keyboard
  w.Tool("keydown d");
  w.Sleep(0.5);
  w.Tool("keydown Left");
  w.Sleep(0.4);
  w.Tool("keyup d");
  w.Sleep(0.3);
  w.Tool("keyup Left");
  w.MoveTo(600, 400);
  w.Sleep(0.3);
  w.Tool("mousedown 3");
  for (int x = 610; x <= 700; x += 15) {
    w.MoveTo(x, 400 - (x - 600) / 3);
    w.Sleep(0.05);
  }
  w.Tool("mouseup 3");
  w.Sleep(0.3);
  w.Tool("click 5");
  w.Sleep(0.3);
  ASSERT_TRUE(w.Choose(5, 40031));
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["emitters"]["count"] == 2; }));

  const nlohmann::json layout = w.State()["layout"]["panels"][0];
  const double ux = layout["unit"][0], uy = layout["unit"][1];
  w.Click(layout["client"][0].get<double>() + 102 * ux, layout["client"][1].get<double>() + 82 * uy);
  w.Tool("key ctrl+a");
  w.Sleep(0.3);
  for (const char* k : {"8", "period", "5"}) w.Key(k);
  auto edited = [](const nlohmann::json& s) { return s["emitters"]["slots"][s["emitters"]["edit_index"].get<int>()]; };
  ASSERT_TRUE(w.Wait([&](const nlohmann::json& s) { return edited(s)["radius"] == 8.5; })) << edited(w.State());
  w.Click(640, 300);
  w.Key("w");
  w.Sleep(0.5);
  w.editor.Stop();  // ended as a signal ends it: the recording and the dump are written

  const std::string recorded = ReadFile(dir + "/rec.txt");
  ASSERT_FALSE(recorded.empty()) << "no recording";
  for (const char* line : {"key down D", "key down LEFT", "mouse down right", "wheel -120", "menu 40031",
                           "type 102.1 1014 8.5", "field 102.1 1014", "field none", "focus lost", "focus gained"})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;

  const RunResult b = RunEditor("--headless --fixed-step --script '" + dir + "/rec.txt' --dump-state '" + dir + "/b.json'",
                                settings);
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const nlohmann::json da = ReadDump(dir + "/a.json"), db = ReadDump(dir + "/b.json");
  ASSERT_FALSE(da.is_discarded()) << "no dump at the end of the session";
  EXPECT_EQ(db["frame"], da["frame"]);
  EXPECT_EQ(db["emitters"], da["emitters"]);
  EXPECT_EQ(db["particles"], da["particles"]);
  EXPECT_EQ(db["camera"], da["camera"]);
  EXPECT_EQ(db["undo"], da["undo"]) << "the field's edits are one step";
  EXPECT_EQ(db["panels"], da["panels"]);
  fs::remove_all(dir);
}
