// Whole effects through the binary: saved by name, brought back by the Open
// command and the command line, refused when bad, New's and Exit's
// questions, the C header, the version box and the tool settings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "glfx/effect_format.h"
#include "tests/e2e/real_window.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const char* const CAPTION = "Glimmerloom ver1.01";

// A settings folder holding a settings file with `fields` (JSON members after the version).
std::string SettingsEnv(const std::string& dir, const std::string& fields) {
  fs::create_directories(dir + "/settings/glimmerloom");
  WriteFile(dir + "/settings/glimmerloom/settings.json",
            "{\"format\":\"glimmerloom-settings\",\"version\":1" + (fields.empty() ? "" : "," + fields) + "}");
  return "XDG_CONFIG_HOME='" + dir + "/settings'";
}

// The script's lines that make an effect unlike the start: three emitters,
// one with a dropped texture, subtractive blending, lighting, gravity, a
// larger dome, the edited emitter the third.
std::string MakeEffectLines(const std::string& dir) {
  return "@2 menu 40031\n@2 menu 40031\n"
         "@3 type 102 1014 9.5\n"
         "@3 menu 40034\n"
         "@4 drop " + dir + "/spark.png\n"
         "@5 type 102 1022 14\n"
         "@5 menu 40035\n@5 menu 40029\n"
         "@6 click 104 1015\n"
         "@6 type 104 1004 -0.02\n"
         "@6 type 105 1004 320\n"
         "@7 type 102 1021 2\n"
         "@7 type 102 1020 42\n";
}

// Everything of the effect a dump shows (the dome's second count is stored
// by a rebuild but is no part of the dome).
nlohmann::json EffectPart(const nlohmann::json& d) {
  nlohmann::json dome = d["scene"]["dome"];
  dome.erase("divisions2");
  return {{"emitters", d["emitters"]},
          {"globals", d["globals"]},
          {"textures", d["textures"]},
          {"field", d["scene"]["field"]},
          {"wall", d["scene"]["wall"]},
          {"dome", dome},
          {"clear_color", d["scene"]["clear_color"]}};
}

// The one .bin file in `folder`, as bytes.
std::string OnlyBin(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".bin") found.push_back(e.path().string());
  EXPECT_EQ(found.size(), 1u) << folder;
  return found.empty() ? std::string() : ReadFile(found[0]);
}

std::vector<std::string> Texts(const nlohmann::json& d) {
  std::vector<std::string> out;
  for (const auto& m : d["messages"]) out.push_back(m["text"]);
  return out;
}

}  // namespace

