// The menu bar and the panels through the real binary: scripted runs headless,
// and one run in a real window under a window manager driven by xdotool.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>

#include "tests/e2e/real_window.h"
#include "tests/e2e/run_editor.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

nlohmann::json RunScript(const std::string& name, const std::string& scriptText, int frames, RunResult* out = nullptr) {
  const std::string script = TempPath(name + ".txt"), dump = TempPath(name + ".json");
  WriteFile(script, scriptText);
  const RunResult r = RunEditor("--headless --fixed-step --seed 7 --frames " + std::to_string(frames) +
                                " --answer ok --script " + script + " --dump-state " + dump);
  if (out) *out = r;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json d = ReadDump(dump);
  ::unlink(script.c_str());
  ::unlink(dump.c_str());
  return d;
}

}  // namespace

TEST(PanelRun, MenuInTheDumpIsMenu101) {
  const nlohmann::json d = RunScript("menu", "", 2);
  const auto& menu = d["menu"];
  ASSERT_EQ(menu.size(), 6u);
  const char* popups[] = {"ファイル(&F)", "編集(&E)", "ツール(&T)", "レンダリング(&R)", "オブジェクト(&X)", "ヘルプ(H)"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(menu[i]["text"], popups[i]);
  EXPECT_EQ(menu[0]["items"][1], nlohmann::json::parse(R"({"id": 40002, "text": "開く", "enabled": true})"));
  EXPECT_EQ(menu[0]["items"][2], nlohmann::json::parse(R"({"separator": true})"));
  // ファイル: the export panel's item right after the h-file output, besides the ten it always had.
  ASSERT_EQ(menu[0]["items"].size(), 11u);
  EXPECT_EQ(menu[0]["items"][8], nlohmann::json::parse(R"j({"id": 40103, "text": "エクスポート...", "enabled": true})j"));
  EXPECT_EQ(menu[2]["items"].size(), 12u);
  EXPECT_EQ(menu[3]["items"][9],
            nlohmann::json::parse(R"j({"id": 40024, "text": "カメラRESET( &V )", "enabled": true})j"));
  // オブジェクト: with the extras, texture and emitter list panels' items
  // (after the trailing separator, in that order) left out, exactly as menu 101 has it.
  nlohmann::json objectItems = menu[4]["items"];
  ASSERT_EQ(objectItems.size(), 5u);
  EXPECT_EQ(objectItems[2], nlohmann::json::parse(R"j({"id": 40100, "text": "EMITTER_EXTRAパネル", "enabled": true})j"));
  EXPECT_EQ(objectItems[3], nlohmann::json::parse(R"j({"id": 40101, "text": "TEXTUREパネル", "enabled": true})j"));
  EXPECT_EQ(objectItems[4], nlohmann::json::parse(R"j({"id": 40102, "text": "EMITTER_LISTパネル", "enabled": true})j"));
  objectItems.erase(4);
  objectItems.erase(3);
  objectItems.erase(2);
  EXPECT_EQ(objectItems, nlohmann::json::parse(
                             R"j([{"id": 40031, "text": "EMITTERの追加(&A)", "enabled": true}, {"separator": true}])j"));
  EXPECT_EQ(menu[5]["items"], nlohmann::json::parse(R"j([{"id": 40017, "text": "バージョン情報(A)", "enabled": true}])j"));
  // Exactly the items without an action are unavailable: 全て選択 and both Close items.
  const std::set<int> withoutActions = {40011, 40016, 40020};
  for (const auto& popup : menu) {
    for (const auto& item : popup["items"]) {
      if (item.contains("id")) {
        EXPECT_EQ(item["enabled"], withoutActions.count(item["id"].get<int>()) == 0) << item;
      }
    }
  }
  // The panel made with the window, filled in the first frame.
  ASSERT_EQ(d["panels"].size(), 1u);
  const auto& p = d["panels"][0];
  EXPECT_EQ(p["dialog"], 102);
  EXPECT_EQ(p["copy"], 1);
  EXPECT_EQ(p["open"], true);
  EXPECT_EQ(p["remembered"], true);
  EXPECT_EQ(p["texts"]["1015"], "628.000000");
  EXPECT_EQ(p["texts"]["1010"], "0.500000");
  EXPECT_EQ(p["texts"].size(), 21u);
  EXPECT_TRUE(p["checks"].empty());
}

TEST(PanelRun, ScriptedPanelsMenuAndCopies) {
  const nlohmann::json d = RunScript("panels",
                                     "@2 menu 40025\n"
                                     "@3 type 102.1 1020 300\n"          // each copy applies itself
                                     "@3 type 102 1014 7.5\n"
                                     "@4 menu 40035\n"
                                     "@5 click 104 1013\n"
                                     "@5 type 104 1004 -0.01\n"
                                     "@5 menu 40033\n"
                                     "@6 menu 40029\n"
                                     "@7 type 105.1 1004 300\n"
                                     "@7 type 105 1005 \"\"\n"            // refused: the dome stays
                                     "@8 close 104\n"
                                     "@8 menu 40031\n"
                                     "@8 menu 40019\n"
                                     "@9 key down W\n",                   // keyboard editing refreshes the panel
                                     9);
  const auto& panels = d["panels"];
  ASSERT_EQ(panels.size(), 4u);
  EXPECT_EQ(panels[0]["remembered"], true);
  EXPECT_EQ(panels[1]["copy"], 2);
  EXPECT_EQ(panels[1]["remembered"], true);
  const auto& e0 = d["emitters"]["slots"][0];
  EXPECT_EQ(e0["life"], 300) << "applied from the older copy";
  EXPECT_FLOAT_EQ(e0["radius"].get<float>(), 7.5f) << "then from the newer, which showed 300 by then";
  // Keyboard editing (W) refreshed both copies in the same frame.
  char red[64];
  std::snprintf(red, sizeof red, "%f", e0["color"][0].get<double>());
  EXPECT_NE(e0["color"][0].get<double>(), 0.5);
  for (int copy = 0; copy < 2; ++copy) {
    EXPECT_EQ(panels[copy]["texts"]["1010"], red) << copy;
    EXPECT_EQ(panels[copy]["texts"]["1014"], "7.500000") << copy;
    EXPECT_EQ(panels[copy]["texts"]["1020"], "300.000000") << copy;
  }
  // Particle panel: Sub checked, then the menu's additive blend, which the
  // boxes show; gravity typed.
  EXPECT_EQ(panels[2]["dialog"], 104);
  EXPECT_EQ(panels[2]["open"], false);
  EXPECT_EQ(panels[2]["checks"]["1013"], false);
  EXPECT_EQ(panels[2]["checks"]["1016"], true);
  EXPECT_EQ(d["globals"]["add"], true);
  EXPECT_EQ(d["globals"]["sub"], false);
  EXPECT_FLOAT_EQ(d["globals"]["gravity"][1].get<float>(), -0.01f);
  // Dome panel: radius 300 built, the emptied count refused.
  EXPECT_EQ(panels[3]["texts"]["1005"], "");
  EXPECT_FLOAT_EQ(d["scene"]["dome"]["radius"].get<float>(), 300.0f);
  EXPECT_EQ(d["scene"]["dome"]["divisions"], 10);
  EXPECT_EQ(d["emitters"]["count"], 2);
  EXPECT_EQ(d["render_states"]["D3DRS_FILLMODE"], 2);
}

// Every slot but the two the script edits keeps what it had at the start.
static void ExpectOtherSlotsUntouched(const nlohmann::json& start, const nlohmann::json& end, std::set<int> edited) {
  for (int i = 0; i < 32; ++i) {
    if (edited.count(i)) continue;
    EXPECT_EQ(start["emitters"]["slots"][i], end["emitters"]["slots"][i]) << "slot " << i;
  }
}

// Typing a new index into EditEmitterIndex: the change writes emitter 0, the
// panel then shows emitter 1, and the next change writes emitter 1 only.
// The particle panel's boxes show the four switches whenever it is filled:
// when it opens, after the menu's blend commands and after an undo; a click
// then toggles the real switch.
// The extras panel driven by a script: a choice, a box, a field and a burst
// are one undo step each and show in the dump's panel; it follows the edit
// index, and an undo brings the emitter and the panel back. In English no
// Japanese is left in it.
TEST(PanelRun, ExtrasPanelByScriptFollowsTheEditIndexAndUndo) {
  const std::string dir = FreshDir("extras-panel");
  const std::string script =
      "@2 menu 40100\n@3 select 110 1001 2\n@4 click 110 1003\n@5 type 110 1004 240\n@6 click 110 1031\n"
      "@7 type 110 1028 50\n@8 dump " + dir + "/edited.json\n@9 type 102 1021 3\n@10 dump " + dir + "/other.json\n"
      "@11 menu 40006\n@12 dump " + dir + "/undone.json\n@13 select 110 1026 0\n";
  RunResult r;
  const nlohmann::json end = RunScript("extras", script, 14, &r);
  const nlohmann::json edited = ReadDump(dir + "/edited.json"), other = ReadDump(dir + "/other.json"),
                       undone = ReadDump(dir + "/undone.json");
  auto panel = [](const nlohmann::json& d) {
    for (const auto& p : d["panels"])
      if (p["dialog"] == 110) return p;
    return nlohmann::json();
  };
  ASSERT_FALSE(panel(edited).is_null()) << edited["panels"];
  EXPECT_EQ(panel(edited)["remembered"], true);
  EXPECT_EQ(edited["undo"]["steps"], 5);
  const nlohmann::json first = panel(edited);
  EXPECT_EQ(first["texts"]["1034"], "EMITTER 0 の追加設定");
  EXPECT_EQ(first["selections"]["1001"], 2);
  EXPECT_EQ(first["items"]["1001"], nlohmann::json::parse(R"(["エフェクトに従う", "アルファ", "加算", "減算"])"));
  EXPECT_EQ(first["checks"]["1003"], true);
  EXPECT_EQ(first["texts"]["1004"], "240.000000");
  EXPECT_EQ(first["texts"]["1028"], "50");
  EXPECT_EQ(first["selections"]["1026"], 0);
  EXPECT_EQ(first["items"]["1026"], nlohmann::json::parse(R"(["時間 0.000 秒 / 50 個 / 間隔 0.000 秒 / 1 回"])"));
  // Emitter 3 has no extras.
  const nlohmann::json third = panel(other);
  EXPECT_EQ(third["texts"]["1034"], "EMITTER 3 の追加設定");
  EXPECT_EQ(third["selections"]["1001"], 0);
  EXPECT_EQ(third["checks"]["1003"], false);
  EXPECT_EQ(third["items"]["1026"], nlohmann::json::array());
  // The undo takes back the index; the panel shows emitter 0 as it was edited.
  const nlohmann::json back = panel(undone);
  EXPECT_EQ(back["texts"]["1034"], "EMITTER 0 の追加設定");
  EXPECT_EQ(back["selections"]["1001"], 2);
  EXPECT_EQ(back["texts"]["1004"], "240.000000");
  EXPECT_EQ(back["selections"]["1026"], -1) << "emitter 3 had no row to keep selected";
  EXPECT_EQ(back["texts"]["1028"], "");
  EXPECT_EQ(back["items"]["1026"], first["items"]["1026"]);
  // Choosing a row changes nothing of the effect.
  EXPECT_EQ(end["undo"]["steps"], undone["undo"]["steps"]);

  // A row that is not there stops the run, naming it.
  WriteFile(dir + "/bad.txt", "@2 menu 40100\n@3 select 110 1026 0\n");
  const RunResult bad = RunEditor("--headless --fixed-step --frames 4 --script " + dir + "/bad.txt");
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.err.find("control 1026 has no row 0"), std::string::npos) << bad.err;

  // In English the panel's texts and rows have no Japanese left.
  WriteFile(dir + "/en.txt", "@2 menu 40100\n@3 click 110 1031\n@4 dump " + dir + "/en.json\n");
  const RunResult en = RunEditor("--lang en --headless --fixed-step --frames 4 --script " + dir + "/en.txt");
  ASSERT_EQ(en.exitCode, 0) << en.err;
  const nlohmann::json english = panel(ReadDump(dir + "/en.json"));
  for (unsigned char c : english.dump()) EXPECT_LT(c, 0xE3) << english;
  EXPECT_EQ(english["items"]["1012"], nlohmann::json::parse(R"(["Point", "Sphere", "Circle", "Box", "Cone"])"));
  EXPECT_EQ(english["items"]["1026"][0], "at 0.000 s / 1 particles / every 0.000 s / 1 times");
  fs::remove_all(dir);
  (void)r;
}

