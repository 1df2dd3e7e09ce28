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
  Drop, Close, Screenshot, Dump,
  FocusLost, FocusGained,  // the window leaving and regaining the foreground
  File  // the answer to the next file dialog
};

// ScriptEvent::a of a File event that cancels the dialog.
constexpr int FILE_ANSWER_CANCEL = 1;

struct ScriptEvent {
  int line = 0;  // 1-based line in the script, for messages
  long long frame = 0;
  ScriptVerb verb{};
  // a: key code, x, button, wheel delta, menu id or dialog id.
  // b: y or control id.
  int a = 0, b = 0;
  // type, click, close: which copy of the dialog, "<dialog>.<n>" (0: the newest open one).
  int copy = 0;
  std::string text;  // typed text or a path
  std::vector<std::string> paths;  // the files of one drop
};

struct ScriptResult {
  bool ok = false;
  std::string error;  // "script line N: why"
  std::vector<ScriptEvent> events;
};

// One event per line, "@<frame> <verb> ...". Events come back stably sorted
// by frame, so events of one frame keep their order in the file.
ScriptResult ParseScript(std::string_view text);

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
