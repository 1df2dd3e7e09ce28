// Undo and redo through the binary: every kind of gesture is one step,
// undone and redone exactly; a change after an undo drops the redo; the
// newest 256 steps are kept; undoing back to the saved effect clears its
// changed mark; Ctrl+Z is the menu's and never the scene's Z. In a real
// window: a mistaken edit taken back, an emitter copied to another slot.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "editor/emitter_file.h"
#include "tests/e2e/real_window.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// What the effect is in a dump (the dome's second count is no part of it).
nlohmann::json EffectPart(const nlohmann::json& d) {
  nlohmann::json dome = d["scene"]["dome"];
  dome.erase("divisions2");
  return {{"emitters", d["emitters"]}, {"globals", d["globals"]},     {"textures", d["textures"]},
          {"field", d["scene"]["field"]}, {"wall", d["scene"]["wall"]}, {"dome", dome},
          {"clear_color", d["scene"]["clear_color"]}};
}

nlohmann::json RunScripted(const std::string& dir, const std::string& script, int frames, const std::string& answer = "ok") {
  WriteFile(dir + "/s.txt", script);
  const RunResult r = RunEditor("--headless --fixed-step --seed 3 --frames " + std::to_string(frames) + " --answer " +
                                answer + " --script " + dir + "/s.txt --dump-state " + dir + "/end.json");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return ReadDump(dir + "/end.json");
}

}  // namespace

// Each gesture, between two dumps: undo gives the first back, redo the second.
TEST(UndoRun, EveryGestureIsOneStepUndoneAndRedoneExactly) {
  const std::string dir = FreshDir("undo-gestures");
  fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png", dir + "/spark.png");
  // An emitter file unlike the edited emitter, to load.
  EmitterFileData data;
  data.emitter.life = 37;
  data.emitter.inUse = 1;
  data.gravity = D3DXVECTOR3(0.0f, -0.5f, 0.0f);
  std::uint8_t bytes[EMITTER_FILE_SIZE];
  EncodeEmitterFile(data, bytes);
  WriteFile(dir + "/fx.bin", std::string(reinterpret_cast<const char*>(bytes), EMITTER_FILE_SIZE));

  struct Case {
    const char* name;
    std::string gesture;  // frames 10 to 19
  };
  const Case cases[] = {
      {"held key", "@10 key down D\n@15 key up D\n"},  // green up every frame it is held
      {"two keys held together", "@10 key down D\n@12 key down R\n@14 key up D\n@16 key up R\n"},
      {"drag", "@10 mouse move 640 360\n@11 mouse down left\n@12 mouse move 660 340\n@13 mouse move 700 300\n"
               "@14 mouse up left\n"},
      {"field typed", "@10 type 102 1014 12.5\n"},
      {"file loaded", "@10 file " + dir + "/fx.bin\n@10 menu 40002\n"},
      {"drop", "@10 drop " + dir + "/spark.png\n"},
      {"paste", "@10 menu 40010\n"},
  };
  for (const Case& c : cases) {
    const std::string dumps = "@9 dump " + dir + "/before.json\n@20 dump " + dir + "/after.json\n@21 menu 40006\n"
                              "@22 dump " + dir + "/undone.json\n@23 menu 40007\n@24 dump " + dir + "/redone.json\n";
    // The paste case copies a changed first emitter, then adds one and selects it.
    const std::string setup = std::string(c.name) == "paste"
                                  ? "@2 type 102 1014 7.5\n@3 menu 40009\n@4 menu 40031\n@5 key down PERIOD\n@6 key up PERIOD\n"
                                  : "";
    RunScripted(dir, setup + c.gesture + dumps, 24);
    const nlohmann::json before = ReadDump(dir + "/before.json"), after = ReadDump(dir + "/after.json"),
                         undone = ReadDump(dir + "/undone.json"), redone = ReadDump(dir + "/redone.json");
    ASSERT_FALSE(redone.is_discarded()) << c.name;
    EXPECT_NE(EffectPart(after), EffectPart(before)) << c.name << ": the gesture changed nothing";
    EXPECT_EQ(redone["undo"], after["undo"]) << c.name;
    EXPECT_EQ(undone["undo"]["redo_steps"], 1) << c.name;
    EXPECT_EQ(undone["undo"]["steps"].get<int>(), after["undo"]["steps"].get<int>() - 1) << c.name;
    EXPECT_EQ(EffectPart(redone), EffectPart(after)) << c.name;
    EXPECT_EQ(EffectPart(undone), EffectPart(before)) << c.name;
  }
  fs::remove_all(dir);
}