TEST(PanelRun, ParticleBoxesShowTheSwitches) {
  const std::string at3 = TempPath("boxes3.json"), at5 = TempPath("boxes5.json"), at7 = TempPath("boxes7.json");
  const nlohmann::json d = RunScript("boxes",
                                     "@2 menu 40035\n@3 dump " + at3 + "\n"
                                     "@4 menu 40034\n@5 dump " + at5 + "\n"
                                     "@6 menu 40006\n@7 dump " + at7 + "\n"
                                     "@8 click 104 1016\n",
                                     9);
  struct Case {
    const char* when;
    nlohmann::json dump;
    bool add, sub;
  };
  const Case cases[] = {{"opened", ReadDump(at3), true, false},
                        {"subtractive by the menu", ReadDump(at5), false, true},
                        {"undone", ReadDump(at7), true, false},
                        {"Add clicked", d, false, false}};
  for (const Case& c : cases) {
    ASSERT_EQ(c.dump["panels"].size(), 2u) << c.when;
    const nlohmann::json& checks = c.dump["panels"][1]["checks"];
    EXPECT_EQ(checks["1016"], c.add) << c.when;
    EXPECT_EQ(checks["1013"], c.sub) << c.when;
    EXPECT_EQ(checks["1014"], false) << c.when;
    EXPECT_EQ(checks["1015"], false) << c.when;
    EXPECT_EQ(c.dump["globals"]["add"], c.add) << c.when;
    EXPECT_EQ(c.dump["globals"]["sub"], c.sub) << c.when;
  }
  for (const std::string& path : {at3, at5, at7}) ::unlink(path.c_str());
}

