// Message boxes and the file browser in a real window, as a person meets
// them: after the box a software renderer raises at start, every later box
// and the browser answer the mouse; a key let go while a box is up is let go
// after it; the close box with unsaved changes asks to save them, answered
// by the mouse; a termination signal ends the editor whatever is up, writing its
// recording and its dump, and never takes a box's default for a yes.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/e2e/real_window.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const char* const CAPTION = "Glimmerloom ver1.01";

// Where things are in a modal window, from the window's centre: boxes and the
// browser are centred in the window, drawn with the 18-pixel interface font.
// The quit question: its Yes and No buttons; the save question's three.
constexpr double QUIT_YES_X = -57, QUIT_NO_X = 48, QUIT_NO_Y = 25;
constexpr double SAVE_NO_X = -5, SAVE_CANCEL_X = 100, SAVE_Y = 25;
// The browser (780 x 500): Up at its top right, the rows of its list 22
// pixels apart, Open and Cancel at its bottom right, the type list beside
// Cancel and the entries it drops down, 22 pixels apart.
constexpr double UP_X = 326, UP_Y = -206;
constexpr double ROW_X = -300, FIRST_ROW_Y = -157, ROW_STEP = 22;
constexpr double OPEN_X = 326, OPEN_Y = 135;
constexpr double CANCEL_X = 326, CANCEL_Y = 163;
constexpr double TYPES_X = 10, TYPES_Y = 163;
constexpr double TYPE_X = -90, FIRST_TYPE_Y = 193, TYPE_STEP = 22;

// A settings folder that sends the scene's pictures to `shots`.
std::string Settings(const std::string& dir, const std::string& shots) {
  fs::create_directories(dir + "/settings/glimmerloom");
  WriteFile(dir + "/settings/glimmerloom/settings.json",
            "{\"format\":\"glimmerloom-settings\",\"version\":1,\"quickSaveFolder\":\"" + shots + "\"}");
  return "XDG_CONFIG_HOME='" + dir + "/settings'";
}

// An effect file of the default effect, saved headless.
void SaveEffect(const std::string& path, const std::string& env) {
  const std::string script = TempPath("save-effect.txt");
  WriteFile(script, "@2 file " + path + "\n@2 menu 40004\n");
  const RunResult r = RunEditor("--headless --fixed-step --frames 3 --script '" + script + "'", env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(fs::exists(path)) << r.err;
  ::unlink(script.c_str());
}

// How many boxes shown so far said `text` (whole, or as the start of theirs).
int Boxes(const nlohmann::json& state, const std::string& text) {
  int n = 0;
  for (const auto& m : state["messages"]) n += m["text"].get<std::string>().rfind(text, 0) == 0 ? 1 : 0;
  return n;
}

int Pictures(const std::string& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".png" ? 1 : 0;
  return n;
}

struct Centre {
  double x = 0, y = 0;
};

Centre WindowCentre(const RealWindow& w) {
  const std::vector<int> g = w.Geometry();
  return {g[2] / 2.0, g[3] / 2.0};
}


}  // namespace