// Camera moves are no step; a change after an undo drops what could be redone.
TEST(UndoRun, ANewChangeAfterUndoDropsTheRedoAndTheCameraIsNoStep) {
  const std::string dir = FreshDir("undo-redo-drop");
  const nlohmann::json d = RunScripted(dir,
                               "@2 key down UP\n@5 key up UP\n"  // the camera only (keyboard control on)
                               "@6 dump " + dir + "/camera.json\n"
                               "@7 type 102 1014 6\n@8 type 102 1014 7\n@9 menu 40006\n@10 dump " + dir + "/undone.json\n"
                               "@11 type 102 1020 50\n",
                               12);
  // The camera keys also move the edited emitter's centre with Up: that is a step.
  const nlohmann::json camera = ReadDump(dir + "/camera.json");
  EXPECT_EQ(camera["undo"]["steps"], camera["emitters"]["slots"][0]["center"] == nlohmann::json::parse("[0,0,0]") ? 0 : 1);
  const nlohmann::json undone = ReadDump(dir + "/undone.json");
  EXPECT_EQ(undone["undo"]["redo_steps"], 1);
  EXPECT_EQ(undone["emitters"]["slots"][0]["radius"], 6);
  EXPECT_EQ(d["undo"]["redo_steps"], 0);
  EXPECT_EQ(d["undo"]["steps"].get<int>(), undone["undo"]["steps"].get<int>() + 1);
  fs::remove_all(dir);
}

TEST(UndoRun, ThreeHundredChangesKeepTheNewest256) {
  const std::string dir = FreshDir("undo-limit");
  std::string script;
  char line[64];
  for (int i = 1; i <= 300; ++i) {
    std::snprintf(line, sizeof line, "@%d type 102 1020 %d\n", i + 1, 100 + i);
    script += line;
  }
  // Undo everything that is kept: the oldest kept state is after change 44.
  for (int i = 0; i < 260; ++i) {
    std::snprintf(line, sizeof line, "@%d menu 40006\n", 310 + i);
    script += line;
  }
  const nlohmann::json d = RunScripted(dir, script + "@305 dump " + dir + "/full.json\n", 570);
  EXPECT_EQ(ReadDump(dir + "/full.json")["undo"]["steps"], 256);
  EXPECT_EQ(d["undo"]["steps"], 0);
  EXPECT_EQ(d["undo"]["redo_steps"], 256);
  EXPECT_EQ(d["emitters"]["slots"][0]["life"], 100 + 44);
  fs::remove_all(dir);
}

TEST(UndoRun, UndoingBackToTheSavedEffectClearsTheChangedMark) {
  const std::string dir = FreshDir("undo-saved");
  const nlohmann::json d = RunScripted(dir,
                               "@2 menu 40031\n@3 file " + dir + "/fx\n@3 menu 40004\n"
                               "@4 type 102 1014 8\n@5 type 102 1014 9\n@6 dump " + dir + "/changed.json\n"
                               "@7 menu 40006\n@8 dump " + dir + "/half.json\n@9 menu 40006\n",
                               10);
  EXPECT_EQ(ReadDump(dir + "/changed.json")["effect"]["changed"], true);
  EXPECT_EQ(ReadDump(dir + "/half.json")["effect"]["changed"], true);
  EXPECT_EQ(d["effect"]["changed"], false);
  EXPECT_EQ(d["effect"]["status"], "fx.glfx  (" + dir + ")");
  fs::remove_all(dir);
}