TEST(PanelRun, IndexFieldShowsTheNewEmitterBeforeTheNextChange) {
  const std::string start = TempPath("index-start.json");
  const nlohmann::json d = RunScript("index",
                                     "@1 dump " + start + "\n"
                                     "@2 key down SPACE\n@3 key up SPACE\n"  // emitter 1, with the defaults
                                     "@4 type 102 1020 55\n"                 // emitter 0's life
                                     "@5 type 102 1021 1\n"
                                     "@6 type 102 1014 9\n",                 // emitter 1's radius
                                     7);
  const nlohmann::json s0 = ReadDump(start);
  ::unlink(start.c_str());
  const auto& slots = d["emitters"]["slots"];
  EXPECT_EQ(d["emitters"]["edit_index"], 1);
  EXPECT_EQ(slots[0]["life"], 55);
  EXPECT_FLOAT_EQ(slots[0]["radius"].get<float>(), 5.0f);
  EXPECT_EQ(slots[1]["life"], 100) << "emitter 0's values were not copied over emitter 1";
  EXPECT_FLOAT_EQ(slots[1]["radius"].get<float>(), 9.0f);
  EXPECT_EQ(slots[1]["inUse"], 1);
  const auto& texts = d["panels"][0]["texts"];
  EXPECT_EQ(texts["1020"], "100.000000");
  EXPECT_EQ(texts["1021"], "1");
  ExpectOtherSlotsUntouched(s0, d, {0, 1});
}