// Save by name, start again, open: every value of the effect comes back, and
// a quick save of the emitter is the same, byte for byte.
TEST(EffectRun, SavedByNameAndOpenedAgainInANewRunIsTheSameEffect) {
  const std::string dir = FreshDir("effect-roundtrip");
  fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png", dir + "/spark.png");
  fs::create_directories(dir + "/q1");
  fs::create_directories(dir + "/q2");
  WriteFile(dir + "/make.txt", MakeEffectLines(dir) + "@8 menu 40032\n@9 file " + dir + "/fx\n@9 menu 40004\n@10 dump " +
                                   dir + "/made.json\n");
  RunResult r = RunEditor("--headless --fixed-step --seed 1 --frames 10 --answer ok --script " + dir + "/make.txt",
                          SettingsEnv(dir, "\"quickSaveFolder\":\"" + dir + "/q1\""));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json made = ReadDump(dir + "/made.json");
  ASSERT_FALSE(made.is_discarded()) << r.err;
  EXPECT_EQ(made["effect"]["path"], dir + "/fx.glfx");
  EXPECT_EQ(made["effect"]["changed"], false);
  EXPECT_EQ(made["effect"]["status"], "fx.glfx  (" + dir + ")");
  EXPECT_EQ(made["emitters"]["count"], 3);
  EXPECT_EQ(made["globals"]["sub"], true);
  EXPECT_EQ(made["globals"]["lighting"], true);
  ASSERT_TRUE(fs::is_regular_file(dir + "/fx.glfx"));

  // The dropped texture moves with the effect: the file names it beside itself.
  fs::rename(dir, dir + "-moved");
  const std::string moved = dir + "-moved";
  fs::remove(moved + "/spark.png");
  fs::create_directories(moved + "/tex");
  fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png", moved + "/tex/spark.png");
  std::string text = ReadFile(moved + "/fx.glfx");
  ASSERT_NE(text.find("\"spark.png\""), std::string::npos);
  text.replace(text.find("\"spark.png\""), 11, "\"tex/spark.png\"");
  WriteFile(moved + "/fx.glfx", text);
  fs::rename(moved, dir);

  // By the Open command...
  WriteFile(dir + "/open.txt", "@2 file " + dir + "/fx.glfx\n@2 menu 40002\n@3 menu 40032\n@4 dump " + dir + "/opened.json\n");
  r = RunEditor("--headless --fixed-step --seed 1 --frames 4 --answer ok --script " + dir + "/open.txt",
                SettingsEnv(dir, "\"quickSaveFolder\":\"" + dir + "/q2\""));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json opened = ReadDump(dir + "/opened.json");
  ASSERT_FALSE(opened.is_discarded()) << r.err;
  EXPECT_EQ(EffectPart(opened), EffectPart(made));
  EXPECT_EQ(opened["effect"]["changed"], false);
  EXPECT_EQ(OnlyBin(dir + "/q2"), OnlyBin(dir + "/q1"));

  // ...and from the command line, after the emitter file's boxes.
  r = RunEditor("--headless --fixed-step --seed 1 --frames 3 --answer ok --dump-state " + dir + "/cli.json '" + dir +
                    "/fx.glfx'",
                SettingsEnv(dir, ""));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json cli = ReadDump(dir + "/cli.json");
  ASSERT_FALSE(cli.is_discarded()) << r.err;
  EXPECT_EQ(EffectPart(cli), EffectPart(made));
  EXPECT_EQ(cli["effect"]["path"], dir + "/fx.glfx");
  // The emitter file loader's boxes end at the extension; then the effect loads without a word.
  const std::vector<std::string> boxes = Texts(cli);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), ".glfx");
  fs::remove_all(dir);
}

// Every way a file can be bad: one box naming the file and the problem, and
// the effect as it was.
TEST(EffectRun, ABadEffectFileIsRefusedWithOneBoxAndChangesNothing) {
  const std::string dir = FreshDir("effect-bad");
  // A good file to break in several ways.
  WriteFile(dir + "/make.txt", "@2 menu 40031\n@3 file " + dir + "/good\n@3 menu 40004\n");
  ASSERT_EQ(RunEditor("--headless --fixed-step --frames 3 --answer ok --script " + dir + "/make.txt").exitCode, 0);
  const std::string good = ReadFile(dir + "/good.glfx");
  ASSERT_FALSE(good.empty());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  struct Case {
    const char* name;
    std::string text;   // empty: made below
    const char* names;  // what the box must name
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "fx"},
      {"wrongtype", replaced("\"count\": 2", "\"count\": \"two\""), "count"},
      {"range", replaced("\"count\": 2", "\"count\": 33"), "count"},
      {"newer", replaced("\"version\": 1", "\"version\": 99"), "version"},
      {"texture", replaced("shadow000.png", "gone000.png"), "textures[0]"},
      {"notjson", "emitter\n", "JSON"},
      {"folder", "", "not a regular file"},
      {"fifo", "", "not a regular file"},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name + ".glfx";
    if (std::string(c.name) == "folder") fs::create_directories(path);
    else if (std::string(c.name) == "fifo") ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else WriteFile(path, c.text);
    // Changes first, so "nothing changed" means they stay.
    WriteFile(dir + "/open.txt", "@2 menu 40031\n@2 type 102 1014 7.25\n@3 dump " + dir + "/before.json\n@3 file " + path +
                                     "\n@3 menu 40002\n@4 dump " + dir + "/after.json\n");
    // The command line too: a folder cannot be chosen in the browser (it is entered).
    const bool byBrowser = std::string(c.name) != "folder";
    const RunResult r =
        byBrowser ? RunEditor("--headless --fixed-step --frames 4 --answer no --script " + dir + "/open.txt")
                  : RunEditor("--headless --fixed-step --frames 1 --answer ok --dump-state " + dir + "/after.json '" +
                              path + "'");
    ASSERT_EQ(r.exitCode, 0) << c.name << r.err;
    const nlohmann::json after = ReadDump(dir + "/after.json");
    ASSERT_FALSE(after.is_discarded()) << c.name << r.err;
    std::vector<std::string> refusals;
    for (const std::string& t : Texts(after))
      if (t.find("を開けませんでした") != std::string::npos) refusals.push_back(t);
    ASSERT_EQ(refusals.size(), 1u) << c.name << r.err;
    EXPECT_EQ(refusals[0].rfind(std::string(c.name) + ".glfxを開けませんでした\n(" + path, 0), 0u) << refusals[0];
    EXPECT_NE(refusals[0].find(c.names), std::string::npos) << refusals[0];
    EXPECT_EQ(after["effect"]["path"], "") << c.name;
    if (byBrowser) {
      const nlohmann::json before = ReadDump(dir + "/before.json");
      EXPECT_EQ(EffectPart(after), EffectPart(before)) << c.name;
      // The changes were not asked about: the answer no kept them, the file was refused.
    }
  }
  fs::remove_all(dir);
}