// A history belongs to its document: after Open or New nothing undoes into
// the effect before it, so Save can never write that effect over the file.
TEST(UndoRun, OpeningAnEffectOrNewStartsItsOwnHistory) {
  const std::string dir = FreshDir("undo-document");
  RunScripted(dir, "@2 menu 40031\n@2 type 102 1020 77\n@3 file " + dir + "/victim\n@3 menu 40004\n", 4);
  const std::string victim = ReadFile(dir + "/victim.glfx");
  ASSERT_FALSE(victim.empty());
  struct Case {
    const char* name;
    std::string lines;  // frame 5: the effect changed since frame 2 becomes another document
  };
  const Case cases[] = {
      {"open", "@5 answer no\n@5 file " + dir + "/victim.glfx\n@5 menu 40002\n"},
      {"new", "@5 answer no\n@5 menu 40001\n"},
  };
  for (const Case& c : cases) {
    const nlohmann::json d = RunScripted(dir,
                                         "@2 type 102 1014 12\n@3 type 102 1015 300\n" + c.lines +
                                             "@6 dump " + dir + "/opened.json\n@7 menu 40006\n@8 menu 40003\n"
                                             "@8 file " + dir + "/untitled\n",
                                         9, "cancel");
    const nlohmann::json opened = ReadDump(dir + "/opened.json");
    EXPECT_EQ(opened["undo"]["steps"], 0) << c.name;
    EXPECT_EQ(d["undo"]["redo_steps"], 0) << c.name;
    EXPECT_EQ(EffectPart(d), EffectPart(opened)) << c.name << ": undo took nothing back";
    EXPECT_EQ(ReadFile(dir + "/victim.glfx"), victim) << c.name;
  }
  fs::remove_all(dir);
}

// One rule for the count on every path: Add never counts past 32, Cut frees
// a slot (one fewer), Paste into a free slot fills it (one more), an emitter
// file read into a slot leaves the count, and undo and redo bring it back.
TEST(UndoRun, TheEmitterCountStaysWithinItsSlots) {
  const std::string dir = FreshDir("undo-count");
  EmitterFileData data;
  data.emitter.life = 37;  // not in use
  std::uint8_t bytes[EMITTER_FILE_SIZE];
  EncodeEmitterFile(data, bytes);
  WriteFile(dir + "/free.bin", std::string(reinterpret_cast<const char*>(bytes), EMITTER_FILE_SIZE));
  std::string full;  // every slot in use, the last one edited
  for (int i = 0; i < 31; ++i) full += "@2 menu 40031\n";
  full += "@3 type 102 1021 31\n";
  struct Case {
    const char* name;
    std::string lines;  // from frame 4, then undo at 10 and redo at 11
    int after, undone;  // the count after the lines, and after one undo
  };
  const Case cases[] = {
      {"cut, add", "@4 menu 40008\n@5 menu 40031\n", 32, 31},
      {"cut", "@4 menu 40008\n", 31, 32},
      {"cut, paste", "@4 menu 40008\n@5 menu 40010\n", 32, 31},
      {"paste over a used slot", "@4 menu 40009\n@5 menu 40010\n", 32, 32},
      {"free .bin dropped, add", "@4 drop " + dir + "/free.bin\n@5 menu 40031\n", 32, 32},
  };
  for (const Case& c : cases) {
    const nlohmann::json d = RunScripted(dir,
                                         full + c.lines + "@9 dump " + dir + "/after.json\n@10 menu 40006\n@10 dump " +
                                             dir + "/undone.json\n@11 menu 40007\n",
                                         12);
    const nlohmann::json after = ReadDump(dir + "/after.json"), undone = ReadDump(dir + "/undone.json");
    EXPECT_EQ(after["emitters"]["count"], c.after) << c.name;
    EXPECT_EQ(undone["emitters"]["count"], c.undone) << c.name;
    EXPECT_EQ(d["emitters"]["count"], c.after) << c.name << ": redone";
    int inUse = 0;
    for (const auto& slot : d["emitters"]["slots"]) inUse += slot["inUse"].get<int>() != 0;
    EXPECT_LE(d["emitters"]["count"].get<int>(), 32) << c.name;
    EXPECT_EQ(inUse, c.name == std::string("cut") ? 31 : 32) << c.name;
  }
  fs::remove_all(dir);
}