// Two copies of the emitter panel: typing into the older one applies it, the
// newer follows; after the newer is closed the older still follows the keys.
TEST(PanelRun, TwoCopiesBothStayTrue) {
  const std::string start = TempPath("copies-start.json");
  const nlohmann::json d = RunScript("copies",
                                     "@1 dump " + start + "\n"
                                     "@2 menu 40025\n"
                                     "@3 type 102.1 1020 42\n"
                                     "@4 type 102.2 1014 6\n"
                                     "@5 close 102.2\n"
                                     "@6 key down S\n@7 key up S\n"
                                     "@8 type 102.1 1001 3\n",
                                     9);
  const nlohmann::json s0 = ReadDump(start);
  ::unlink(start.c_str());
  const auto& e0 = d["emitters"]["slots"][0];
  EXPECT_EQ(e0["life"], 42);
  EXPECT_FLOAT_EQ(e0["radius"].get<float>(), 6.0f);
  EXPECT_FLOAT_EQ(e0["center"][0].get<float>(), 3.0f);
  EXPECT_NE(e0["color"][0].get<double>(), 0.5) << "S raised the red";
  const auto& panels = d["panels"];
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(panels[0]["remembered"], true);
  EXPECT_EQ(panels[1]["open"], false);
  EXPECT_EQ(panels[1]["remembered"], false);
  char red[64];
  std::snprintf(red, sizeof red, "%f", e0["color"][0].get<double>());
  EXPECT_EQ(panels[0]["texts"]["1010"], red);
  EXPECT_EQ(panels[0]["texts"]["1014"], "6.000000");
  ExpectOtherSlotsUntouched(s0, d, {0});
}

// The menu by keyboard, headless: Alt+R opens Rendering and P chooses Point;
// R did not reach the scene (the edited emitter's blue stays); Alt+R then
// Escape closes it without the quit question, and keys reach the scene at
// once after it ("." selects the next emitter); F10, Right to Rendering, Down
// twice and Enter choose Wireframe.
TEST(PanelRun, MenuAnswersTheKeyboard) {
  const std::string mid = TempPath("menukeys-mid.json");
  std::string script = "@2 key down LMENU\n@2 key down R\n@3 key up R\n@3 key up LMENU\n"
                       "@4 key down P\n@5 key up P\n@5 dump " + mid + "\n"
                       "@6 key down LMENU\n@6 key down R\n@7 key up R\n@7 key up LMENU\n"
                       "@8 key down ESCAPE\n@9 key up ESCAPE\n"
                       "@9 key down PERIOD\n@10 key up PERIOD\n@11 key down F10\n@12 key up F10\n";
  int frame = 12;
  for (const char* key : {"RIGHT", "RIGHT", "RIGHT", "DOWN", "DOWN", "RETURN"}) {
    script += "@" + std::to_string(frame) + " key down " + key + "\n@" + std::to_string(frame + 1) + " key up " + key + "\n";
    frame += 2;
  }
  const nlohmann::json d = RunScript("menukeys", script, frame + 1);
  const nlohmann::json m = ReadDump(mid);
  ::unlink(mid.c_str());
  EXPECT_EQ(m["render_states"]["D3DRS_FILLMODE"], 1) << "Alt+R, P: point fill";
  EXPECT_FLOAT_EQ(m["emitters"]["slots"][0]["color"][2].get<float>(), 0.8f) << "R reached the scene";
  EXPECT_EQ(d["emitters"]["edit_index"], 1) << "keys did not return to the scene after Escape";
  for (const auto& msg : d["messages"]) EXPECT_NE(msg["text"], "終了しますか？") << "Escape reached the window";
  EXPECT_EQ(d["render_states"]["D3DRS_FILLMODE"], 2) << "F10, arrows and Enter: wireframe";
  EXPECT_EQ(d["camera"], m["camera"]) << "the arrows moved the camera";
}

