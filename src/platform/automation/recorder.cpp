#include "platform/automation/recorder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/automation/script_writer.h"
#include "platform/input/input.h"
#include "platform/input/input_observer.h"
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
    case InputEntry::Select: ev.verb = ScriptVerb::Select; break;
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

bool CanWrite(const std::string& path, std::string& reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    reason = "it is a folder";
    return false;
  }
  // As the recording will be written at the end.
  std::string error;
  if (CheckWriteFile(path, error) == WriteOutcome::Written) return true;
  const std::string prefix = path + ": ";
  reason = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
  return false;
}

}  // namespace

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
  const std::string text =
      "# Glimmerloom session recorded with --record; replay: glimmerloom --script FILE --fixed-step [--headless]\n" +
      ScriptText(g.header, g.events);
  if (!WriteFileReplacing(g.path, text, reason)) {
    error = "--record: cannot write " + reason;
    return false;
  }
  return true;
}

}  // namespace plat