TEST(ModalRun, RealWindowBoxesAndTheBrowserTakeTheMouseAndKeysAreLetGo) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  const std::string dir = FreshDir("modal-window");
  fs::create_directories(dir + "/fx/sub");
  fs::create_directories(dir + "/shots");
  const std::string env = Settings(dir, dir + "/shots");
  SaveEffect(dir + "/fx/x.glfx", env);
  WriteFile(dir + "/fx/a.bin", "");
  WriteFile(dir + "/fx/notes.txt", "");

  RealWindow w;
  w.env = env;
  w.answerBoxes = false;
  ASSERT_TRUE(w.Start("1600x900x24", "--record '" + dir + "/rec.txt'")) << "the editor did not get past its start-up box";
  ASSERT_EQ(Boxes(w.State(), "処理速度を下げます"), 1) << w.State()["messages"];
  const Centre c = WindowCentre(w);

  // Escape asks the quit question; its No is clicked: the editor goes on.
  w.Click(640, 300);  // the scene has the keyboard
  w.Key("Escape");
  w.Sleep(1.0);
  w.Click(c.x + QUIT_NO_X, c.y + QUIT_NO_Y);
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) {
    return !s["messages"].empty() && s["messages"].back()["text"] == "終了しますか？" && s["messages"].back()["answer"] == "no";
  })) << "a click on the quit question's No did nothing";

  // Open: into sub by the name box, Up by the mouse, the third row (the
  // effect file: effects and emitters are listed at first), Open.
  ASSERT_TRUE(w.Choose(1, 40002));
  w.Sleep(1.5);
  w.TypeLine(dir + "/fx/sub");
  w.Sleep(0.5);
  w.Click(c.x + UP_X, c.y + UP_Y);
  w.Click(c.x + ROW_X, c.y + FIRST_ROW_Y + 2 * ROW_STEP);
  w.Click(c.x + OPEN_X, c.y + OPEN_Y);
  w.Sleep(1.0);
  w.Key("Return");  // "a file has been selected", answered by its key
  ASSERT_TRUE(w.Wait([&](const nlohmann::json& s) { return s["effect"]["path"] == dir + "/fx/x.glfx"; }))
      << w.State()["messages"];
  const std::string chosen = "ファイルが選択されました。\nファイル名は\n" + dir + "/fx/x.glfx";
  EXPECT_EQ(Boxes(w.State(), chosen), 1);

  // Again, in the effect's folder: the type list by the mouse, its last
  // entry (effect files alone), the second row, Open.
  ASSERT_TRUE(w.Choose(1, 40002));
  w.Sleep(1.5);
  w.Click(c.x + TYPES_X, c.y + TYPES_Y);
  w.Click(c.x + TYPE_X, c.y + FIRST_TYPE_Y + 4 * TYPE_STEP);
  w.Click(c.x + ROW_X, c.y + FIRST_ROW_Y + ROW_STEP);
  w.Click(c.x + OPEN_X, c.y + OPEN_Y);
  w.Sleep(1.0);
  w.Key("Return");
  ASSERT_TRUE(w.Wait([&](const nlohmann::json& s) { return Boxes(s, chosen) == 2; })) << w.State()["messages"];

  // And Cancel.
  ASSERT_TRUE(w.Choose(1, 40002));
  w.Sleep(1.5);
  w.Click(c.x + CANCEL_X, c.y + CANCEL_Y);
  w.Sleep(1.0);
  w.Key("Return");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return Boxes(s, "ファイルが選択されていません") == 1; }))
      << w.State()["messages"];

  // F12, held across frames and let go while its box is up: one picture,
  // one box; then Space adds an emitter (nothing holds the keyboard).
  w.Click(640, 300);
  w.Key("F12");
  w.Sleep(1.5);
  w.Key("Return");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return Boxes(s, "/") == 1; })) << w.State()["messages"];
  w.Sleep(2.0);
  const nlohmann::json after = w.State();
  EXPECT_EQ(Boxes(after, "/"), 1) << after["messages"];
  EXPECT_EQ(Pictures(dir + "/shots"), 1);
  EXPECT_EQ(after["input"]["keys_pressed"].size(), 0u) << after["input"];
  const int count = after["emitters"]["count"];
  w.Key("space");
  EXPECT_TRUE(w.Wait([count](const nlohmann::json& s) { return s["emitters"]["count"] == count + 1; }, 5.0))
      << w.State()["input"];
  // The recording has F12 let go as it was, while its box was up.
  w.editor.Stop();
  const std::string recorded = ReadFile(dir + "/rec.txt");
  const std::size_t down = recorded.find("key down F12"), up = recorded.find("key up F12");
  ASSERT_NE(down, std::string::npos) << recorded;
  EXPECT_NE(up, std::string::npos) << recorded;
  EXPECT_LT(up, recorded.find("key down SPACE")) << recorded;
  fs::remove_all(dir);
}

