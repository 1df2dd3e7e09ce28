#include "platform/automation/recorder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/automation/json_writer.h"
#include "platform/input/input.h"
#include "platform/input/input_observer.h"
#include "platform/input/keycodes.h"
#include "platform/os/os.h"
#include "platform/os/system.h"
#include "platform/ui/dialog.h"

namespace plat {
namespace {

struct State {
  bool on = false;
  std::string path;
  ScriptHeader header;
  std::vector<ScriptEvent> events;  // in the order noted
  long long done = 0;               // the last step finished
  bool stepping = false;            // a step is running
  bool focus = true;                // the editor has the input, as the replay starts
  bool pointerKnown = false;
  int pointerX = 0, pointerY = 0;
  ScriptEvent field;  // the panel field being edited, as last written (none at first)
} g;

// Answers are taken at once by the box or browser that asks; the rest is
// taken by the program at its next step or message.
bool IsAnswer(ScriptVerb verb) {
  return verb == ScriptVerb::Answer || verb == ScriptVerb::File || verb == ScriptVerb::Clipboard;
}

void Add(ScriptEvent ev, long long frame) {
  ev.frame = frame;
  g.events.push_back(std::move(ev));
}

// The step that first sees input arriving now.
long long NextStep() { return g.done + (g.stepping ? 2 : 1); }

// The focus as the input rule sees it, written when it changed.
void SyncFocus(long long frame) {
  const bool has = HasInput(InputDeviceKind::Keyboard);
  if (has == g.focus) return;
  g.focus = has;
  ScriptEvent ev;
  ev.verb = has ? ScriptVerb::FocusGained : ScriptVerb::FocusLost;
  Add(ev, frame);
}

// The panel field being edited as the step will see it, written when it changed.
void SyncField(long long frame) {
  const ActiveField active = ActiveTextField();
  ScriptEvent ev;
  ev.verb = ScriptVerb::Field;
  if (active.dialog) {
    for (const DialogSnapshot& d : ListDialogs()) {
      if (d.hwnd != active.dialog) continue;
      ev.a = d.dialog;
      ev.copy = d.copy;
      ev.b = active.controlId;
    }
  }
  if (ev.a == g.field.a && ev.copy == g.field.copy && ev.b == g.field.b) return;
  g.field = ev;
  Add(ev, frame);
}

Answer AnswerOf(int id) {
  switch (id) {
    case IDYES: return Answer::Yes;
    case IDNO: return Answer::No;
    case IDCANCEL: return Answer::Cancel;
    default: return Answer::Ok;
  }
}

ScriptEvent EventOf(const InputNote& note) {
  ScriptEvent ev;
  ev.a = note.a;
  ev.b = note.b;
  ev.copy = note.copy;
  ev.text = note.text;
  switch (note.entry) {
    case InputEntry::KeyDown: ev.verb = ScriptVerb::KeyDown; break;
    case InputEntry::KeyUp: ev.verb = ScriptVerb::KeyUp; break;
    case InputEntry::ButtonDown: ev.verb = ScriptVerb::MouseDown; break;
    case InputEntry::ButtonUp: ev.verb = ScriptVerb::MouseUp; break;
    case InputEntry::Wheel: ev.verb = ScriptVerb::Wheel; break;
    case InputEntry::Menu: ev.verb = ScriptVerb::Menu; break;
    case InputEntry::Type: ev.verb = ScriptVerb::Type; break;
    case InputEntry::Click: ev.verb = ScriptVerb::Click; break;
    case InputEntry::Close: ev.verb = ScriptVerb::Close; break;
    case InputEntry::Drop:
      ev.verb = ScriptVerb::Drop;
      ev.paths = note.paths;
      ev.text = ev.paths.empty() ? std::string() : ev.paths.front();
      break;
    case InputEntry::File: ev.verb = ScriptVerb::File; break;
    case InputEntry::FileCancel:
      ev.verb = ScriptVerb::File;
      ev.a = FILE_ANSWER_CANCEL;
      break;
    case InputEntry::Answer:
      ev.verb = ScriptVerb::Answer;
      ev.a = static_cast<int>(AnswerOf(note.a));
      break;
    case InputEntry::Clipboard: ev.verb = ScriptVerb::Clipboard; break;
  }
  return ev;
}

void Observe(const InputNote& note) {
  ScriptEvent ev = EventOf(note);
  if (IsAnswer(ev.verb)) {
    Add(std::move(ev), g.done + 1);
    return;
  }
  const long long frame = NextStep();
  SyncFocus(frame);
  Add(std::move(ev), frame);
}

// --- writing --------------------------------------------------------------

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// A path as "file" and "open" read it: one pair of quotes taken off.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A path of a drop: bare unless it holds a blank or starts with a quote;
// inside quotes a quote is doubled.
std::string DropPath(const std::string& path) {
  if (!path.empty() && path.find_first_of(" \t") == std::string::npos && path.front() != '"') return path;
  std::string out = "\"";
  for (char c : path) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string KeyName(int code) {
  if (const char* name = KeyCodeName(code)) return name;
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", code & 0xFF);
  return buf;
}

std::string ButtonName(int button) {
  switch (button) {
    case 0: return "left";
    case 1: return "right";
    case 2: return "middle";
    default: return std::to_string(button);
  }
}

std::string AnswerName(int answer) {
  switch (static_cast<Answer>(answer)) {
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
    case Answer::Cancel: return "cancel";
    default: return "ok";
  }
}

std::string DialogName(const ScriptEvent& ev) {
  std::string name = std::to_string(ev.a);
  if (ev.copy > 0) {
    name += '.';
    name += std::to_string(ev.copy);
  }
  return name;
}

std::string LanguageName(Language language) { return language == Language::English ? "en" : "ja"; }

bool CanWrite(const std::string& path, std::string& reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    reason = "it is a folder";
    return false;
  }
  // The file is written beside its place and renamed over it: try the same.
  std::string probe = path + ".XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

std::string ScriptLine(const ScriptEvent& ev) {
  std::string at = "@";
  at += std::to_string(ev.frame);
  at += ' ';
  switch (ev.verb) {
    case ScriptVerb::KeyDown: return at + "key down " + KeyName(ev.a);
    case ScriptVerb::KeyUp: return at + "key up " + KeyName(ev.a);
    case ScriptVerb::MouseMove: return at + "mouse move " + std::to_string(ev.a) + " " + std::to_string(ev.b);
    case ScriptVerb::MouseDown: return at + "mouse down " + ButtonName(ev.a);
    case ScriptVerb::MouseUp: return at + "mouse up " + ButtonName(ev.a);
    case ScriptVerb::Wheel: return at + "wheel " + std::to_string(ev.a);
    case ScriptVerb::Menu: return at + "menu " + std::to_string(ev.a);
    case ScriptVerb::Type:
      // Everything after the blank is the text; "" alone is the empty text.
      return at + "type " + DialogName(ev) + " " + std::to_string(ev.b) + " " + (ev.text.empty() ? "\"\"" : ev.text);
    case ScriptVerb::Click: return at + "click " + DialogName(ev) + " " + std::to_string(ev.b);
    case ScriptVerb::Close: return at + "close" + (ev.a != 0 ? " " + DialogName(ev) : "");
    case ScriptVerb::Drop: {
      std::string line = at + "drop";
      for (const std::string& p : ev.paths) line += " " + DropPath(p);
      return line;
    }
    case ScriptVerb::File: return at + "file " + (ev.a == FILE_ANSWER_CANCEL ? "cancel" : Quoted(ev.text));
    case ScriptVerb::FocusLost: return at + "focus lost";
    case ScriptVerb::FocusGained: return at + "focus gained";
    case ScriptVerb::Answer: return at + "answer " + AnswerName(ev.a);
    case ScriptVerb::Field:
      return at + "field " + (ev.a != 0 ? DialogName(ev) + " " + std::to_string(ev.b) : std::string("none"));
    case ScriptVerb::Clipboard: {
      JsonWriter json;
      json.Value(std::string_view(ev.text));
      return at + "clipboard " + json.str();
    }
    case ScriptVerb::Screenshot: return at + "screenshot " + ev.text;
    case ScriptVerb::Dump: return at + "dump " + ev.text;
  }
  return at;
}

std::string RecordingText(const ScriptHeader& header, const std::vector<ScriptEvent>& events) {
  std::string text =
      "# Glimmerloom session recorded with --record; replay: glimmerloom --script FILE --fixed-step [--headless]\n";
  if (header.hasSeed) text += "seed " + std::to_string(header.seed) + "\n";
  if (header.frames >= 0) text += "frames " + std::to_string(header.frames) + "\n";
  if (header.hasOpen) {
    if (HasLineBreak(header.open)) text += "# the file of the command line is left out: its name holds a line break\n";
    else text += "open " + Quoted(header.open) + "\n";
  }
  if (header.language != Language::Default) text += "lang " + LanguageName(header.language) + "\n";
  if (header.rawInput) text += "input raw\n";
  for (const ScriptEvent& ev : events) {
    bool lineBreak = HasLineBreak(ev.text);
    for (const std::string& p : ev.paths) lineBreak = lineBreak || HasLineBreak(p);
    // The clipboard's text is escaped; elsewhere a line break cannot be written.
    if (lineBreak && ev.verb != ScriptVerb::Clipboard) {
      text += "# @" + std::to_string(ev.frame) + ": an event is left out: its text or path holds a line break\n";
      continue;
    }
    text += ScriptLine(ev) + "\n";
  }
  return text;
}

bool StartRecording(const std::string& path, std::string& error) {
  const std::string absolute = AbsolutePath(path);
  std::string reason;
  if (!CanWrite(absolute, reason)) {
    error = "--record: cannot write \"" + path + "\": " + reason;
    return false;
  }
  g = State{};
  g.on = true;
  g.path = absolute;
  g.field.verb = ScriptVerb::Field;
  g.header.rawInput = true;
  SetInputObserver(Observe);
  return true;
}

bool IsRecording() { return g.on; }

void SetRecordingStart(std::uint32_t seed, const std::string& open, Language language) {
  g.header.hasSeed = true;
  g.header.seed = seed;
  g.header.hasOpen = !open.empty();
  g.header.open = open;
  g.header.language = language == Language::English ? Language::English : Language::Japanese;
}

void RecordStepBegins() {
  if (!g.on) return;
  SyncFocus(g.done + 1);
  SyncField(g.done + 1);
  g.stepping = true;
}

void RecordPointer(int x, int y) {
  if (!g.on) return;
  // Where a script's coordinates may lie.
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  if (g.pointerKnown && x == g.pointerX && y == g.pointerY) return;
  g.pointerKnown = true;
  g.pointerX = x;
  g.pointerY = y;
  ScriptEvent ev;
  ev.verb = ScriptVerb::MouseMove;
  ev.a = x;
  ev.b = y;
  Add(ev, g.done + 1);
}

void RecordStepDone(long long step) {
  if (!g.on) return;
  g.done = step;
  g.stepping = false;
}

bool FinishRecording(std::string& error) {
  if (!g.on) return true;
  SetInputObserver(nullptr);
  g.on = false;
  g.header.frames = g.done;
  // Answers first within a step, in the order given; the rest as noted.
  std::stable_sort(g.events.begin(), g.events.end(), [](const ScriptEvent& x, const ScriptEvent& y) {
    if (x.frame != y.frame) return x.frame < y.frame;
    return IsAnswer(x.verb) && !IsAnswer(y.verb);
  });
  std::string reason;
  if (!WriteFileReplacing(g.path, RecordingText(g.header, g.events), reason)) {
    error = "--record: cannot write " + reason;
    return false;
  }
  return true;
}

}  // namespace plat