// --lang en (or GLIMMERLOOM_LANG=en): the menu, the panels' buttons and every
// message box in English, no Japanese character left, nor in what the file
// browser writes on standard error; the default stays Japanese. The boxes:
// Open refused (a path that is not there) then cancelled, a paste of text
// that is no emitter, a picture of the scene (F12), and the quit question.
TEST(PanelRun, EnglishInterfaceHasNoJapaneseText) {
  auto japanese = [](const std::string& text) {
    for (unsigned char c : text)
      if (c == 0xE3 || (c >= 0xE4 && c <= 0xE9) || c == 0xEF) return true;
    return false;
  };
  const std::string script = TempPath("english.txt"), dump = TempPath("english.json");
  const std::string shots = FreshDir("english-shots");
  fs::create_directories(shots + "/settings/glimmerloom");
  WriteFile(shots + "/settings/glimmerloom/settings.json",
            "{\"format\":\"glimmerloom-settings\",\"version\":1,\"quickSaveFolder\":\"" + shots + "\"}");
  const std::string settings = "XDG_CONFIG_HOME='" + shots + "/settings'";
  WriteFile(script,
            "@2 menu 40035\n@3 file /nowhere/パス/x.bin\n@3 menu 40002\n@4 clipboard \"no emitter\"\n@4 menu 40010\n"
            "@6 key down F12\n@7 key up F12\n@8 key down ESCAPE\n@9 key up ESCAPE\n"
            "@10 dump " + dump + "\n");
  for (const std::string how : {"--lang en", "env"}) {
    const std::string command = "--headless --fixed-step --frames 10 --answer no --script " + script;
    const RunResult r = how == "env" ? RunEditor(command, settings + " GLIMMERLOOM_LANG=en")
                                     : RunEditor(how + " " + command, settings);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json d = ReadDump(dump);
    ASSERT_FALSE(d.is_discarded()) << r.err;
    EXPECT_EQ(d["lang"], "en");
    EXPECT_FALSE(japanese(d["menu"].dump(-1, ' ', false))) << d["menu"];
    EXPECT_EQ(d["menu"][3]["text"], "&Rendering");
    ASSERT_GE(d["messages"].size(), 3u) << d["messages"];
    for (const auto& m : d["messages"]) EXPECT_FALSE(japanese(m["caption"].get<std::string>() + m["text"].get<std::string>())) << m;
    EXPECT_EQ(d["messages"].back()["text"], "Quit?");
    std::string texts;
    for (const auto& m : d["messages"]) texts += m["text"].get<std::string>() + "\n";
    for (const char* line : {"No file has been selected.", "Cannot paste\n(", "Saved as " }) {
      EXPECT_NE(texts.find(line), std::string::npos) << line << " in\n" << texts;
    }
    // The browser's refusal, with the path as given (its own characters are not the interface's).
    EXPECT_NE(r.err.find("The path does not exist."), std::string::npos) << r.err;
    const std::string given = "/nowhere/パス/x.bin";
    std::string err = r.err;
    for (std::size_t at; (at = err.find(given)) != std::string::npos;) err.erase(at, given.size());
    EXPECT_FALSE(japanese(err)) << r.err;
    EXPECT_EQ(d["panels"][1]["dialog"], 104);
  }
  fs::remove_all(shots);
  const RunResult bad = RunEditor("--headless --frames 1 --lang fr");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--lang"), std::string::npos) << bad.err;
  ::unlink(script.c_str());
  ::unlink(dump.c_str());
}

