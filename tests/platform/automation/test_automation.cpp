/*
 * Checks the automation layer's text front ends. ParseCommandLine turns argv into Options or a
 * one-line error. ParseScript and LoadScript turn script text into ScriptEvents sorted by frame,
 * or report a "script line N:" error with no events. The key-code tables map names, numbers and
 * SDL scancodes to set-1 codes. Helpers flatten each event into one string so a mismatch prints
 * every field, and the LoadScript tests write real files under the test temp directory and remove
 * them afterwards.
 */
#include "platform/automation/automation.h"
#include "platform/input/keycodes.h"
#include "platform/os/system.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using plat::Answer;
using plat::ScriptEvent;
using plat::ScriptVerb;

// Prepends a program name because ParseCommandLine takes argc and argv as main does; the switches
// start at index 1, so the name never becomes the emitter file.
plat::OptionsResult Parse(std::initializer_list<const char*> args) {
  std::vector<const char*> argv{"glimmerloom"};
  argv.insert(argv.end(), args.begin(), args.end());
  return plat::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// ---------------------------------------------------------------------------
// Command line

TEST(AutomationCommandLine, FullLineFillsEveryOption) {
  // Mixes the "--name value" and "--name=value" forms. The seed is the largest 32-bit unsigned
  // value, a word with blanks arrives as one argv entry and stays whole, and "No" shows answer
  // words match in any case.
  const auto r = Parse({"--headless", "--frames", "120", "--fixed-step", "--seed=4294967295",
                        "--script", "run/in put.txt", "--record=rec.txt", "--screenshot=shot.png", "--dump-state",
                        "state.json", "--answer", "No", "fx/My Emitter.txt"});
  ASSERT_TRUE(r.ok) << r.error;
  const plat::Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_TRUE(o.fixedStep);
  EXPECT_TRUE(o.hasSeed);
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.scriptPath, "run/in put.txt");
  EXPECT_EQ(o.recordPath, "rec.txt");
  EXPECT_EQ(o.screenshotPath, "shot.png");
  EXPECT_EQ(o.dumpPath, "state.json");
  EXPECT_EQ(o.answer, Answer::No);
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.emitterFile, "fx/My Emitter.txt");
}

TEST(AutomationCommandLine, DefaultsDoubleDashAndHelp) {
  const auto none = Parse({});
  ASSERT_TRUE(none.ok);
  EXPECT_FALSE(none.options.headless);
  // -1 marks frames as not given, since a given count must be 1 or more (see the error cases).
  EXPECT_EQ(none.options.frames, -1);
  EXPECT_FALSE(none.options.hasSeed);
  EXPECT_EQ(none.options.answer, Answer::Default);
  EXPECT_TRUE(none.options.emitterFile.empty());

  // After "--" even switch-like words are the emitter file; "--seed 0" is a real seed.
  const auto dashed = Parse({"--seed", "0", "--answer=ok", "--", "--headless"});
  ASSERT_TRUE(dashed.ok) << dashed.error;
  EXPECT_FALSE(dashed.options.headless);
  EXPECT_EQ(dashed.options.emitterFile, "--headless");
  EXPECT_TRUE(dashed.options.hasSeed);
  EXPECT_EQ(dashed.options.seed, 0u);
  EXPECT_EQ(dashed.options.answer, Answer::Ok);

  // Words after the first positional one join it with single blanks, as the
  // command-line text the loader gets (a quoted path with more words loads nothing).
  for (const auto& joined : {Parse({"\"a.bin\"", "more"}), Parse({"\"a.bin\"", "--", "more"}),
                             Parse({"\"a.bin\"", "--frames", "3", "more"})}) {
    ASSERT_TRUE(joined.ok) << joined.error;
    // Only positional words join: "--" is dropped, "--frames 3" is still read as a switch, and the
    // quotes stay in the joined text.
    EXPECT_EQ(joined.options.emitterFile, "\"a.bin\" more");
  }

  // Help is honoured even when the rest of the line is wrong.
  for (const char* help : {"--help", "-h"}) {
    // Both "--bogus" and a non-number for --frames would fail on their own; help anywhere on the
    // line still wins.
    const auto r = Parse({"--bogus", help, "--frames", "x"});
    EXPECT_TRUE(r.ok) << help;
    EXPECT_TRUE(r.options.help) << help;
  }
}

