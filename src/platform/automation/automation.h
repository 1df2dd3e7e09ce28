// Command-line options and automation scripts. Both drive the editor without
// a person at the keyboard: scripted input at given frames, a fixed time step
// and seed for repeatable runs, and screenshots and state dumps to compare.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/options.h"

namespace plat {

struct OptionsResult {
  bool ok = false;
  std::string error;  // one line naming the switch and the problem
  Options options;
};

// argv[0] is the program and is skipped. Values may follow their switch as the
// next argument or be attached as --switch=value; a lone "--" ends switches.
// When --help/-h is present the result is ok with help set, whatever else is
// wrong with the line, so the usage text can always be shown.
OptionsResult ParseCommandLine(int argc, const char* const* argv);

// The --help text: every switch on its own line, plus the positional emitter file.
std::string UsageText();

enum class ScriptVerb {
  KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, Wheel, Menu, Type, Click,
  Select,  // a row of a drop-down list or a list: a dialog, b control, text the row's index
  Drop, Close, Screenshot, Dump,
  FocusLost, FocusGained,  // the window leaving and regaining the foreground
  File,  // the answer to the next file dialog
  Answer,  // the answer to the next message box that offers a choice
  Clipboard,  // what the system's clipboard holds from now on
  Field  // the panel field being edited from now on (dialog id 0: none)
};

// ScriptEvent::a of a File event that cancels the dialog.
constexpr int FILE_ANSWER_CANCEL = 1;

struct ScriptEvent {
  int line = 0;  // 1-based line in the script, for messages
  long long frame = 0;
  ScriptVerb verb{};
  // a: key code, x, button, wheel delta, menu id, dialog id or an Answer.
  // b: y or control id.
  int a = 0, b = 0;
  // type, click, select, close: which copy of the dialog, "<dialog>.<n>" (0: the newest open one).
  int copy = 0;
  std::string text;  // typed text or a path
  std::vector<std::string> paths;  // the files of one drop
};

// The settings a script may carry in lines of their own before its first
// event, as a recorded session does, so that it replays without them on the
// command line: "seed S", "frames N", "open PATH" (the file of the command
// line), "lang ja|en" and "input raw".
struct ScriptHeader {
  bool hasSeed = false;
  std::uint32_t seed = 0;
  long long frames = -1;  // -1: not given
  bool hasOpen = false;
  std::string open;
  Language language = Language::Default;
  // "input raw": the keys are the raw keyboard's changes as recorded, not
  // offered to the menu bar first (its choices are menu lines of their own),
  // and focus lines alone decide whether the editor has the input.
  bool rawInput = false;
};

struct ScriptResult {
  bool ok = false;
  std::string error;  // "script line N: why"
  ScriptHeader header;
  std::vector<ScriptEvent> events;
};

// One event per line, "@<frame> <verb> ...", after the header's lines if any.
// Events come back stably sorted by frame, so events of one frame keep their
// order in the file.
ScriptResult ParseScript(std::string_view text);

// Takes the header's settings where the command line left them unset: the
// command line wins.
void ApplyScriptHeader(const ScriptHeader& header, Options& options);

// Scripts larger than this are refused before they are read.
constexpr std::size_t SCRIPT_MAX_BYTES = 16u << 20;

// Reads and parses a script file: a regular file of at most 16 MiB. Errors
// are prefixed with the path. Relative paths in the events (drops, file
// answers, screenshots, dumps) become absolute against the current
// directory, the editor's at start, so that a later change of directory does
// not move them.
ScriptResult LoadScript(const std::string& path);

// With a frame limit, a screenshot or dump scheduled after the last frame
// would never be written: the error naming the first such line, else empty.
std::string CheckScriptOutputs(const std::vector<ScriptEvent>& events, long long frames);

}  // namespace plat