TEST(PanelRun, ScriptedPanelErrorsStopTheRun) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"@2 close 102\n@3 click 102 1\n", "no copy of dialog 102 is open"},
      {"@2 type 102.2 1001 x\n", "dialog 102 has no copy 2"},
  };
  for (const Case& c : cases) {
    const std::string script = TempPath("bad.txt");
    WriteFile(script, c.script);
    const RunResult r = RunEditor("--headless --fixed-step --frames 5 --script " + script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << r.err;
    ::unlink(script.c_str());
  }
}

// ---------------------------------------------------------------------------
// A real window: a private X server with a window manager, the editor
// driven by xdotool as a person would, the state read from periodic dumps.


TEST(PanelRun, RealWindowMenuAndPanelAnswerMouseAndKeyboard) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  RealWindow w;
  ASSERT_TRUE(w.Start()) << "the editor did not start stepping";

  // Open the Tools popup, then choose PARTICLE_STATUS.
  nlohmann::json d = w.State();
  const nlohmann::json* tools = Find(d["layout"]["menu"], 3);
  ASSERT_NE(tools, nullptr);
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    w.Click(CX((*tools)["rect"]), CY((*tools)["rect"]));
    opened = w.Wait([](const nlohmann::json& s) { return Find(s["layout"]["menu"], 40035) != nullptr; }, 5.0);
  }
  ASSERT_TRUE(opened) << "the Tools popup did not open";
  d = w.State();
  const nlohmann::json* item = Find(d["layout"]["menu"], 40035);
  ASSERT_NE(item, nullptr);
  const nlohmann::json itemRect = (*item)["rect"];
  w.Click(CX(itemRect), CY(itemRect));
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) {
    return s["panels"].size() == 2 && s["layout"]["panels"][1]["unit"][0].get<double>() > 0;
  })) << "no particle status panel";

  // Click its Add box, then type into the Gravity row's second field.
  d = w.State();
  const nlohmann::json layout = d["layout"]["panels"][1];
  auto at = [&](int x, int y, int cx, int cy) {
    const double ux = layout["unit"][0], uy = layout["unit"][1];
    return std::pair<double, double>(layout["client"][0].get<double>() + (x + cx / 2.0) * ux,
                                     layout["client"][1].get<double>() + (y + cy / 2.0) * uy);
  };
  // It shows additive blending on; a click turns it off.
  const auto add = at(66, 16, 10, 10);
  EXPECT_EQ(d["panels"][1]["checks"]["1016"], true);
  // The box is drawn unchecked in the frame of the click; the switch follows
  // when its notification is handled, before the next step.
  auto unchecked = [](const nlohmann::json& s) {
    return s["panels"][1]["checks"]["1016"] == false && s["globals"]["add"] == false;
  };
  w.Click(add.first, add.second);
  if (!w.Wait(unchecked, 6.0)) w.Click(add.first, add.second);  // a click lost on a busy machine
  EXPECT_TRUE(w.Wait(unchecked)) << "the Add box did not turn additive blending off: " << w.State()["globals"];
  const auto field = at(102, 33, 40, 14);
  w.Click(field.first, field.second);
  w.Tool("key ctrl+a");
  w.Sleep(0.3);
  for (const char* k : {"minus", "0", "period", "0", "1", "comma", "period", "space"}) w.Key(k);
  EXPECT_TRUE(w.Wait([](const nlohmann::json& s) { return s["panels"][1]["texts"]["1004"] == "-0.01,. "; }))
      << w.State()["panels"][1]["texts"];
  d = w.State();
  EXPECT_FLOAT_EQ(d["globals"]["gravity"][1].get<float>(), -0.01f);
  // The keys typed into the field did not reach the scene.
  EXPECT_EQ(d["emitters"]["edit_index"], 0);
  EXPECT_EQ(d["emitters"]["count"], 1);

  // A drag on the panel's body does not drag the emitter behind it.
  const auto body = at(150, 100, 0, 0);
  w.Tool("mousemove --window $(DISPLAY=" + w.display + " xdotool search --name '^Glimmerloom ver1.01$' | head -1) " +
         std::to_string(std::lround(body.first)) + " " + std::to_string(std::lround(body.second)));
  w.Sleep(0.3);
  w.Tool("mousedown 1");
  for (int i = 0; i < 5; ++i) {
    w.Tool("mousemove_relative -- 15 10");
    w.Sleep(0.1);
  }
  w.Tool("mouseup 1");
  w.Sleep(0.3);
  d = w.State();
  EXPECT_EQ(d["emitters"]["slots"][0]["center"], nlohmann::json::parse("[0, 0, 0]"));

  // Clicking the scene gives the keyboard back: "." selects the next emitter.
  w.Click(640, 300);
  bool back = false;
  for (int attempt = 0; attempt < 3 && !back; ++attempt) {
    w.Key("period");
    back = w.Wait([](const nlohmann::json& s) { return s["emitters"]["edit_index"].get<int>() >= 1; }, 3.0);
  }
  EXPECT_TRUE(back) << "the scene did not get the keyboard back";
}

