// The recorder and the script writer it uses: written lines read back
// through the script parser as the events they came from, whatever the texts
// and paths hold; the header's settings round-trip and are strict; and what
// the platform notes is stamped with the step that first sees it.
#include "platform/automation/recorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/automation/script_writer.h"
#include "platform/input/input.h"
#include "platform/input/input_observer.h"
#include "platform/input/keycodes.h"
#include "platform/os/os.h"

namespace {

using plat::ScriptEvent;
using plat::ScriptVerb;

// Builds an expected event with copy 0 unless given. For Drop the text is set to the first path,
// as the parser fills it, so a Drop event needs at least one path.
ScriptEvent Ev(long long frame, ScriptVerb verb, int a = 0, int b = 0, std::string text = {}, int copy = 0,
               std::vector<std::string> paths = {}) {
  ScriptEvent e;
  e.frame = frame;
  e.verb = verb;
  e.a = a;
  e.b = b;
  e.copy = copy;
  e.text = std::move(text);
  e.paths = std::move(paths);
  if (verb == ScriptVerb::Drop) e.text = e.paths.front();
  return e;
}

// Leaves out the line number, which the written text decides. Only frame, verb, ints, copy, text
// and each path are compared.
std::string Describe(const ScriptEvent& e) {
  std::string out = "@" + std::to_string(e.frame) + " verb " + std::to_string(static_cast<int>(e.verb)) +
                    " a=" + std::to_string(e.a) + " b=" + std::to_string(e.b) + " copy=" + std::to_string(e.copy) +
                    " text=[" + e.text + "]";
  for (const std::string& p : e.paths) out += " path=[" + p + "]";
  return out;
}

std::vector<std::string> DescribeAll(const std::vector<ScriptEvent>& events) {
  std::vector<std::string> out;
  for (const ScriptEvent& e : events) out.push_back(Describe(e));
  return out;
}

TEST(AutomationRecorder, LinesReadBackAsTheEventsTheyCameFrom) {
  // One event of every verb, each at an edge: extreme pointer coordinates and a key code with no
  // name. Texts hold blanks, '#', quotes and non-ASCII, and paths hold quotes, a tab and a leading
  // quote. A file named cancel sits next to a real cancel, and clipboard text has line breaks and
  // a control byte. Frames rise through the list, so the parser's sort keeps this order.
  const std::vector<ScriptEvent> events = {
      Ev(1, ScriptVerb::KeyDown, DIK_W),
      Ev(1, ScriptVerb::KeyUp, 0x84),  // a code without a name
      Ev(1, ScriptVerb::MouseMove, -32768, 32767),
      Ev(2, ScriptVerb::MouseDown, 1),
      Ev(2, ScriptVerb::MouseUp, 5),
      Ev(2, ScriptVerb::Wheel, -240),
      Ev(2, ScriptVerb::Menu, 40031),
      Ev(3, ScriptVerb::Type, 102, 1014, "7.5", 1),
      Ev(3, ScriptVerb::Type, 102, 1014, "", 2),                    // the empty text
      Ev(3, ScriptVerb::Type, 104, 1004, " a # not a comment ", 1),  // blanks and '#' kept
      Ev(3, ScriptVerb::Type, 105, 1004, "日本語 \"q\"", 3),
      Ev(4, ScriptVerb::Click, 104, 1013, "", 1),
      Ev(4, ScriptVerb::Select, 110, 1026, "15", 2),
      Ev(4, ScriptVerb::Close, 105, 0, "", 2),
      Ev(4, ScriptVerb::Close),
      Ev(5, ScriptVerb::Drop, 0, 0, "", 0, {"/tmp/plain.png", "/tmp/with blank.png", "/tmp/a \"quoted\" name.bin",
                                            "\"leading quote", "/tmp/tab\there", "/tmp/#hash"}),
      Ev(5, ScriptVerb::File, 0, 0, "/tmp/my dir/x.bin"),
      Ev(5, ScriptVerb::File, 0, 0, "cancel"),  // a file named cancel, not a cancel
      Ev(5, ScriptVerb::File, 0, 0, " \"both\" "),
      Ev(5, ScriptVerb::File, plat::FILE_ANSWER_CANCEL),
      Ev(6, ScriptVerb::FocusLost),
      Ev(6, ScriptVerb::FocusGained),
      Ev(6, ScriptVerb::Field, 102, 1010, "", 1),
      Ev(6, ScriptVerb::Field),  // none
      Ev(6, ScriptVerb::Answer, static_cast<int>(plat::Answer::Yes)),
      Ev(6, ScriptVerb::Answer, static_cast<int>(plat::Answer::Cancel)),
      Ev(7, ScriptVerb::Clipboard, 0, 0, "{\n\t\"format\": \"x\\y\"\r\n}\x01 ü"),
      Ev(7, ScriptVerb::Clipboard, 0, 0, ""),
  };
  // Every header field is set, including an open path with quotes and '#', so each must survive
  // the header lines.
  plat::ScriptHeader header;
  header.hasSeed = true;
  header.seed = 4294967295u;
  header.frames = 321;
  header.hasOpen = true;
  header.open = "fx/\"fire\" #2.glfx";
  header.language = plat::Language::English;
  header.rawInput = true;

  // ScriptText writes the header and then one line per event, and ParseScript must read both back
  // unchanged.
  const std::string text = plat::ScriptText(header, events);
  const plat::ScriptResult r = plat::ParseScript(text);
  ASSERT_TRUE(r.ok) << r.error << "\n" << text;
  EXPECT_EQ(DescribeAll(r.events), DescribeAll(events)) << text;
  EXPECT_TRUE(r.header.hasSeed);
  EXPECT_EQ(r.header.seed, header.seed);
  EXPECT_EQ(r.header.frames, header.frames);
  EXPECT_EQ(r.header.open, header.open);
  EXPECT_EQ(r.header.language, header.language);
  EXPECT_TRUE(r.header.rawInput);

  // A line break cannot stand in a line: that event is left out, said in a comment.
  const std::string broken =
      plat::ScriptText({}, {Ev(2, ScriptVerb::Drop, 0, 0, "", 0, {"/tmp/two\nlines"}), Ev(3, ScriptVerb::Menu, 1)});
  const plat::ScriptResult b = plat::ParseScript(broken);
  ASSERT_TRUE(b.ok) << b.error;
  // Only the menu event comes back, and the left-out drop is marked by a comment naming its frame.
  EXPECT_EQ(DescribeAll(b.events), DescribeAll({Ev(3, ScriptVerb::Menu, 1)}));
  EXPECT_NE(broken.find("# @2: an event is left out"), std::string::npos) << broken;
}

TEST(AutomationRecorder, HeaderLinesAreStrict) {
  struct Case {
    const char* text;
    int line;
    const char* reason;
  };
  // Each header word may appear once and only before the first event. Seed takes 0..4294967295,
  // frames 1 or more, lang ja or en, input only raw, and open a non-empty path. An unknown word
  // such as "sed" is read as a malformed event line.
  const Case cases[] = {
      {"seed 1\nseed 2\n", 2, "\"seed\" is given twice"},
      {"seed -1\n", 1, "out of range 0..4294967295"},
      {"seed 4294967296\n", 1, "out of range"},
      {"seed x\n", 1, "seed \"x\" is not a whole number"},
      {"seed\n", 1, "\"seed\" needs a value"},
      {"frames 0\n", 1, "frames must be 1 or more"},
      {"frames 5 6\n", 1, "unexpected \"6\""},
      {"lang fr\n", 1, "lang \"fr\" is not one of ja, en"},
      {"input cooked\n", 1, "\"input\" expects raw"},
      {"open\n", 1, "\"open\" needs a file path"},
      {"open \"\"\n", 1, "\"open\" needs a file path"},
      {"@1 menu 40001\nframes 5\n", 2, "\"frames\" belongs before the first event"},
      {"sed 5\n", 1, "expected \"@<frame>\""},
      {"@1 answer maybe\n", 1, "\"answer\" expects yes, no, ok or cancel, got \"maybe\""},
      {"@1 answer yes no\n", 1, "unexpected \"no\""},
      {"@1 clipboard text\n", 1, "\"clipboard\" needs its text in double quotes"},
      {"@1 field 102\n", 1, "\"field\" needs a dialog id and a control id, or none"},
      {"@1 field none 3\n", 1, "unexpected \"3\""},
      {"@1 clipboard \"a\" b\n", 1, "\"clipboard\" needs its text in double quotes"},
  };
  for (const Case& c : cases) {
    const auto r = plat::ParseScript(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    const std::string prefix = "script line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(r.error.rfind(prefix, 0), 0u) << c.text << " -> " << r.error;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << " -> " << r.error;
  }
  // Comments and blank lines may stand among the header's lines; a script
  // without a header is as before.
  const auto ok = plat::ParseScript("# recorded\nseed 7 # the run's\n\nFRAMES 9\nopen  a b.glfx \n@1 key down W\n");
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.header.seed, 7u);
  EXPECT_EQ(ok.header.frames, 9);
  EXPECT_EQ(ok.header.open, "a b.glfx");
  // With no input line, rawInput stays false.
  EXPECT_FALSE(ok.header.rawInput);
  EXPECT_EQ(ok.events.size(), 1u);
}

TEST(AutomationRecorder, TheCommandLineWinsOverTheHeader) {
  plat::ScriptHeader header;
  header.hasSeed = true;
  header.seed = 11;
  header.frames = 300;
  header.hasOpen = true;
  header.open = "fx.glfx";
  header.language = plat::Language::English;

  plat::Options unset;
  // Freshly built Options take every header value.
  plat::ApplyScriptHeader(header, unset);
  EXPECT_TRUE(unset.hasSeed);
  EXPECT_EQ(unset.seed, 11u);
  EXPECT_EQ(unset.frames, 300);
  EXPECT_EQ(unset.emitterFile, "fx.glfx");
  EXPECT_EQ(unset.language, plat::Language::English);

  plat::Options given;
  given.hasSeed = true;
  given.seed = 0;
  given.frames = 5;
  given.emitterFile = "other.bin";
  given.language = plat::Language::Japanese;
  // Values given on the command line stay, even a seed of 0, because hasSeed marks the seed as
  // given.
  plat::ApplyScriptHeader(header, given);
  EXPECT_EQ(given.seed, 0u);
  EXPECT_EQ(given.frames, 5);
  EXPECT_EQ(given.emitterFile, "other.bin");
  EXPECT_EQ(given.language, plat::Language::Japanese);
}

std::string ReadText(const std::string& path) {
  // Reads the whole file as one string.
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines after the header.
std::string EventLines(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  // Keeps only lines starting with '@', dropping the header and comments.
  while (std::getline(in, line))
    if (line.rfind("@", 0) == 0) out += line + "\n";
  return out;
}

TEST(AutomationRecorder, StampsEachInputWithTheStepThatFirstSeesIt) {
  const std::string path = testing::TempDir() + "glimmerloom_recorder_stamps.txt";
  std::string error;
  ASSERT_TRUE(plat::StartRecording(path, error)) << error;
  plat::SetInputFocusForTesting(1);
  // The header is built from this seed, open path and language, together with the last step number
  // passed to RecordStepDone.
  plat::SetRecordingStart(42, "", plat::Language::Japanese);

  // Before step 1: a key and a box's answer, which goes first.
  plat::NoteInput(plat::InputEntry::KeyDown, DIK_D);
  // Noted after the key, the answer is still written first in step 1, and so is the file reply
  // noted during that step.
  plat::NoteInput(plat::InputEntry::Answer, plat::IDNO);
  plat::RecordStepBegins();
  // A pointer position taken at a step's start is written after that step's other inputs, and only
  // when it differs from the last one.
  plat::RecordPointer(10, 20);
  // While step 1 runs: a menu chosen with the pointer is first seen by step
  // 2, an answer given now belongs to step 1.
  plat::NoteInput(plat::InputEntry::Menu, 40031);
  plat::NoteInput(plat::InputEntry::File, 0, 0, 0, "/tmp/x.bin");
  plat::RecordStepDone(1);

  // The focus is written when it changes, before the input that follows.
  plat::SetInputFocusForTesting(0);
  // Focus 0 before the key gives "focus lost" at @2, ahead of key up D and after the menu carried
  // over from step 1.
  plat::NoteInput(plat::InputEntry::KeyUp, DIK_D);
  plat::RecordStepBegins();
  plat::RecordPointer(10, 20);  // unchanged: nothing
  plat::RecordStepDone(2);
  plat::SetInputFocusForTesting(1);
  plat::RecordStepBegins();
  // Focus back to 1 gives "focus gained", and x moving from 10 to 11 gives a new mouse move.
  plat::RecordPointer(11, 20);
  plat::RecordStepDone(3);
  plat::SetInputFocusForTesting(-1);

  // After FinishRecording the recorder is off and the file holds the full script.
  ASSERT_TRUE(plat::FinishRecording(error)) << error;
  EXPECT_FALSE(plat::IsRecording());
  const std::string text = ReadText(path);
  EXPECT_EQ(text.rfind("# ", 0), 0u) << "a comment says what the file is";
  EXPECT_EQ(EventLines(text),
            "@1 answer no\n"
            "@1 file \"/tmp/x.bin\"\n"
            "@1 key down D\n"
            "@1 mouse move 10 20\n"
            "@2 menu 40031\n"
            "@2 focus lost\n"
            "@2 key up D\n"
            "@3 focus gained\n"
            "@3 mouse move 11 20\n");
  const plat::ScriptResult r = plat::ParseScript(text);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.header.seed, 42u);
  EXPECT_EQ(r.header.frames, 3);
  // An empty open path given to SetRecordingStart writes no open line.
  EXPECT_FALSE(r.header.hasOpen);
  EXPECT_EQ(r.header.language, plat::Language::Japanese);
  EXPECT_TRUE(r.header.rawInput);
  std::remove(path.c_str());
}

TEST(AutomationRecorder, AnUnwritablePathIsRefusedAtTheStart) {
  std::string error;
  // Neither a path in a missing folder nor a directory can be opened for writing. The error starts
  // with the switch name and is one line.
  for (const std::string& path : {std::string("/nonexistent-folder/rec.txt"), testing::TempDir()}) {
    EXPECT_FALSE(plat::StartRecording(path, error)) << path;
    EXPECT_EQ(error.rfind("--record: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(plat::IsRecording());
  }
}

// The recording is written as every file is: a read-only file is refused at
// the start, and a name as long as the folder takes is written.
TEST(AutomationRecorder, AReadOnlyFileIsRefusedAtTheStartAndALongNameIsWritten) {
  const std::string locked = testing::TempDir() + "glimmerloom_recorder_locked.txt";
  std::ofstream(locked) << "kept";
  ::chmod(locked.c_str(), 0444);
  std::string error;
  EXPECT_FALSE(plat::StartRecording(locked, error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_FALSE(plat::IsRecording());
  std::ifstream in(locked);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
  std::remove(locked.c_str());

  // 250 characters plus ".txt" make a 254-character file name, close to the length a folder entry
  // allows.
  const std::string longName = testing::TempDir() + std::string(250, 'r') + ".txt";
  ASSERT_TRUE(plat::StartRecording(longName, error)) << error;
  plat::SetRecordingStart(1, "", plat::Language::Japanese);
  EXPECT_TRUE(plat::FinishRecording(error)) << error;
  std::ifstream written(longName);
  // The file starts with the recording's identifying comment even though no step was recorded.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}).rfind("# Glimmerloom session", 0), 0u);
  std::remove(longName.c_str());
}

}  // namespace