// A file that stops being JSON is refused saying where: the line and column
// and what was expected there, in the box of the Open command, of the
// command line and, with an export, on standard error.
TEST(EffectRun, ASyntaxErrorIsShownWithItsLineAndColumn) {
  const std::string dir = FreshDir("effect-syntax");
  const std::string path = dir + "/cut.glfx";
  WriteFile(path, "{\n  \"format\": \"glimmerloom-effect\",\n  \"version\": 1,\n  \"emitters\": {\"count\": 1,");
  const std::string box = "cut.glfxを開けませんでした\n(" + path +
                          ": not a JSON document: line 4, column 27: unexpected end of input; expected string literal)";
  WriteFile(dir + "/open.txt", "@2 file " + path + "\n@2 menu 40002\n@3 dump " + dir + "/opened.json\n");
  RunResult r = RunEditor("--headless --fixed-step --frames 3 --answer ok --script " + dir + "/open.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> texts = Texts(ReadDump(dir + "/opened.json"));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), box), 1) << ReadDump(dir + "/opened.json")["messages"];

  r = RunEditor("--headless --fixed-step --frames 1 --answer ok --dump-state " + dir + "/named.json '" + path + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  texts = Texts(ReadDump(dir + "/named.json"));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), box), 1) << ReadDump(dir + "/named.json")["messages"];

  r = RunEditor("--headless --answer ok --export sheet " + dir + "/x.png '" + path + "'");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find(path + ": not a JSON document: line 4, column 27: unexpected end of input"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir + "/x.png"));
  fs::remove_all(dir);
}

// New asks before changes are lost: Cancel keeps everything, No starts again
// (the dropped texture stays in the table), Yes saves first.
TEST(EffectRun, NewAfterChangesAsksAndCancelKeepsEverything) {
  const std::string dir = FreshDir("effect-new");
  fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png", dir + "/spark.png");
  WriteFile(dir + "/start.txt", "@2 dump " + dir + "/start.json\n");
  ASSERT_EQ(RunEditor("--headless --fixed-step --frames 2 --script " + dir + "/start.txt").exitCode, 0);
  const nlohmann::json start = ReadDump(dir + "/start.json");
  ASSERT_FALSE(start.is_discarded());
  EXPECT_EQ(start["effect"]["changed"], false);
  EXPECT_EQ(start["effect"]["status"], "無題");

  WriteFile(dir + "/new.txt", MakeEffectLines(dir) + "@8 dump " + dir + "/made.json\n@9 file " + dir + "/kept\n@9 menu 40001\n@10 dump " +
                                  dir + "/after.json\n");
  for (const char* answer : {"cancel", "no", "yes"}) {
    const RunResult r = RunEditor("--headless --fixed-step --seed 1 --frames 10 --answer " + std::string(answer) +
                                  " --script " + dir + "/new.txt");
    ASSERT_EQ(r.exitCode, 0) << answer << r.err;
    const nlohmann::json made = ReadDump(dir + "/made.json"), after = ReadDump(dir + "/after.json");
    ASSERT_FALSE(after.is_discarded()) << answer << r.err;
    EXPECT_EQ(made["effect"]["changed"], true);
    EXPECT_EQ(made["effect"]["status"], "無題 *  未保存の変更があります");
    const nlohmann::json& asked = after["messages"].back();
    EXPECT_EQ(asked["text"], "無題への変更を保存しますか？") << answer;
    EXPECT_EQ(asked["caption"], CAPTION);
    EXPECT_EQ(asked["answer"], answer);
    if (std::string(answer) == "cancel") {
      EXPECT_EQ(EffectPart(after), EffectPart(made));
      EXPECT_EQ(after["effect"]["changed"], true);
      EXPECT_FALSE(fs::exists(dir + "/kept.glfx"));
      continue;
    }
    // Back at the start, the texture table kept.
    nlohmann::json expected = EffectPart(start);
    expected["textures"] = made["textures"];
    EXPECT_EQ(EffectPart(after), expected) << answer;
    EXPECT_EQ(after["effect"]["path"], "");
    EXPECT_EQ(after["effect"]["changed"], false);
    EXPECT_EQ(fs::exists(dir + "/kept.glfx"), std::string(answer) == "yes");
  }
  fs::remove_all(dir);
}