// Menus by keyboard in a real window: Alt+R, then P gives point fill and R
// never reaches the emitter; Alt+R then Escape closes the popup; then a
// panel dragged by its title bar moves with the pointer.
TEST(PanelRun, RealWindowMenusByKeyboardAndPanelsByTheirTitle) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  RealWindow w;
  ASSERT_TRUE(w.Start()) << "the editor did not start stepping";
  w.Click(640, 500);  // the scene has the keyboard
  auto altR = [&] {
    w.Tool("keydown alt");
    w.Sleep(0.15);
    w.Key("r");
    w.Tool("keyup alt");
    w.Sleep(0.15);
  };
  auto popupOpen = [](const nlohmann::json& s) { return Find(s["layout"]["menu"], 40021) != nullptr; };
  altR();
  ASSERT_TRUE(w.Wait(popupOpen)) << "Alt+R opened no popup";
  w.Key("p");
  EXPECT_TRUE(w.Wait([](const nlohmann::json& s) { return s["render_states"]["D3DRS_FILLMODE"] == 1; }))
      << "P chose no point fill";
  EXPECT_FLOAT_EQ(w.State()["emitters"]["slots"][0]["color"][2].get<float>(), 0.8f) << "R reached the emitter";
  altR();
  ASSERT_TRUE(w.Wait(popupOpen)) << "Alt+R opened no popup the second time";
  w.Key("Escape");
  EXPECT_TRUE(w.Wait([&](const nlohmann::json& s) { return !popupOpen(s); })) << "Escape left the popup open";
  const nlohmann::json closed = w.State();
  for (const auto& m : closed["messages"]) EXPECT_NE(m["text"], "終了しますか？") << "Escape reached the window";

  // Drag the emitter panel by its title bar, 200 left and 150 up.
  const nlohmann::json before = w.State()["layout"]["panels"][0]["client"];
  const double titleX = before[0].get<double>() + 60, titleY = before[1].get<double>() - 8;
  w.MoveTo(titleX, titleY);
  w.Sleep(0.3);
  w.Tool("mousedown 1");
  w.Sleep(0.3);
  for (int i = 1; i <= 5; ++i) {
    w.MoveTo(titleX - 40 * i, titleY - 30 * i);
    w.Sleep(0.1);
  }
  w.Tool("mouseup 1");
  EXPECT_TRUE(w.Wait([&](const nlohmann::json& s) {
    const auto& c = s["layout"]["panels"][0]["client"];
    return std::abs(c[0].get<double>() - (before[0].get<double>() - 200)) < 3 &&
           std::abs(c[1].get<double>() - (before[1].get<double>() - 150)) < 3;
  })) << "the panel did not follow its title bar: " << w.State()["layout"]["panels"][0]["client"];

  // Escape in a field keeps what was typed, as a desktop edit control does.
  const nlohmann::json panel = w.State()["layout"]["panels"][0];
  const double ux = panel["unit"][0], uy = panel["unit"][1];
  w.Click(panel["client"][0].get<double>() + (83 + 20) * ux, panel["client"][1].get<double>() + (116 + 6) * uy);
  w.Tool("key ctrl+a");
  w.Sleep(0.3);
  for (const char* k : {"4", "2"}) w.Key(k);
  EXPECT_TRUE(w.Wait([](const nlohmann::json& s) { return s["panels"][0]["texts"]["1020"] == "42"; }))
      << w.State()["panels"][0]["texts"]["1020"];
  w.Key("Escape");
  w.Sleep(0.5);
  const nlohmann::json after = w.State();
  EXPECT_EQ(after["panels"][0]["texts"]["1020"], "42");
  EXPECT_EQ(after["emitters"]["slots"][0]["life"], 42);
  for (const auto& m : after["messages"]) EXPECT_NE(m["text"], "終了しますか？") << "Escape reached the window";
}