TEST(AutomationCommandLine, ErrorsNameTheSwitchAndTheProblem) {
  struct Case {
    std::vector<const char*> args;
    std::vector<const char*> mustContain;
  };
  // Each case lists fragments the message must hold. A switch-like word is not taken as a value,
  // and "--x=" with nothing counts as missing. 4294967296 is one past the largest seed, -1 is
  // refused rather than wrapped, and a 20-digit frame count is reported as too large instead of
  // overflowing.
  const Case cases[] = {
      {{"--bogus"}, {"unknown switch", "--bogus"}},
      {{"-x"}, {"unknown switch", "-x"}},
      {{"--frames"}, {"--frames needs a value"}},
      {{"--script", "--headless"}, {"--script needs a value"}},
      {{"--dump-state="}, {"--dump-state needs a value"}},
      {{"--frames", "abc"}, {"--frames", "\"abc\"", "not a whole number"}},
      {{"--frames", "12x"}, {"--frames", "not a whole number"}},
      {{"--frames", "0"}, {"--frames", "1 or more"}},
      {{"--frames", "-3"}, {"--frames", "1 or more"}},
      {{"--frames=99999999999999999999"}, {"--frames", "too large"}},
      {{"--seed", "4294967296"}, {"--seed", "out of range"}},
      {{"--seed", "-1"}, {"--seed", "out of range"}},
      {{"--answer", "maybe"}, {"--answer", "\"maybe\"", "yes, no, ok"}},
      {{"--headless=1"}, {"--headless does not take a value"}},
      {{"--lang", "fr"}, {"--lang", "\"fr\"", "ja, en"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"glimmerloom"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = plat::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // Labels each failure with its first argument so the case can be found in the output.
    const std::string where = "args starting " + std::string(c.args[0]);
    EXPECT_FALSE(r.ok) << where;
    // An error must fit on one line.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << where;
    for (const char* part : c.mustContain) {
      EXPECT_NE(r.error.find(part), std::string::npos) << where << ": \"" << r.error << "\" lacks " << part;
    }
  }
}

TEST(AutomationCommandLine, UsageListsEverySwitch) {
  // The usage text must mention every switch, both help spellings and the positional emitter
  // argument.
  const std::string usage = plat::UsageText();
  for (const char* s : {"--headless", "--frames", "--fixed-step", "--seed", "--script", "--record", "--screenshot",
                        "--dump-state", "--answer", "--help", "-h", "emitter"}) {
    EXPECT_NE(usage.find(s), std::string::npos) << s;
  }
}

// ---------------------------------------------------------------------------
// Scripts

std::string Join(const std::vector<std::string>& parts) {
  // Puts '|' between parts and none before the first, so {"a","b"} gives "a|b".
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "|") + p;
  return out;
}

// One string per event holding line, frame, verb number, both ints, copy, text and any paths.
// Vector comparison then prints whole events on a mismatch and also checks their order.
std::string Describe(const ScriptEvent& e) {
  return "line " + std::to_string(e.line) + " @" + std::to_string(e.frame) + " verb " +
         std::to_string(static_cast<int>(e.verb)) + " a=" + std::to_string(e.a) + " b=" + std::to_string(e.b) +
         " copy=" + std::to_string(e.copy) + " text=[" + e.text + "]" +
         (e.paths.empty() ? "" : " paths=[" + Join(e.paths) + "]");
}

std::vector<std::string> DescribeAll(const std::vector<ScriptEvent>& events) {
  std::vector<std::string> out;
  for (const ScriptEvent& e : events) out.push_back(Describe(e));
  return out;
}

// Builds an expected event whose copy keeps ScriptEvent's default, which Copy overrides. A parsed
// line without a copy suffix must therefore equal that default.
ScriptEvent Ev(int line, long long frame, ScriptVerb verb, int a = 0, int b = 0, std::string text = {},
               std::vector<std::string> paths = {}) {
  ScriptEvent e;
  e.line = line;
  e.frame = frame;
  e.verb = verb;
  e.a = a;
  e.b = b;
  e.text = std::move(text);
  e.paths = std::move(paths);
  return e;
}

ScriptEvent Copy(ScriptEvent e, int copy) {
  e.copy = copy;
  return e;
}

TEST(AutomationScript, EveryVerbSortedByFrameKeepingFileOrder) {
  // The numbers on the right match the line fields of the expected events. The script mixes CRLF
  // and LF, leading blanks and tabs, trailing comments, verbs and key names in any case, and
  // frames out of order.
  const std::string text =
      "# replay of a short session\r\n"                 // 1
      "\r\n"                                            // 2
      "@3 key down W   # hold W\r\n"                    // 3
      "@1 mouse move -5 700\n"                          // 4
      "  @1 mouse down left\n"                          // 5
      "@1 mouse up 7 # release\n"                       // 6
      "@2 wheel -240\n"                                 // 7
      "@2 menu 40001\n"                                 // 8
      "@2 type 100 1001  Hello # world \n"              // 9
      "@2 type 100 1002\n"                              // 10
      "\t# indented comment\n"                          // 11
      "@2 click 100 -1\n"                               // 12
      "@3 KEY UP dik_w\n"                               // 13
      "@3 drop  \"C:\\My Files\\fx #1.txt\" b.png  \n"  // 14
      "@4 screenshot out dir/shot 1.png\n"              // 15
      "@4 dump state.json\n"                            // 16
      "@5 close\n"                                      // 17
      "@1 key down 0x9d\n"                              // 18
      "@2 type 7 8 \n"                                  // 19
      "@2 type 7 9 日本語 テキスト\n"                   // 20
      "@5 file CANCEL\n"                                // 21
      "@5 file  \"my dir/x.bin\" \n"                    // 22
      "@5 file /tmp/a b.bin\n"                          // 23
      "@6 type 102.2 1015 \"\"\n"                       // 24: "" is the empty text
      "@6 type 102 1015 \"\" \n"                        // 25: anything else is typed as is
      "@6 click 104.1 1016\n"                           // 26
      "@6 close 105\n"                                  // 27: a panel's close box
      "@6 close 105.3 # third copy\n"                   // 28
      "@7 select 110.2 1026 3 # fourth row\n"            // 29
      "@7 SELECT 110 1001 0";                           // 30, no final newline
  const auto r = plat::ParseScript(text);
  ASSERT_TRUE(r.ok) << r.error;

  const std::vector<ScriptEvent> expected = {
      Ev(4, 1, ScriptVerb::MouseMove, -5, 700),
      Ev(5, 1, ScriptVerb::MouseDown, 0),
      Ev(6, 1, ScriptVerb::MouseUp, 7),
      Ev(18, 1, ScriptVerb::KeyDown, DIK_RCONTROL),
      Ev(7, 2, ScriptVerb::Wheel, -240),
      Ev(8, 2, ScriptVerb::Menu, 40001),
      Ev(9, 2, ScriptVerb::Type, 100, 1001, " Hello # world "),
      Ev(10, 2, ScriptVerb::Type, 100, 1002, ""),
      Ev(12, 2, ScriptVerb::Click, 100, -1),
      Ev(19, 2, ScriptVerb::Type, 7, 8, ""),
      Ev(20, 2, ScriptVerb::Type, 7, 9, "日本語 テキスト"),
      Ev(3, 3, ScriptVerb::KeyDown, DIK_W),
      Ev(13, 3, ScriptVerb::KeyUp, DIK_W),
      Ev(14, 3, ScriptVerb::Drop, 0, 0, "C:\\My Files\\fx #1.txt", {"C:\\My Files\\fx #1.txt", "b.png"}),
      Ev(15, 4, ScriptVerb::Screenshot, 0, 0, "out dir/shot 1.png"),
      Ev(16, 4, ScriptVerb::Dump, 0, 0, "state.json"),
      Ev(17, 5, ScriptVerb::Close),
      Ev(21, 5, ScriptVerb::File, plat::FILE_ANSWER_CANCEL),
      Ev(22, 5, ScriptVerb::File, 0, 0, "my dir/x.bin"),
      Ev(23, 5, ScriptVerb::File, 0, 0, "/tmp/a b.bin"),
      Copy(Ev(24, 6, ScriptVerb::Type, 102, 1015, ""), 2),
      Ev(25, 6, ScriptVerb::Type, 102, 1015, "\"\" "),
      Copy(Ev(26, 6, ScriptVerb::Click, 104, 1016), 1),
      Ev(27, 6, ScriptVerb::Close, 105),
      Copy(Ev(28, 6, ScriptVerb::Close, 105), 3),
      Copy(Ev(29, 7, ScriptVerb::Select, 110, 1026, "3"), 2),
      Ev(30, 7, ScriptVerb::Select, 110, 1001, "0"),
  };
  // Comparing the described strings puts any differing field in the failure text.
  EXPECT_EQ(DescribeAll(r.events), DescribeAll(expected));
}

TEST(AutomationScript, EmptyAndCommentOnlyScriptsAreValid) {
  // The last case starts with a UTF-8 byte order mark, which must be skipped rather than read as a
  // word.
  for (const char* text : {"", "\n\n", "# nothing\r\n   \r\n", "\xEF\xBB\xBF# marked\n"}) {
    const auto r = plat::ParseScript(text);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.events.empty());
  }
}