// Save onto a read-only effect file writes nothing: a box names the file and
// offers Save as; Save as onto it is refused the same way, and another name works.
TEST(EffectRun, SaveOntoAReadOnlyFileOffersSaveAsAndWritesNothing) {
  const std::string dir = FreshDir("effect-readonly");
  WriteFile(dir + "/make.txt", "@2 menu 40031\n@3 file " + dir + "/fx\n@3 menu 40004\n");
  ASSERT_EQ(RunEditor("--headless --fixed-step --frames 3 --answer ok --script " + dir + "/make.txt").exitCode, 0);
  const std::string path = dir + "/fx.glfx";
  const std::string before = ReadFile(path);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

  // Save, answered no; Save, answered yes and given another name; Save as
  // onto the read-only file (replacing it agreed to), answered no.
  WriteFile(dir + "/save.txt", "@2 menu 40031\n"
                               "@3 answer no\n@3 menu 40003\n@4 dump " + dir + "/refused.json\n"
                               "@5 answer yes\n@5 file " + dir + "/copy\n@5 menu 40003\n"
                               "@6 menu 40031\n"
                               "@7 file " + path + "\n@7 answer yes\n@7 answer no\n@7 menu 40004\n"
                               "@8 dump " + dir + "/end.json\n");
  const RunResult r = RunEditor("--headless --fixed-step --frames 8 --script " + dir + "/save.txt '" + path + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(path), before) << "the read-only file was written";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);

  const std::string box = "fx.glfxは読み取り専用のため上書きできません。\n(" + path + ")\n別の名前で保存しますか？";
  // Standard error shows a box's line breaks as \n.
  const std::string line = std::string("MessageBox: ") + CAPTION + " | fx.glfxは読み取り専用のため上書きできません。\\n(" +
                           path + ")\\n別の名前で保存しますか？";
  const nlohmann::json refused = ReadDump(dir + "/refused.json");
  ASSERT_FALSE(refused.is_discarded()) << r.err;
  EXPECT_EQ(Texts(refused).back(), box);
  EXPECT_EQ(refused["effect"]["path"], path);
  EXPECT_EQ(refused["effect"]["changed"], true);
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;

  const nlohmann::json end = ReadDump(dir + "/end.json");
  ASSERT_FALSE(end.is_discarded()) << r.err;
  const std::vector<std::string> texts = Texts(end);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), box), 3) << end["messages"];
  EXPECT_EQ(end["effect"]["path"], dir + "/copy.glfx");  // the last Save as was refused
  EXPECT_EQ(end["effect"]["changed"], true);
  EXPECT_FALSE(ReadFile(dir + "/copy.glfx").empty());
  EXPECT_NE(ReadFile(dir + "/copy.glfx"), before);  // the second emitter is in it

  // In English.
  WriteFile(dir + "/en.txt", "@2 menu 40031\n@3 answer no\n@3 menu 40003\n@4 dump " + dir + "/en.json\n");
  const RunResult en =
      RunEditor("--headless --fixed-step --frames 4 --lang en --script " + dir + "/en.txt '" + path + "'");
  ASSERT_EQ(en.exitCode, 0) << en.err;
  EXPECT_NE(en.err.find("fx.glfx is read-only and cannot be overwritten.\\n(" + path +
                        ")\\nDo you want to save under another name?"),
            std::string::npos)
      << en.err;
  EXPECT_EQ(ReadFile(path), before);
  fs::remove_all(dir);
}