// Ctrl+Z undoes and its Z does not widen the field of view; Z alone still does.
TEST(UndoRun, CtrlZIsTheMenusAndNotTheScenes) {
  const std::string dir = FreshDir("undo-chord");
  const nlohmann::json d = RunScripted(dir,
                               "@2 type 102 1014 8\n@3 dump " + dir + "/before.json\n"
                               "@4 key down LCONTROL\n@5 key down Z\n@8 key up Z\n@9 key up LCONTROL\n"
                               "@10 dump " + dir + "/undone.json\n"
                               "@11 key down RCONTROL\n@12 key down Y\n@13 key up Y\n@13 key up RCONTROL\n"
                               "@14 dump " + dir + "/redone.json\n"
                               "@15 key down Z\n@16 key up Z\n",
                               17);
  const nlohmann::json before = ReadDump(dir + "/before.json"), undone = ReadDump(dir + "/undone.json"),
                       redone = ReadDump(dir + "/redone.json");
  EXPECT_EQ(undone["emitters"]["slots"][0]["radius"], 5);
  EXPECT_EQ(undone["camera"]["fov"], before["camera"]["fov"]);
  EXPECT_EQ(redone["emitters"]["slots"][0]["radius"], 8);
  EXPECT_NE(d["camera"]["fov"], before["camera"]["fov"]);  // Z alone is the scene's again
  fs::remove_all(dir);
}

// In a real window: a key held by mistake taken back with Ctrl+Z (its Z
// never reaching the camera), a typed value copied by the Edit menu into a
// new emitter's slot with Ctrl+V, and that paste taken back by the menu.
TEST(UndoRun, RealWindowTakesBackAMistakeAndCopiesAnEmitter) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  const std::string dir = FreshDir("undo-window");
  RealWindow w;
  w.env = "XDG_CONFIG_HOME='" + dir + "/settings'";
  ASSERT_TRUE(w.Start()) << "the editor did not start stepping";
  const nlohmann::json start = w.State();

  // D held by mistake: green climbs every frame.
  w.Click(640, 200);  // the scene has the keyboard
  w.Tool("keydown d");
  w.Sleep(0.6);
  w.Tool("keyup d");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) {
    return s["emitters"]["slots"][0]["color"][1].get<double>() > 1.0 && s["undo"]["steps"] == 1;
  })) << w.State()["emitters"]["slots"][0]["color"];
  const nlohmann::json held = w.State();
  w.Chord("z");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["undo"]["redo_steps"] == 1; })) << w.State()["undo"];
  nlohmann::json d = w.State();
  EXPECT_EQ(d["emitters"]["slots"][0]["color"], start["emitters"]["slots"][0]["color"]);
  EXPECT_EQ(d["camera"]["fov"], held["camera"]["fov"]);  // Ctrl+Z's Z was not the scene's

  // A radius typed into the panel, copied by the Edit menu.
  const nlohmann::json layout = d["layout"]["panels"][0];
  const double ux = layout["unit"][0], uy = layout["unit"][1];
  w.Click(layout["client"][0].get<double>() + 102 * ux, layout["client"][1].get<double>() + 82 * uy);
  w.Tool("key ctrl+a");
  w.Sleep(0.3);
  for (const char* k : {"9", "period", "5"}) w.Key(k);
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["emitters"]["slots"][0]["radius"] == 9.5; }));
  w.Click(640, 200);  // the field left: its edits are one step
  ASSERT_TRUE(w.Choose(2, 40009));
  w.Sleep(0.5);

  // A second emitter (Space: after a menu choice the keys are the scene's
  // again), selected (.), and Ctrl+V.
  w.Key("space");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["emitters"]["count"] == 2; }));
  w.Key("period");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["emitters"]["edit_index"] == 1; }));
  w.Chord("v");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["emitters"]["slots"][1]["radius"] == 9.5; }))
      << w.State()["emitters"]["slots"][1];
  d = w.State();
  // The same emitter, but for the name: the clipboard carries none, so the paste has its slot's default.
  nlohmann::json pasted = d["emitters"]["slots"][1], copied = d["emitters"]["slots"][0];
  EXPECT_EQ(pasted["name"], "Emitter 1");
  pasted.erase("name");
  copied.erase("name");
  EXPECT_EQ(pasted, copied);

  // 元に戻す from the menu takes the paste back.
  ASSERT_TRUE(w.Choose(2, 40006));
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["emitters"]["slots"][1]["radius"] == 5; }))
      << w.State()["emitters"]["slots"][1];
  EXPECT_EQ(w.State()["emitters"]["edit_index"], 1);
  fs::remove_all(dir);
}