TEST(AutomationScript, MalformedLinesReportLineAndReason) {
  struct Case {
    const char* text;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"@1 close\n@1 key down QQ", 2, "unknown key \"QQ\""},
      {"@1 key down 256", 1, "unknown key \"256\""},
      {"# c\n\n1 close", 3, "expected \"@<frame>\""},
      {"@ 5 close", 1, "expected \"@<frame>\""},
      {"@x close", 1, "expected \"@<frame>\""},
      {"@0 close", 1, "frame must be 1 or more"},
      {"@-2 close", 1, "frame must be 1 or more"},
      {"@99999999999999999999 close", 1, "out of range"},
      {"@1", 1, "missing command"},
      {"@1 # just a comment", 1, "missing command"},
      {"@1 jump", 1, "unknown command \"jump\""},
      {"@1 close\r\n@2 close\r\n@3 mouse move 10\r\n", 3, "\"mouse move\" needs x and y"},
      {"@1 mouse move 10 20 30", 1, "unexpected \"30\""},
      {"@1 mouse move 1.5 2", 1, "\"1.5\" is not a whole number"},
      {"@1 mouse drag 1 2", 1, "expects move, down or up"},
      {"@1 mouse down", 1, "needs a button"},
      {"@1 mouse up 8", 1, "bad mouse button \"8\""},
      {"@1 close 102 now", 1, "unexpected \"now\""},
      {"@1 close now", 1, "dialog id \"now\""},
      {"@1 close 0", 1, "must be 1 or more"},
      {"@1 click 102.0 1", 1, "dialog copy \"0\" must be 1 or more"},
      {"@1 click 102.x 1", 1, "dialog copy \"x\" is not a whole number"},
      {"@1 type 102. 1001 5", 1, "dialog copy \"\" is not a whole number"},
      {"@1 type .2 1001 5", 1, "dialog id \"\" is not a whole number"},
      {"@1 wheel", 1, "\"wheel\" needs a delta"},
      {"@1 wheel 2147483648", 1, "out of range"},
      {"@1 menu -2147483649", 1, "out of range"},
      {"@1 key press W", 1, "expects down or up"},
      {"@1 key down", 1, "needs down or up and a key"},
      {"@1 click 1 2#3", 1, "\"2#3\" is not a whole number"},
      {"@1 click 1", 1, "needs a dialog id and a control id"},
      {"@1 type 5", 1, "needs a dialog id, a control id"},
      {"@1 type x 5 hi", 1, "dialog id \"x\""},
      {"@1 drop   ", 1, "\"drop\" needs a file path"},
      {"@1 drop a.png \"b c.png", 1, "is not closed"},
      {"@1 drop \"\" a.png", 1, "empty path"},
      {"@1 drop \"a b\"c.png", 1, "a blank must follow"},
      {"@1 file", 1, "\"file\" needs a file path or cancel"},
      {"@1 file \"\"", 1, "\"file\" needs a file path or cancel"},
      {"@1 dump", 1, "\"dump\" needs a file path"},
      {"@1 select 110 1001", 1, "needs a dialog id, a control id and a row index"},
      {"@1 select 110 1001 -1", 1, "row index \"-1\" is out of range"},
      {"@1 select 110 1001 1.5", 1, "row index \"1.5\" is not a whole number"},
      {"@1 select 110 1001 2 3", 1, "unexpected \"3\""},
  };
  for (const Case& c : cases) {
    const auto r = plat::ParseScript(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    // A failing script yields no events at all, not even those from lines before the bad one.
    EXPECT_TRUE(r.events.empty()) << c.text;
    const std::string prefix = "script line " + std::to_string(c.line) + ": ";
    // rfind at position 0 tests that the error starts with the "script line N: " prefix.
    EXPECT_EQ(r.error.rfind(prefix, 0), 0u) << c.text << " -> " << r.error;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << " -> " << r.error;
  }
}