// The window's close box with unsaved changes, answered by the mouse: the
// quit question's Yes brings the save question; its Cancel keeps the editor,
// its No ends it.
TEST(ModalRun, RealWindowCloseBoxWithUnsavedChangesAsksToSave) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool") || !Have("xwininfo"))
    GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xwininfo";
  const std::string dir = FreshDir("modal-close");
  RealWindow w;
  w.env = "XDG_CONFIG_HOME='" + dir + "/settings'";
  w.answerBoxes = false;
  ASSERT_TRUE(w.Start("1600x900x24", "--dump-state '" + dir + "/end.json'")) << "the editor did not start stepping";
  const Centre c = WindowCentre(w);
  w.Click(640, 300);
  w.Key("space");
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["effect"]["changed"] == true; })) << "Space added nothing";

  const std::vector<int> g = w.Geometry();
  const std::string closeBox = std::to_string(g[0] + g[2] - 10) + " " + std::to_string(g[1] - 10);
  const std::string save = "無題への変更を保存しますか？";
  const auto quitThenSave = [&](double saveX) {
    w.Tool("mousemove " + closeBox + " click 1");
    w.Sleep(1.5);
    w.Click(c.x + QUIT_YES_X, c.y + QUIT_NO_Y);
    w.Sleep(1.5);
    w.Click(c.x + saveX, c.y + SAVE_Y);
  };
  quitThenSave(SAVE_CANCEL_X);
  ASSERT_TRUE(w.Wait([&](const nlohmann::json& s) {
    const auto& m = s["messages"];
    return m.size() >= 2 && m[m.size() - 2]["answer"] == "yes" && m.back()["text"] == save && m.back()["answer"] == "cancel";
  })) << w.State()["messages"];
  EXPECT_FALSE(w.editor.Ended()) << "Cancel ended the editor";

  quitThenSave(SAVE_NO_X);
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = w.editor.Ended();
    w.Sleep(0.1);
  }
  ASSERT_TRUE(ended) << "No to the save question did not end the editor";
  const nlohmann::json end = ReadDump(dir + "/end.json");
  ASSERT_GE(end["messages"].size(), 2u);
  const auto& m = end["messages"];
  EXPECT_EQ(m[m.size() - 2]["text"], "終了しますか？");
  EXPECT_EQ(m[m.size() - 2]["answer"], "yes");
  EXPECT_EQ(m.back()["text"], save);
  EXPECT_EQ(m.back()["answer"], "no");
  fs::remove_all(dir);
}

// SIGTERM while a box or the browser is up ends the editor within two
// seconds, with its recording and dump written. The save question gives way
// with Cancel (its default is Yes, which would write the file); a browser
// given way to is a cancel, and the box that follows does not wait either.
TEST(ModalRun, ASignalEndsTheEditorWhateverIsUp) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  const std::string dir = FreshDir("modal-signal");
  fs::create_directories(dir + "/shots");
  const std::string env = Settings(dir, dir + "/shots");
  SaveEffect(dir + "/x.glfx", env);
  const std::string saved = ReadFile(dir + "/x.glfx");

  RealWindow w;
  w.env = env;
  w.answerBoxes = false;
  const auto endsWithin = [&w](double seconds) {
    ::kill(w.editor.pid, SIGTERM);
    const auto start = std::chrono::steady_clock::now();
    while (!w.editor.Ended()) {
      if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) return false;
      RealWindow::Sleep(0.05);
    }
    return true;
  };
  struct Case {
    const char* name;
    bool change;        // the effect changed first (Space adds an emitter)
    int menu;           // the File menu's item that puts the box or browser up
    const char* box;    // the last box, and how it was answered
    const char* answer;
    const char* recorded;  // in the recording
  };
  const Case cases[] = {
      {"the save question", true, 40001, "x.glfxへの変更を保存しますか？", "cancel", "answer cancel"},
      {"the file browser", false, 40002, "ファイルが選択されていません", "ok", "file cancel"},
  };
  bool started = false;
  for (const Case& k : cases) {
    const std::string args = "'" + dir + "/x.glfx' --record '" + dir + "/rec.txt' --dump-state '" + dir + "/end.json'";
    fs::remove(dir + "/rec.txt");
    fs::remove(dir + "/end.json");
    ASSERT_TRUE(started ? w.StartEditor(args) : w.Start("1600x900x24", args)) << k.name;
    started = true;
    if (k.change) {
      w.Click(640, 300);
      w.Key("space");
      ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return s["effect"]["changed"] == true; })) << k.name;
    }
    ASSERT_TRUE(w.Choose(1, k.menu)) << k.name;
    w.Sleep(1.5);
    ASSERT_TRUE(endsWithin(2.0)) << k.name << ": still running 2 s after SIGTERM";
    const nlohmann::json end = ReadDump(dir + "/end.json");
    ASSERT_FALSE(end.is_discarded()) << k.name << ": no dump at the end";
    ASSERT_FALSE(end["messages"].empty()) << k.name;
    EXPECT_EQ(end["messages"].back()["text"], k.box) << k.name << end["messages"];
    EXPECT_EQ(end["messages"].back()["answer"], k.answer) << k.name;
    const std::string recorded = ReadFile(dir + "/rec.txt");
    EXPECT_NE(recorded.find(k.recorded), std::string::npos) << k.name << ": " << recorded;
    EXPECT_TRUE(ReadFile(dir + "/x.glfx") == saved) << k.name << ": the effect file was written";
    EXPECT_EQ(end["effect"]["changed"], k.change) << k.name;
  }
  fs::remove_all(dir);
}