// Exit asks as the close box does, after the save question when the effect changed.
TEST(EffectRun, ExitAsksLikeTheCloseBox) {
  const std::string dir = FreshDir("effect-exit");
  WriteFile(dir + "/exit.txt", "@2 menu 40005\n");
  RunResult r = RunEditor("--headless --fixed-step --frames 50 --answer yes --dump-state " + dir + "/d.json --script " +
                          dir + "/exit.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json d = ReadDump(dir + "/d.json");
  ASSERT_FALSE(d.is_discarded()) << r.err;
  EXPECT_LT(d["frame"].get<int>(), 50);  // it quit
  EXPECT_EQ(Texts(d).back(), "終了しますか？");

  // Changed, and the save question cancelled: no quit question, the editor runs on.
  WriteFile(dir + "/exit.txt", "@2 menu 40031\n@3 menu 40005\n");
  r = RunEditor("--headless --fixed-step --frames 6 --answer cancel --dump-state " + dir + "/d.json --script " + dir +
                "/exit.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  d = ReadDump(dir + "/d.json");
  EXPECT_EQ(d["frame"], 6);
  EXPECT_EQ(Texts(d).back(), "無題への変更を保存しますか？");

  // Changed, not saved (no), then the quit question: no keeps the editor.
  r = RunEditor("--headless --fixed-step --frames 6 --answer no --dump-state " + dir + "/d.json --script " + dir +
                "/exit.txt");
  d = ReadDump(dir + "/d.json");
  EXPECT_EQ(d["frame"], 6);
  const std::vector<std::string> texts = Texts(d);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "無題への変更を保存しますか？");
  EXPECT_EQ(texts.back(), "終了しますか？");
  fs::remove_all(dir);
}

// The close box and Escape ask "終了しますか？" first, then, when the effect
// has unsaved changes, the save question; 終了 asks the save question once,
// first. Open settles unsaved changes before its browser opens.
TEST(EffectRun, QuittingOrOpeningWithUnsavedChangesAsksFirst) {
  const std::string dir = FreshDir("effect-quit");
  const std::string quit = "終了しますか？", save = "無題への変更を保存しますか？";
  struct Case {
    const char* name;
    bool change;            // an emitter added at frame 2
    std::string lines;      // at frame 5
    bool quits;
    std::vector<std::string> asked;  // the boxes shown, in order
    bool saved;             // kept.glfx written
  };
  const std::string escape = "@5 key down ESCAPE\n@6 key up ESCAPE\n";
  const Case cases[] = {
      {"escape, unchanged", false, "@5 answer yes\n" + escape, true, {quit}, false},
      {"escape, yes, don't save", true, "@5 answer yes\n@5 answer no\n" + escape, true, {quit, save}, false},
      {"escape, yes, cancel", true, "@5 answer yes\n@5 answer cancel\n" + escape, false, {quit, save}, false},
      {"escape, yes, save as", true, "@5 answer yes\n@5 answer yes\n@5 file " + dir + "/kept\n" + escape, true,
       {quit, save}, true},
      {"escape, yes, save as cancelled", true, "@5 answer yes\n@5 answer yes\n@5 file cancel\n" + escape, false,
       {quit, save}, false},
      {"escape, no", true, "@5 answer no\n" + escape, false, {quit}, false},
      {"close box, yes, don't save", true, "@5 answer yes\n@5 answer no\n@5 close\n", true, {quit, save}, false},
      {"close box, yes, cancel", true, "@5 answer yes\n@5 answer cancel\n@5 close\n", false, {quit, save}, false},
      {"exit, don't save, yes", true, "@5 answer no\n@5 answer yes\n@5 menu 40005\n", true, {save, quit}, false},
      {"open, cancel", true, "@5 answer cancel\n@5 file " + dir + "/other.glfx\n@5 menu 40002\n", false, {save},
       false},
  };
  for (const Case& c : cases) {
    fs::remove(dir + "/kept.glfx");
    WriteFile(dir + "/s.txt", std::string(c.change ? "@2 menu 40031\n" : "") + c.lines);
    const RunResult r = RunEditor("--headless --fixed-step --frames 20 --dump-state " + dir + "/d.json --script " + dir +
                                  "/s.txt");
    ASSERT_EQ(r.exitCode, 0) << c.name << r.err;
    const nlohmann::json d = ReadDump(dir + "/d.json");
    ASSERT_FALSE(d.is_discarded()) << c.name << r.err;
    EXPECT_EQ(d["loop"]["steps"].get<int>() < 20, c.quits) << c.name;
    std::vector<std::string> asked = Texts(d);
    std::erase(asked, "処理速度を下げます");  // the start's own box on a software renderer
    EXPECT_EQ(asked, c.asked) << c.name;
    EXPECT_EQ(fs::exists(dir + "/kept.glfx"), c.saved) << c.name;
    // A cancelled Open never reached its browser: the working folder stays.
    if (std::string(c.name) == "open, cancel") {
      EXPECT_EQ(r.err.find("FileDialog:"), std::string::npos) << r.err;
      EXPECT_EQ(d["cwd"], GLIMMERLOOM_SOURCE_DIR);
    }
  }
  fs::remove_all(dir);
}

// h-file output writes a header that compiles as C and as C++ on its own.
TEST(EffectRun, HeaderOutputCompilesAsCAndCxx) {
  const std::string dir = FreshDir("effect-header");
  fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png", dir + "/spark.png");
  WriteFile(dir + "/h.txt", MakeEffectLines(dir) + "@8 file " + dir + "/fx\n@8 menu 40004\n@9 file " + dir +
                                "/out/fire\n@9 menu 40026\n@10 dump " + dir + "/d.json\n");
  fs::create_directories(dir + "/out");
  const RunResult r = RunEditor("--headless --fixed-step --seed 1 --frames 10 --answer ok --script " + dir + "/h.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dir + "/d.json");
  EXPECT_EQ(Texts(d).back(), dir + "/out/fire.hを書き出しました");
  const std::string header = ReadFile(dir + "/out/fire.h");
  EXPECT_NE(header.find(dir + "/fx.glfx"), std::string::npos);  // the source named
  EXPECT_NE(header.find("glimmerloom-effect version 1"), std::string::npos);
  EXPECT_NE(header.find("\"../spark.png\""), std::string::npos);  // relative to the header
  EXPECT_NE(header.find("#define FIRE_EMITTER_COUNT 3"), std::string::npos);
  for (const std::string compiler : {"cc -x c", "c++ -x c++"}) {
    const std::string cmd = compiler + " -fsyntax-only '" + dir + "/out/fire.h' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << compiler;
  }
  fs::remove_all(dir);
}

// A value no C literal holds (a radius typed as 1e39 is infinite as a float)
// is refused with a box naming the field before the browser asks for a name;
// the header there stays as it was.
TEST(EffectRun, HeaderOutputRefusesAValueThatIsNotFinite) {
  const std::string dir = FreshDir("effect-header-inf");
  fs::create_directories(dir + "/out");
  WriteFile(dir + "/out/fire.h", "/* an older header */\n");
  WriteFile(dir + "/h.txt", "@2 type 102 1014 1e39\n@3 file " + dir + "/out/fire\n@3 menu 40026\n@4 dump " + dir +
                                "/d.json\n");
  const RunResult r = RunEditor("--headless --fixed-step --frames 4 --answer ok --script " + dir + "/h.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dir + "/d.json");
  EXPECT_EQ(Texts(d).back(), "hファイルを出力できません\n(emitters.slots[0].radius: inf is not a finite number)");
  EXPECT_EQ(r.err.find("FileDialog:"), std::string::npos) << "no name was asked for: " << r.err;
  EXPECT_EQ(ReadFile(dir + "/out/fire.h"), "/* an older header */\n");
  fs::remove_all(dir);
}

TEST(EffectRun, VersionInformationNamesTheBuildAndTheLibraries) {
  const std::string dir = FreshDir("effect-version");
  WriteFile(dir + "/v.txt", "@2 menu 40017\n");
  const RunResult r = RunEditor("--headless --fixed-step --frames 2 --answer ok --dump-state " + dir + "/d.json --script " +
                                dir + "/v.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json box = ReadDump(dir + "/d.json")["messages"].back();
  EXPECT_EQ(box["caption"], "バージョン情報");
  const std::string text = box["text"];
  for (const char* part : {"Glimmerloom ver1.01\nビルド ", "\nSDL 2.", "\nOpenGL ", "\nDear ImGui 1."})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  fs::remove_all(dir);
}

// The tool settings: read at start (a bad file said and ignored, the command
// line's language first), changed in their panel and kept for the next run.
TEST(EffectRun, ToolSettingsAreReadAtStartAndKeptFromThePanel) {
  const std::string dir = FreshDir("effect-settings");
  struct Case {
    std::string fields;
    std::string args;
    const char* lang;
    bool warned;
  };
  const Case cases[] = {
      {"\"language\":\"en\"", "", "en", false},
      {"\"language\":\"en\"", "--lang ja", "ja", false},
      {"\"language\":\"de\"", "", "ja", true},
  };
  for (const Case& c : cases) {
    const std::string env = SettingsEnv(dir, c.fields);
    const RunResult r = RunEditor("--headless --fixed-step --frames 1 --answer ok " + c.args + " --dump-state " + dir + "/d.json", env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json d = ReadDump(dir + "/d.json");
    EXPECT_EQ(d["lang"], c.lang) << c.fields;
    bool warned = false;
    for (const std::string& t : Texts(d))
      warned = warned || t.find(dir + "/settings/glimmerloom/settings.json: language") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << c.fields;
  }

  // The panel: a folder that is not there is refused; English and a real folder are kept.
  fs::create_directories(dir + "/quick");
  const std::string env = SettingsEnv(dir, "");
  WriteFile(dir + "/s.txt", "@2 menu 40012\n@3 type 109 1003 " + dir + "/none\n@3 click 109 1002\n@3 click 109 1\n"
                            "@4 dump " + dir + "/refused.json\n"
                            "@5 type 109 1003 " + dir + "/quick\n@5 click 109 1\n@6 menu 40032\n");
  RunResult r = RunEditor("--headless --fixed-step --frames 6 --answer ok --dump-state " + dir + "/d.json --script " +
                          dir + "/s.txt", env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json refused = ReadDump(dir + "/refused.json");
  EXPECT_EQ(refused["lang"], "ja");  // nothing taken yet
  EXPECT_NE(refused.dump().find("このフォルダはありません"), std::string::npos);
  const nlohmann::json d = ReadDump(dir + "/d.json");
  EXPECT_EQ(d["lang"], "en");
  OnlyBin(dir + "/quick");  // the quick save went to the folder
  const std::string saved = ReadFile(dir + "/settings/glimmerloom/settings.json");
  EXPECT_NE(saved.find("\"language\": \"en\""), std::string::npos) << saved;
  EXPECT_NE(saved.find(dir + "/quick"), std::string::npos) << saved;
  // The next run starts in English.
  r = RunEditor("--headless --fixed-step --frames 1 --answer ok --dump-state " + dir + "/d.json", env);
  EXPECT_EQ(ReadDump(dir + "/d.json")["lang"], "en");
  fs::remove_all(dir);
}

// ---------------------------------------------------------------------------
// In a real window, as a person would: make an effect with the menu, a panel
// and the keyboard, save it by name in the file browser, quit from the File
// menu, start again and open it: every part of it is back.

TEST(EffectRun, RealWindowMakeSaveQuitStartAgainAndOpen) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  const std::string dir = FreshDir("effect-window");
  RealWindow w;
  w.env = "XDG_CONFIG_HOME='" + dir + "/settings'";
  ASSERT_TRUE(w.Start("1600x900x24", "--answer yes")) << "the editor did not start stepping";

  // Two more emitters from the Object menu by keyboard, subtractive blending by mouse.
  for (int i = 0; i < 2; ++i) {
    w.Tool("keydown alt");
    w.Key("x");
    w.Tool("keyup alt");
    w.Sleep(0.4);
    w.Key("a");
    const int want = i + 2;
    ASSERT_TRUE(w.Wait([want](const nlohmann::json& s) { return s["emitters"]["count"] == want; })) << "Alt+X, A";
  }
  ASSERT_TRUE(w.Choose(4, 40034));
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["globals"]["sub"] == true; })) << "subtractive blending";

  // The radius typed into the emitter panel.
  const nlohmann::json layout = w.State()["layout"]["panels"][0];
  const double ux = layout["unit"][0], uy = layout["unit"][1];
  w.Click(layout["client"][0].get<double>() + 102 * ux, layout["client"][1].get<double>() + 82 * uy);
  w.Tool("key ctrl+a");
  w.Sleep(0.3);
  for (const char* k : {"9", "period", "5"}) w.Key(k);
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["emitters"]["slots"][0]["radius"] == 9.5; }))
      << w.State()["panels"][0]["texts"];
  EXPECT_EQ(w.State()["effect"]["changed"], true);

  // Save as, in the file browser.
  ASSERT_TRUE(w.Choose(1, 40004));
  w.Sleep(1.0);
  w.TypeLine(dir + "/fx");
  ASSERT_TRUE(w.Wait([&](const nlohmann::json& s) { return s["effect"]["path"] == dir + "/fx.glfx"; }))
      << w.State()["effect"];
  const nlohmann::json saved = w.State();
  EXPECT_EQ(saved["effect"]["changed"], false);
  EXPECT_EQ(saved["effect"]["status"], "fx.glfx  (" + dir + ")");

  // Exit from the File menu: Alt+F, X; the quit question is answered yes.
  w.Tool("keydown alt");
  w.Key("f");
  w.Tool("keyup alt");
  w.Sleep(0.4);
  w.Key("x");
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = w.editor.Ended();
    w.Sleep(0.1);
  }
  ASSERT_TRUE(ended) << "Exit did not end the editor";

  // Start again and open the effect.
  ASSERT_TRUE(w.StartEditor("--answer yes")) << "the editor did not start again";
  EXPECT_EQ(w.State()["emitters"]["count"], 1);
  ASSERT_TRUE(w.Choose(1, 40002));
  w.Sleep(1.0);
  w.TypeLine(dir + "/fx.glfx");
  ASSERT_TRUE(w.Wait([&](const nlohmann::json& s) { return s["effect"]["path"] == dir + "/fx.glfx"; }))
      << w.State()["effect"];
  const nlohmann::json opened = w.State();
  EXPECT_EQ(EffectPart(opened), EffectPart(saved));
  EXPECT_EQ(opened["effect"]["changed"], false);
  fs::remove_all(dir);
}