TEST(AutomationScript, LoadScriptReadsFilesAndExplainsFailures) {
  const std::string dir = testing::TempDir();
  const std::string good = dir + "glimmerloom_script_ok.txt";
  const std::string bad = dir + "glimmerloom_script_bad.txt";
  // Binary mode keeps the CRLF endings as written, and @2 is written before @1.
  std::ofstream(good, std::ios::binary) << "@2 close\r\n@1 key down ESCAPE\r\n";
  std::ofstream(bad, std::ios::binary) << "@1 close\n@2 menu\n";

  const auto ok = plat::LoadScript(good);
  ASSERT_TRUE(ok.ok) << ok.error;
  ASSERT_EQ(ok.events.size(), 2u);
  // After sorting, the @1 ESCAPE event comes first though the file has it second.
  EXPECT_EQ(ok.events[0].verb, ScriptVerb::KeyDown);
  EXPECT_EQ(ok.events[0].a, DIK_ESCAPE);

  const auto parseError = plat::LoadScript(bad);
  EXPECT_FALSE(parseError.ok);
  // Through LoadScript a parse error names the file as well as the line.
  EXPECT_NE(parseError.error.find(bad), std::string::npos) << parseError.error;
  EXPECT_NE(parseError.error.find("script line 2:"), std::string::npos) << parseError.error;

  const std::string missing = dir + "glimmerloom_no_such_script.txt";
  const auto notFound = plat::LoadScript(missing);
  EXPECT_FALSE(notFound.ok);
  EXPECT_NE(notFound.error.find(missing), std::string::npos) << notFound.error;
  // A missing file's error carries the system's message for ENOENT.
  EXPECT_NE(notFound.error.find(std::strerror(ENOENT)), std::string::npos) << notFound.error;

  // A directory does not load as a script, and its error still names the path.
  const auto directory = plat::LoadScript(dir);
  EXPECT_FALSE(directory.ok);
  EXPECT_NE(directory.error.find(dir), std::string::npos) << directory.error;

  std::remove(good.c_str());
  std::remove(bad.c_str());
}