// Maximised, the scene is scaled into the window with its aspect kept, and
// the pointer keeps the scene's own pixels: a click on the pixel that shows
// scene point (640, 360) reads as (640, 360).
TEST(PanelRun, RealWindowMaximisedScalesTheSceneAndItsPointer) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool") || !Have("xwininfo"))
    GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xwininfo";
  RealWindow w;
  ASSERT_TRUE(w.Start()) << "the editor did not start stepping";
  const std::vector<int> g = w.Geometry();
  ASSERT_GE(g[0], 0);
  // openbox's maximise box, left of the close box at the title bar's right end.
  const std::string box = std::to_string(g[0] + g[2] - 26) + " " + std::to_string(g[1] - 10);
  bool scaled = false;
  for (int attempt = 0; attempt < 3 && !scaled; ++attempt) {
    w.Tool("mousemove " + box + " click 1");
    scaled = w.Wait([](const nlohmann::json& s) { return s["layout"]["scene"][2].get<double>() > 1280; }, 5.0);
  }
  ASSERT_TRUE(scaled) << "the scene was not scaled: " << w.State()["layout"]["scene"];
  const nlohmann::json scene = w.State()["layout"]["scene"];
  EXPECT_NEAR(scene[2].get<double>() / scene[3].get<double>(), 1280.0 / 720.0, 0.01) << scene;
  const double x = scene[0].get<double>() + 640.5 * scene[2].get<double>() / 1280;
  const double y = scene[1].get<double>() + 360.5 * scene[3].get<double>() / 720;
  w.Click(x, y);
  w.MoveTo(x, y);
  EXPECT_TRUE(w.Wait([](const nlohmann::json& s) {
    const auto& m = s["input"]["mouse"];
    return std::abs(m["x"].get<int>() - 640) <= 1 && std::abs(m["y"].get<int>() - 360) <= 1;
  })) << w.State()["input"]["mouse"];
}

// On a 1366x768 screen the window fits: the scene is scaled down and the
// window's bottom edge is on the screen.
TEST(PanelRun, RealWindowFitsASmallScreen) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool") || !Have("xwininfo"))
    GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xwininfo";
  RealWindow w;
  ASSERT_TRUE(w.Start("1366x768x24")) << "the editor did not start stepping";
  const std::vector<int> g = w.Geometry();
  EXPECT_GE(g[1], 0);
  EXPECT_LE(g[1] + g[3], 768) << "the window's bottom is off the screen";
  const nlohmann::json scene = w.State()["layout"]["scene"];
  EXPECT_LT(scene[3].get<double>(), 720) << scene;
  EXPECT_NEAR(scene[2].get<double>() / scene[3].get<double>(), 1280.0 / 720.0, 0.01) << scene;
}

// The texture panel in a real window: opened from the object popup, a click
// on a thumbnail gives the edited emitter that texture, and Ctrl+Z takes it back.
TEST(PanelRun, RealWindowTexturePanelClickAndUndo) {
  if (!Have("Xvfb") || !Have("openbox") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  RealWindow w;
  ASSERT_TRUE(w.Start()) << "the editor did not start stepping";
  ASSERT_EQ(w.State()["emitters"]["slots"][0]["textureIndex"], 0);
  ASSERT_TRUE(w.Choose(5, 40101)) << "no object popup";
  // The texture panel's place in the dump's panels (the emitter panel is open from the start).
  ASSERT_TRUE(w.Wait([](const nlohmann::json& s) { return PanelShown(s, 111); })) << w.State()["panels"];
  nlohmann::json d = w.State();
  const int i = PanelIndex(d, 111);
  ASSERT_GE(d["panels"][i]["items"]["1001"].size(), 2u);
  EXPECT_EQ(d["panels"][i]["selections"]["1001"], 0);

  // The grid's second thumbnail: cells of 92 pixels across from the grid's top left (6, 16).
  const nlohmann::json layout = d["layout"]["panels"][i];
  const double x = layout["client"][0].get<double>() + 6 * layout["unit"][0].get<double>() + 92 + 46;
  const double y = layout["client"][1].get<double>() + 16 * layout["unit"][1].get<double>() + 36;
  auto chosen = [i](const nlohmann::json& s) {
    return s["emitters"]["slots"][0]["textureIndex"] == 1 && s["panels"][i]["selections"]["1001"] == 1;
  };
  w.Click(x, y);
  if (!w.Wait(chosen, 6.0)) w.Click(x, y);  // a click lost on a busy machine
  ASSERT_TRUE(w.Wait(chosen)) << w.State()["panels"][i];
  // The emitter panel's textureIndex field shows the new index.
  EXPECT_TRUE(w.Wait([](const nlohmann::json& s) { return s["panels"][0]["texts"]["1022"] == "1.000000"; }))
      << w.State()["panels"][0]["texts"];

  auto undone = [i](const nlohmann::json& s) {
    return s["emitters"]["slots"][0]["textureIndex"] == 0 && s["panels"][i]["selections"]["1001"] == 0;
  };
  w.Chord("z");
  if (!w.Wait(undone, 6.0)) w.Chord("z");
  EXPECT_TRUE(w.Wait(undone)) << w.State()["emitters"]["slots"][0];
}