// An effect with extras, opened from the command line: the dump shows each
// slot's extras as the file has them (no key for a slot without), and the
// live count is the number of live slots it lists.
TEST(EffectRun, TheDumpShowsEachEmittersExtrasAsTheFileHasThem) {
  const std::string dir = FreshDir("extras-dump");
  glfx::EffectDocument effect;
  for (int i = 0; i < 2; ++i) {
    effect.aEmitter[i] = glfx::DefaultEmitter();
    effect.aEmitter[i].center = glfx::Vec3(-10.0f + 20.0f * i, 0.0f, 0.0f);
  }
  effect.nEmitterNum = 2;
  effect.field = effect.wall = glfx::EffectGrid{{-250.0f, 0.0f, 250.0f}, 50, 50, 10.0f};
  effect.textures = {{GLIMMERLOOM_SOURCE_DIR "/data/TEXTURE/effect001.jpg", "data\\TEXTURE\\effect001.jpg"}};
  glfx::EmitterExtras& x = effect.aExtras[1];
  x.blend = glfx::EmitterBlend::Additive;
  x.burstCount = 1;
  x.bursts[0] = {0.5, 20, 0.25, 3};
  x.delay = 0.1;
  x.shape = {glfx::ShapeKind::Box, 0.0f, {2.0f, 4.0f, 0.5f}, 0.0f, true};
  x.acceleration = glfx::Vec3(0.0f, 0.005f, 0.0f);
  x.hasNoise = true;
  x.noise = {0.1f, 0.2f};
  std::string text, error;
  ASSERT_TRUE(glfx::EncodeEffect(effect, text, error)) << error;
  WriteFile(dir + "/fx.glfx", text);

  const RunResult r = RunEditor("--headless --fixed-step --seed 1 --frames 5 --answer ok --dump-state " + dir +
                                "/d.json '" + dir + "/fx.glfx'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json d = ReadDump(dir + "/d.json");
  ASSERT_FALSE(d.is_discarded()) << r.err;
  ASSERT_EQ(d["effect"]["path"], dir + "/fx.glfx") << d["messages"];
  const nlohmann::json file = nlohmann::json::parse(text);
  for (int i = 0; i < 32; ++i) {
    const nlohmann::json& slot = d["emitters"]["slots"][i];
    const nlohmann::json& written = file["emitters"]["slots"][i];
    EXPECT_EQ(slot.contains("extras"), written.contains("extras")) << i;
    if (written.contains("extras")) EXPECT_EQ(slot["extras"], written["extras"]) << i;
  }
  EXPECT_TRUE(d["emitters"]["slots"][1].contains("extras"));
  EXPECT_EQ(d["particles"]["live"], d["particles"]["slots"].size());
  EXPECT_GT(d["particles"]["live"].get<int>(), 0);
  fs::remove_all(dir);
}