TEST(AutomationScript, LoadScriptAnchorsRelativePathsAtTheStartDirectory) {
  const std::string dir = testing::TempDir();
  const std::string script = dir + "glimmerloom_script_paths.txt";
  std::ofstream(script, std::ios::binary) << "@1 drop a.png \"sub dir/b.bin\" /abs/c.png\n"
                                             "@1 file x.bin\n@1 file cancel\n@2 screenshot s.png\n@2 dump /d.json\n";
  // Relative paths are joined to the current directory read here, not to the folder holding the
  // script.
  const std::string cwd = plat::GetCurrentDirectory();
  const auto r = plat::LoadScript(script);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.events.size(), 5u);
  // Each drop path is anchored on its own: quoted paths are unquoted first and absolute ones stay
  // as they are.
  EXPECT_EQ(r.events[0].paths, (std::vector<std::string>{cwd + "/a.png", cwd + "/sub dir/b.bin", "/abs/c.png"}));
  EXPECT_EQ(r.events[1].text, cwd + "/x.bin");
  // cancel is the keyword answer with empty text, so it gets no directory prefix.
  EXPECT_EQ(r.events[2].a, plat::FILE_ANSWER_CANCEL);
  EXPECT_EQ(r.events[2].text, "");
  EXPECT_EQ(r.events[3].text, cwd + "/s.png");
  EXPECT_EQ(r.events[4].text, "/d.json");
  std::remove(script.c_str());
}

// ---------------------------------------------------------------------------
// Key codes

