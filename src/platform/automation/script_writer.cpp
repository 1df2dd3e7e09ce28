/*
 * Writes events back as the text lines the script parser reads. ScriptLine formats one event as
 * "@frame verb arguments", using the helpers here to name keys, buttons, answers, panels and
 * languages. ScriptText writes the header lines that are set and then each event's line in order.
 * Paths are quoted in the two forms the verbs read: Quoted for file and open, DropPath for drop.
 * Only clipboard text is escaped, so any other event whose text or path holds a line break is
 * replaced by a comment line.
 */
#include "platform/automation/script_writer.h"

#include <cstdio>

#include "platform/automation/json_writer.h"
#include "platform/input/keycodes.h"

namespace plat {
namespace {

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// A path as "file" and "open" read it: one pair of quotes taken off.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A path of a drop: bare unless it holds a blank or starts with a quote;
// inside quotes a quote is doubled.
std::string DropPath(const std::string& path) {
  // Example: `a b"c` holds a blank, so it is quoted and its quote doubled, giving `"a b""c"`,
  // while `data.txt` stays bare.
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
  // Codes without a name are written as two hex digits of their low byte: 200 gives 0xC8, which
  // with the terminator fits the 8-byte buffer.
  std::snprintf(buf, sizeof buf, "0x%02X", code & 0xFF);
  return buf;
}

std::string ButtonName(int button) {
  switch (button) {
    case 0: return "left";
    case 1: return "right";
    case 2: return "middle";
    // Only buttons 0 to 2 have names; any other is written as its number, so 4 becomes "4".
    default: return std::to_string(button);
  }
}

std::string AnswerName(int answer) {
  switch (static_cast<Answer>(answer)) {
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
    case Answer::Cancel: return "cancel";
    // Every value other than yes, no or cancel, OK included, is written as ok.
    default: return "ok";
  }
}

std::string DialogName(const ScriptEvent& ev) {
  std::string name = std::to_string(ev.a);
  // Copy 0 takes no suffix: panel 12 copy 0 is "12" and copy 2 is "12.2".
  if (ev.copy > 0) {
    name += '.';
    name += std::to_string(ev.copy);
  }
  return name;
}

// Every language but English is written as ja; ScriptText writes no lang line at all for Default.
std::string LanguageName(Language language) { return language == Language::English ? "en" : "ja"; }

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
    case ScriptVerb::Select: return at + "select " + DialogName(ev) + " " + std::to_string(ev.b) + " " + ev.text;
    // A panel of 0 is the main window's close and is written as a bare "close".
    case ScriptVerb::Close: return at + "close" + (ev.a != 0 ? " " + DialogName(ev) : "");
    case ScriptVerb::Drop: {
      std::string line = at + "drop";
      for (const std::string& p : ev.paths) line += " " + DropPath(p);
      return line;
    }
    // A chosen file is always quoted, so a file named cancel stays apart from the bare cancel
    // word.
    case ScriptVerb::File: return at + "file " + (ev.a == FILE_ANSWER_CANCEL ? "cancel" : Quoted(ev.text));
    case ScriptVerb::FocusLost: return at + "focus lost";
    case ScriptVerb::FocusGained: return at + "focus gained";
    case ScriptVerb::Answer: return at + "answer " + AnswerName(ev.a);
    case ScriptVerb::Field:
      // A panel of 0 means no field is being edited and is written as `field none`.
      return at + "field " + (ev.a != 0 ? DialogName(ev) + " " + std::to_string(ev.b) : std::string("none"));
    case ScriptVerb::Clipboard: {
      JsonWriter json;
      // JSON string escaping turns line breaks and quotes into escapes, which is why ScriptText
      // lets clipboard text with line breaks through.
      json.Value(std::string_view(ev.text));
      return at + "clipboard " + json.str();
    }
    case ScriptVerb::Screenshot: return at + "screenshot " + ev.text;
    case ScriptVerb::Dump: return at + "dump " + ev.text;
  }
  // Reached only for a verb outside the enumeration, and then the line holds just its frame stamp.
  return at;
}

std::string ScriptText(const ScriptHeader& header, const std::vector<ScriptEvent>& events) {
  std::string text;
  // Each header line is written only when it is set; frames below 0 write nothing, while 0 writes
  // "frames 0".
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
    // A drop is left out when any one of its paths holds a line break.
    for (const std::string& p : ev.paths) lineBreak = lineBreak || HasLineBreak(p);
    // The clipboard's text is escaped; elsewhere a line break cannot be written.
    if (lineBreak && ev.verb != ScriptVerb::Clipboard) {
      // The comment keeps the event's frame, so a reader can see where in the run an event is
      // missing.
      text += "# @" + std::to_string(ev.frame) + ": an event is left out: its text or path holds a line break\n";
      continue;
    }
    text += ScriptLine(ev) + "\n";
  }
  return text;
}

}  // namespace plat