TEST(AutomationKeyCodes, NamesAndNumbers) {
  struct Case {
    const char* name;
    int code;
  };
  // Names match in any case, with or without DIK_. A single digit names that digit key ("1" is
  // 0x02, "0" is 0x0B), while longer decimals or a 0x/0X hex form give the code itself within
  // 0..255. Anything else yields -1, for example an empty name, a bare prefix or "0x", a number
  // after DIK_, a leading blank, a negative or an overflowing number.
  const Case cases[] = {
      {"W", 17}, {"w", 17}, {"DIK_W", 17}, {"dik_w", 17}, {"UP", 200}, {"LCONTROL", 29},
      {"RCONTROL", 157}, {"ESCAPE", 1}, {"F1", 0x3B}, {"F10", 0x44}, {"F11", 0x57}, {"F12", 0x58},
      {"SPACE", 0x39}, {"COMMA", 0x33}, {"PERIOD", 0x34}, {"NUMPADENTER", 0x9C}, {"Q", 0x10},
      {"A", 0x1E}, {"Z", 0x2C}, {"M", 0x32}, {"DELETE", 0xD3}, {"NEXT", 0xD1}, {"BACKSPACE", 0x0E},
      // One digit names the digit key; longer numbers are codes.
      {"1", 0x02}, {"9", 0x0A}, {"0", 0x0B}, {"DIK_0", 0x0B}, {"17", 17}, {"0x11", 17}, {"0XC8", 200},
      {"255", 255}, {"00", 0},
      // Unknown or out of range.
      {"", -1}, {"QQ", -1}, {"256", -1}, {"0x100", -1}, {"-1", -1}, {"0x", -1}, {"DIK_", -1},
      {"DIK_17", -1}, {" W", -1}, {"F16", -1}, {"99999999999999999999", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::KeyCodeFromName(c.name), c.code) << '"' << c.name << '"';

  // The reverse lookup returns one name per code, and nullptr for codes with no name or outside
  // the table, including 0 and 0x54.
  EXPECT_STREQ(plat::KeyCodeName(DIK_W), "W");
  EXPECT_STREQ(plat::KeyCodeName(29), "LCONTROL");
  EXPECT_STREQ(plat::KeyCodeName(157), "RCONTROL");
  EXPECT_STREQ(plat::KeyCodeName(DIK_BACKSPACE), "BACK");  // the canonical name, not the alias
  for (int code : {-1, 0, 0x54, 256, 100000}) EXPECT_EQ(plat::KeyCodeName(code), nullptr) << code;

  // Every named code reads back from its name.
  for (int code = 0; code < plat::kKeyCodeCount; ++code) {
    if (const char* name = plat::KeyCodeName(code)) {
      EXPECT_EQ(plat::KeyCodeFromName(name), code) << name;
    }
  }
}

TEST(AutomationKeyCodes, SdlScancodes) {
  struct Case {
    int sdl;
    int code;
  };
  // Unknown, unmapped and out-of-range scancodes give 0, not the -1 that unknown names give.
  const Case cases[] = {
      {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_UP, 200},        {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_RSHIFT, 0x36},
      {SDL_SCANCODE_LALT, 0x38},     {SDL_SCANCODE_RALT, 0xB8},     {SDL_SCANCODE_1, 0x02},
      {SDL_SCANCODE_0, 0x0B},        {SDL_SCANCODE_F1, 0x3B},       {SDL_SCANCODE_F10, 0x44},
      {SDL_SCANCODE_F11, 0x57},      {SDL_SCANCODE_F12, 0x58},      {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_KP_0, 0x52},     {SDL_SCANCODE_KP_7, 0x47},
      {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PAGEUP, 0xC9},  {SDL_SCANCODE_PAGEDOWN, 0xD1},
      {SDL_SCANCODE_DELETE, 0xD3},   {SDL_SCANCODE_COMMA, 0x33},    {SDL_SCANCODE_BACKSPACE, 0x0E},
      {SDL_SCANCODE_UNKNOWN, 0},     {SDL_SCANCODE_F24, 0},         {-1, 0},
      {SDL_NUM_SCANCODES, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::KeyCodeFromSdlScancode(c.sdl), c.code) << "SDL scancode " << c.sdl;

  // Set 1 lays letters out by keyboard row, so check every one against its name.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // Compares through KeyCodeFromName, so the letter rows need no second table here.
    EXPECT_EQ(plat::KeyCodeFromSdlScancode(SDL_SCANCODE_A + (letter - 'A')),
              plat::KeyCodeFromName(std::string(1, letter)))
        << letter;
  }
}

}  // namespace
