/*
 * Turns the command line and input scripts into options and a list of events sorted by frame.
 * ParseCommandLine walks argv, matches each switch in kSwitches and applies its value through
 * ApplyValue or the export helpers. It keeps only the first error and finishes with
 * CheckExportOptions. LoadScript reads a regular file of bounded size and hands the text to
 * ParseScript, which sends header lines to LineParser::Header and event lines to
 * LineParser::Parse, then stable-sorts the events; LoadScript then makes their paths absolute.
 * ApplyScriptHeader fills only the options the command line left unset, and CheckScriptOutputs
 * rejects screenshots or dumps that fall after the last frame.
 */
#include "platform/automation/automation.h"

#include "platform/automation/export_options.h"

#include "platform/input/keycodes.h"
#include "platform/os/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

namespace plat {
namespace {

// Scripted coordinates and wheel deltas fit the 16 bits window messages carry.
constexpr long long COORD_MIN = -32768, COORD_MAX = 32767;
constexpr long long WHEEL_MIN = -32768, WHEEL_MAX = 32767;

// Three outcomes, so callers can word "not a number" and "too large" differently for the same
// text.
enum class NumberStatus { Ok, NotNumber, OutOfRange };

// Whole decimal number with an optional leading minus, nothing else around it.
NumberStatus ParseInteger(std::string_view s, long long& out) {
  // An empty text, or one led by '+', is never a number: "+5" gives NotNumber, while "-5" goes on
  // to from_chars.
  if (s.empty() || s[0] == '+') return NumberStatus::NotNumber;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  // from_chars reports out of range even when trailing junk follows the digits, so the digit check
  // separates the cases: "99999999999999999999" is OutOfRange, "9999999999999999999x" is
  // NotNumber.
  if (ec == std::errc::result_out_of_range) {
    // Only report "out of range" when the whole text is digits; otherwise it
    // is simply not a number.
    const bool digits = std::all_of(s.begin() + (s[0] == '-' ? 1 : 0), s.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    return digits ? NumberStatus::OutOfRange : NumberStatus::NotNumber;
  }
  // from_chars skips no blanks and stops at the first non-digit, so " 12", "12 " and "12abc" are
  // all rejected; a lone "-" fails with invalid_argument.
  if (ec != std::errc() || ptr != end) return NumberStatus::NotNumber;
  return NumberStatus::Ok;
}

// User text inside a message: quoted and cut short so a stray binary file or a
// huge argument cannot flood the terminal.
std::string Quote(std::string_view s) {
  // Texts longer than 60 characters keep their first 60 and gain "...", so a 100-character
  // argument prints as 60 characters plus "..." inside the quotes.
  constexpr std::size_t kMax = 60;
  std::string out = "\"";
  if (s.size() > kMax) {
    out.append(s.substr(0, kMax));
    out += "...";
  } else {
    out.append(s);
  }
  out += '"';
  return out;
}

// Only ASCII A–Z change; every other byte, including those of UTF-8 sequences, is copied as it is.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Case-insensitive, so "YES" and "Yes" both give Answer::Yes; on false, out is left untouched.
bool AnswerFromName(std::string_view name, Answer& out) {
  const std::string v = Lower(name);
  if (v == "yes") out = Answer::Yes;
  else if (v == "no") out = Answer::No;
  else if (v == "ok") out = Answer::Ok;
  else if (v == "cancel") out = Answer::Cancel;
  else return false;
  return true;
}

// Case-insensitive as well; any name other than ja or en leaves out unchanged and returns false.
bool LanguageFromName(std::string_view name, Language& out) {
  const std::string v = Lower(name);
  if (v == "ja") out = Language::Japanese;
  else if (v == "en") out = Language::English;
  else return false;
  return true;
}

// ---------------------------------------------------------------------------
// Command line

enum class Switch {
  // Several names can share one id: "-h" and "--help" both map to Help, and seven export framing
  // switches map to ExportValue.
  Headless, Frames, FixedStep, Seed, Script, Record, Screenshot, DumpState, Answer, Lang, Help,
  Export, ExportScene, ExportLoop, ExportValue  // the export and its framing (export_options.h)
};

// takesValue decides whether ParseCommandLine looks for "=value" or the next argument, or rejects
// any value at all.
struct SwitchInfo {
  std::string_view name;
  Switch id;
  bool takesValue;
};

// Names are unique, so the order of the table does not change which entry FindSwitch returns.
constexpr SwitchInfo kSwitches[] = {
    {"--headless", Switch::Headless, false},
    {"--frames", Switch::Frames, true},
    {"--fixed-step", Switch::FixedStep, false},
    {"--seed", Switch::Seed, true},
    {"--script", Switch::Script, true},
    {"--record", Switch::Record, true},
    {"--screenshot", Switch::Screenshot, true},
    {"--dump-state", Switch::DumpState, true},
    {"--answer", Switch::Answer, true},
    {"--lang", Switch::Lang, true},
    {"--help", Switch::Help, false},
    {"-h", Switch::Help, false},
    {"--export", Switch::Export, true},
    {"--export-scene", Switch::ExportScene, false},
    {"--export-loop", Switch::ExportLoop, false},
    {"--alpha", Switch::ExportValue, true},
    {"--export-size", Switch::ExportValue, true},
    {"--export-frames", Switch::ExportValue, true},
    {"--export-every", Switch::ExportValue, true},
    {"--export-warmup", Switch::ExportValue, true},
    {"--background", Switch::ExportValue, true},
    {"--camera", Switch::ExportValue, true},
};

// An exact, case-sensitive match on the text before any '=', so an abbreviation such as "--fram"
// counts as an unknown switch.
const SwitchInfo* FindSwitch(std::string_view name) {
  for (const SwitchInfo& s : kSwitches) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Applies a switch that takes a value. Returns an error message, empty on success.
std::string ApplyValue(const SwitchInfo& sw, std::string_view value, Options& o) {
  // A copy of the switch name, used to begin every error message below.
  const std::string name(sw.name);
  switch (sw.id) {
    // "abc" is not a whole number, a 20-digit value is too large, and "0" must be 1 or more; only
    // values of 1 or more are stored.
    case Switch::Frames: {
      long long n = 0;
      switch (ParseInteger(value, n)) {
        case NumberStatus::NotNumber: return name + ": " + Quote(value) + " is not a whole number";
        case NumberStatus::OutOfRange: return name + ": " + Quote(value) + " is too large";
        case NumberStatus::Ok: break;
      }
      if (n < 1) return name + ": must be 1 or more, got " + Quote(value);
      o.frames = n;
      return {};
    }
    case Switch::Seed: {
      long long n = 0;
      const NumberStatus st = ParseInteger(value, n);
      if (st == NumberStatus::NotNumber) return name + ": " + Quote(value) + " is not a whole number";
      // The seed must fit an unsigned 32-bit value: "-1" and "4294967296" both report the range
      // 0..4294967295.
      if (st == NumberStatus::OutOfRange || n < 0 || n > 4294967295LL) {
        return name + ": " + Quote(value) + " is out of range 0..4294967295";
      }
      o.hasSeed = true;
      o.seed = static_cast<std::uint32_t>(n);
      return {};
    }
    // The four paths are stored as written; nothing here checks that they exist.
    case Switch::Script: o.scriptPath = value; return {};
    case Switch::Record: o.recordPath = value; return {};
    case Switch::Screenshot: o.screenshotPath = value; return {};
    case Switch::DumpState: o.dumpPath = value; return {};
    case Switch::Answer:
      if (!AnswerFromName(value, o.answer)) return name + ": " + Quote(value) + " is not one of yes, no, ok, cancel";
      return {};
    case Switch::Lang:
      if (!LanguageFromName(value, o.language)) return name + ": " + Quote(value) + " is not one of ja, en";
      return {};
    // The switch's own name is passed along so the export helper can tell apart --alpha,
    // --export-size, --camera and the rest.
    case Switch::ExportValue: return ApplyExportValue(sw.name, value, o.exporting);
    // ParseCommandLine handles Export itself and never sends value-less switches here, and
    // ApplyValue has no other caller, so these cases only end the switch.
    case Switch::Export:  // kind and path are taken by the command-line loop
    case Switch::Headless:
    case Switch::FixedStep:
    case Switch::Help:
    case Switch::ExportScene:
    case Switch::ExportLoop:
      break;
  }
  return {};
}

// ---------------------------------------------------------------------------
// Scripts

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are trimmed; ParseScript removes a trailing '\r' before this runs.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads the next run of non-blank characters starting at pos, skipping blanks
// before it; pos ends just past the token.
std::string_view NextToken(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  // When only blanks remain, start equals the size and the token is empty, and every caller takes
  // that as the end of the line.
  const std::size_t start = pos;
  while (pos < s.size() && !IsBlank(s[pos])) ++pos;
  return s.substr(start, pos - start);
}

// A '#' after a blank starts a comment on lines without free text.
std::string_view CutComment(std::string_view s) {
  // The scan starts at 1, so a '#' at the very start stays text; " 120 # up" becomes " 120 ".
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '#' && IsBlank(s[i - 1])) return s.substr(0, i);
  }
  return s;
}

// Collects tokens until NextToken returns an empty one, so "a  b\t c" gives three tokens.
std::vector<std::string_view> SplitTokens(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  for (;;) {
    std::string_view t = NextToken(s, pos);
    if (t.empty()) break;
    out.push_back(t);
  }
  return out;
}

// One parser serves a whole script; each failing call overwrites error_, so error() is meaningful
// only right after a false return.
class LineParser {
 public:
  // Parses one non-blank, non-comment line. Returns false with error() set.
  bool Parse(std::string_view line, ScriptEvent& ev) {
    std::size_t pos = 0;
    const std::string_view frameTok = NextToken(line, pos);
    // The first token must be '@' followed by at least one more character; "@" alone and "5" both
    // get the "expected @<frame>" message.
    if (frameTok.size() < 2 || frameTok[0] != '@') {
      return Fail("expected \"@<frame>\" at the start of the line, got " + Quote(frameTok));
    }
    long long frame = 0;
    // "@x" is not a number, an overlong number is out of range, and "@0" is caught below as less
    // than 1.
    switch (ParseInteger(frameTok.substr(1), frame)) {
      case NumberStatus::NotNumber:
        return Fail("expected \"@<frame>\" at the start of the line, got " + Quote(frameTok));
      case NumberStatus::OutOfRange: return Fail("frame " + Quote(frameTok.substr(1)) + " is out of range");
      case NumberStatus::Ok: break;
    }
    if (frame < 1) return Fail("frame must be 1 or more, got " + Quote(frameTok.substr(1)));
    ev.frame = frame;

    const std::string_view verbTok = NextToken(line, pos);
    // A verb that starts with '#' means the line has a comment where the command should be, and
    // that is reported as a missing command.
    if (verbTok.empty() || verbTok[0] == '#') return Fail("missing command after " + Quote(frameTok));
    const std::string verb = Lower(verbTok);
    // Everything after the verb, usually beginning with a blank, is left for the verb's own
    // parsing.
    const std::string_view rest = line.substr(pos);

    // Verbs whose last argument is free text take the line as it is.
    if (verb == "screenshot" || verb == "dump") {
      ev.verb = verb == "screenshot" ? ScriptVerb::Screenshot : ScriptVerb::Dump;
      // No comment is cut from these free-text verbs, so "@3 screenshot out #1.png" keeps the path
      // "out #1.png".
      const std::string_view path = TrimBlanks(rest);
      if (path.empty()) return Fail(Quote(verb) + " needs a file path");
      ev.text = path;
      return true;
    }
    if (verb == "file") {
      ev.verb = ScriptVerb::File;
      std::string_view path = TrimBlanks(rest);
      if (path.empty()) return Fail("\"file\" needs a file path or cancel");
      // "cancel" in any case answers the file dialog with cancel; a file really named cancel is
      // written "\"cancel\"", which does not lower to cancel and so is kept as a path.
      if (Lower(path) == "cancel") {
        ev.a = FILE_ANSWER_CANCEL;
        return true;
      }
      // One pair of surrounding quotes is removed, with no escapes inside, so a path may contain
      // blanks.
      if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
      // A path written as "" is empty once its quotes are stripped, and it gets the same error as
      // no path.
      if (path.empty()) return Fail("\"file\" needs a file path or cancel");
      ev.text = path;
      return true;
    }
    if (verb == "drop") {
      // Paths are separated by blanks; a path with blanks goes in double
      // quotes, in which "" stands for one ".
      ev.verb = ScriptVerb::Drop;
      // For example, rest ` a.png "my ""x"" file.png"` gives the two paths a.png and my "x"
      // file.png.
      std::size_t p = 0;
      while (p < rest.size()) {
        while (p < rest.size() && IsBlank(rest[p])) ++p;
        if (p >= rest.size()) break;
        if (rest[p] == '"') {
          std::string path;
          std::size_t close = p + 1;
          // Each pass appends the text up to the next quote; for a doubled quote it adds one '"'
          // and steps close by two to pass both.
          for (;; close += 2) {
            const std::size_t quote = rest.find('"', close);
            if (quote == std::string_view::npos) return Fail("\"drop\": a path opened with \" is not closed");
            path.append(rest.substr(close, quote - close));
            close = quote;
            // A quote that is not followed by another closes the path; close then sits on it.
            if (quote + 1 >= rest.size() || rest[quote + 1] != '"') break;
            path += '"';
          }
          // A lone "" pair finds its closing quote at once and leaves an empty path, which is
          // refused.
          if (path.empty()) return Fail("\"drop\": empty path \"\"");
          ev.paths.push_back(std::move(path));
          p = close + 1;
          // `"a"b` fails here: text glued to a closing quote is not allowed.
          if (p < rest.size() && !IsBlank(rest[p])) return Fail("\"drop\": a blank must follow a quoted path");
        } else {
          const std::size_t start = p;
          while (p < rest.size() && !IsBlank(rest[p])) ++p;
          ev.paths.emplace_back(rest.substr(start, p - start));
        }
      }
      if (ev.paths.empty()) return Fail("\"drop\" needs a file path");
      // ev.text holds the first path; LoadScript sets it again once the paths are made absolute.
      ev.text = ev.paths.front();
      return true;
    }
    if (verb == "type") {
      ev.verb = ScriptVerb::Type;
      std::size_t p = 0;
      const std::string_view dialog = NextToken(rest, p);
      const std::string_view control = NextToken(rest, p);
      if (control.empty()) return Fail("\"type\" needs a dialog id, a control id and the text");
      // Dialog fills ev.a and ev.copy, and Int fills ev.b; the first failure stops the line with
      // its own message.
      if (!Dialog(dialog, ev) || !Int(control, "control id", ev.b)) return false;
      // Exactly one separator; everything after it, spaces included, is the text.
      // "" alone stands for the empty text.
      if (p < rest.size()) ev.text = rest.substr(p + 1);
      // Only the exact text "" stands for the empty string; quotes anywhere else stay in the text.
      if (ev.text == "\"\"") ev.text.clear();
      return true;
    }

    if (verb == "clipboard") {
      // The text as one JSON string, so any text fits on the line.
      ev.verb = ScriptVerb::Clipboard;
      // With exceptions off, bad JSON yields a discarded value rather than a throw, which
      // is_string rejects; "a\nb" gives a text of two lines.
      const nlohmann::json text = nlohmann::json::parse(TrimBlanks(rest), nullptr, false);
      if (!text.is_string()) return Fail("\"clipboard\" needs its text in double quotes, with JSON's escapes");
      ev.text = text.get<std::string>();
      return true;
    }

    // Every remaining verb takes plain blank-separated arguments, after any comment is cut.
    const std::vector<std::string_view> args = SplitTokens(CutComment(rest));
    if (verb == "answer") {
      ev.verb = ScriptVerb::Answer;
      Answer answer = Answer::Default;
      if (args.empty() || !AnswerFromName(args[0], answer))
        return Fail("\"answer\" expects yes, no, ok or cancel" + (args.empty() ? std::string() : ", got " + Quote(args[0])));
      // The Answer enum is stored as an int in ev.a.
      ev.a = static_cast<int>(answer);
      return NoMore(args, 1);
    }
    if (verb == "field") {
      ev.verb = ScriptVerb::Field;
      // With "none", only the verb is set; no dialog or control id is read.
      if (!args.empty() && Lower(args[0]) == "none") return NoMore(args, 1);
      if (args.size() < 2) return Fail("\"field\" needs a dialog id and a control id, or none");
      return Dialog(args[0], ev) && Int(args[1], "control id", ev.b) && NoMore(args, 2);
    }
    if (verb == "key") {
      if (args.size() < 2) return Fail("\"key\" needs down or up and a key");
      const std::string dir = Lower(args[0]);
      if (dir == "down") ev.verb = ScriptVerb::KeyDown;
      else if (dir == "up") ev.verb = ScriptVerb::KeyUp;
      else return Fail("\"key\" expects down or up, got " + Quote(args[0]));
      ev.a = KeyCodeFromName(args[1]);
      // KeyCodeFromName marks an unknown name with a negative value.
      if (ev.a < 0) return Fail("unknown key " + Quote(args[1]));
      return NoMore(args, 2);
    }
    if (verb == "mouse") {
      if (args.empty()) return Fail("\"mouse\" needs move, down or up");
      const std::string what = Lower(args[0]);
      if (what == "move") {
        ev.verb = ScriptVerb::MouseMove;
        if (args.size() < 3) return Fail("\"mouse move\" needs x and y");
        // Coordinates are kept to the 16-bit range, so "mouse move 40000 0" fails with the range
        // -32768..32767.
        return Int(args[1], "x", ev.a, COORD_MIN, COORD_MAX) && Int(args[2], "y", ev.b, COORD_MIN, COORD_MAX) &&
               NoMore(args, 3);
      }
      if (what == "down" || what == "up") {
        ev.verb = what == "down" ? ScriptVerb::MouseDown : ScriptVerb::MouseUp;
        if (args.size() < 2) return Fail("\"mouse " + what + "\" needs a button");
        // Button accepts a name or a number and writes the button index into ev.a.
        return Button(args[1], ev.a) && NoMore(args, 2);
      }
      return Fail("\"mouse\" expects move, down or up, got " + Quote(args[0]));
    }
    if (verb == "wheel") {
      ev.verb = ScriptVerb::Wheel;
      if (args.empty()) return Fail("\"wheel\" needs a delta");
      // A wheel delta is held to the same 16-bit range as the coordinates.
      return Int(args[0], "wheel delta", ev.a, WHEEL_MIN, WHEEL_MAX) && NoMore(args, 1);
    }
    if (verb == "menu") {
      ev.verb = ScriptVerb::Menu;
      if (args.empty()) return Fail("\"menu\" needs a menu id");
      return Int(args[0], "menu id", ev.a) && NoMore(args, 1);
    }
    if (verb == "click") {
      ev.verb = ScriptVerb::Click;
      if (args.size() < 2) return Fail("\"click\" needs a dialog id and a control id");
      return Dialog(args[0], ev) && Int(args[1], "control id", ev.b) && NoMore(args, 2);
    }
    if (verb == "select") {
      ev.verb = ScriptVerb::Select;
      if (args.size() < 3) return Fail("\"select\" needs a dialog id, a control id and a row index");
      int row = 0;
      // The row is stored as decimal text in ev.text, so "007" becomes "7"; a negative row reports
      // the range 0..2147483647.
      if (!Dialog(args[0], ev) || !Int(args[1], "control id", ev.b) || !Int(args[2], "row index", row, 0)) return false;
      ev.text = std::to_string(row);
      return NoMore(args, 3);
    }
    if (verb == "focus") {
      if (args.empty()) return Fail("\"focus\" needs lost or gained");
      const std::string what = Lower(args[0]);
      if (what == "lost") ev.verb = ScriptVerb::FocusLost;
      else if (what == "gained") ev.verb = ScriptVerb::FocusGained;
      else return Fail("\"focus\" expects lost or gained, got " + Quote(args[0]));
      return NoMore(args, 1);
    }
    if (verb == "close") {
      ev.verb = ScriptVerb::Close;
      // With no argument, only the Close verb is set and no dialog id is read.
      if (args.empty()) return true;  // the main window
      return Dialog(args[0], ev) && NoMore(args, 1);
    }
    return Fail("unknown command " + Quote(verbTok));
  }

  // A header line: "seed S", "frames N", "open PATH", "lang ja|en" or "input
  // raw", each at most once. False with error() set.
  bool Header(std::string_view line, ScriptHeader& header) {
    std::size_t pos = 0;
    const std::string keyword = Lower(NextToken(line, pos));
    if (keyword == "open") {
      // The path takes the rest of the line with no comment cut, and one pair of surrounding
      // quotes is removed, as for "file".
      std::string_view path = TrimBlanks(line.substr(pos));
      if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
      if (path.empty()) return Fail("\"open\" needs a file path");
      // The duplicate check comes after the value is checked, so a bad second value reports its
      // own error first.
      if (header.hasOpen) return Twice(keyword);
      header.hasOpen = true;
      header.open = path;
      return true;
    }
    const std::vector<std::string_view> args = SplitTokens(CutComment(line.substr(pos)));
    if (args.empty()) return Fail(Quote(keyword) + " needs a value");
    long long n = 0;
    if (keyword == "seed") {
      const NumberStatus st = ParseInteger(args[0], n);
      if (st == NumberStatus::NotNumber) return Fail("seed " + Quote(args[0]) + " is not a whole number");
      // The same 0..4294967295 range as the --seed switch.
      if (st == NumberStatus::OutOfRange || n < 0 || n > 4294967295LL)
        return Fail("seed " + Quote(args[0]) + " is out of range 0..4294967295");
      if (header.hasSeed) return Twice(keyword);
      header.hasSeed = true;
      header.seed = static_cast<std::uint32_t>(n);
    } else if (keyword == "frames") {
      const NumberStatus st = ParseInteger(args[0], n);
      if (st == NumberStatus::NotNumber) return Fail("frames " + Quote(args[0]) + " is not a whole number");
      if (st == NumberStatus::OutOfRange || n < 1) return Fail("frames must be 1 or more, got " + Quote(args[0]));
      // Frames counts as given once it is above 0, which works because only values of 1 or more
      // are stored.
      if (header.frames > 0) return Twice(keyword);
      header.frames = n;
    } else if (keyword == "lang") {
      Language language = Language::Default;
      if (!LanguageFromName(args[0], language)) return Fail("lang " + Quote(args[0]) + " is not one of ja, en");
      // Language::Default doubles as "not yet given".
      if (header.language != Language::Default) return Twice(keyword);
      header.language = language;
    } else if (keyword == "input") {
      if (Lower(args[0]) != "raw") return Fail("\"input\" expects raw, got " + Quote(args[0]));
      if (header.rawInput) return Twice(keyword);
      header.rawInput = true;
    } else {
      return Fail("unknown header line " + Quote(keyword));
    }
    // Each header keyword takes exactly one value; "seed 1 2" fails on "2".
    return NoMore(args, 1);
  }

  // Case-insensitive; ParseScript uses this to route a line that does not start with '@' to
  // Header.
  static bool IsHeaderKeyword(std::string_view word) {
    const std::string w = Lower(word);
    return w == "seed" || w == "frames" || w == "open" || w == "lang" || w == "input";
  }

  const std::string& error() const { return error_; }

 private:
  bool Twice(const std::string& keyword) { return Fail(Quote(keyword) + " is given twice"); }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // The bounds default to the int range, so the value always fits an int before the cast; the
  // message shows the range only when custom bounds are given.
  bool Int(std::string_view tok, const char* what, int& out, long long low = INT_MIN, long long high = INT_MAX) {
    long long v = 0;
    const NumberStatus st = ParseInteger(tok, v);
    if (st == NumberStatus::NotNumber) {
      return Fail(std::string(what) + " " + Quote(tok) + " is not a whole number");
    }
    if (st == NumberStatus::OutOfRange || v < low || v > high) {
      if (low == INT_MIN && high == INT_MAX) return Fail(std::string(what) + " " + Quote(tok) + " is out of range");
      return Fail(std::string(what) + " " + Quote(tok) + " is out of range " + std::to_string(low) + ".." +
                  std::to_string(high));
    }
    out = static_cast<int>(v);
    return true;
  }

  // "<dialog id>" or "<dialog id>.<copy>" with copies counted from 1.
  bool Dialog(std::string_view tok, ScriptEvent& ev) {
    // "12.3" gives dialog 12, copy 3; "12" gives copy 0, meaning none was given; "12." fails
    // because the copy text is empty.
    const std::size_t dot = tok.find('.');
    if (!Int(tok.substr(0, dot), "dialog id", ev.a)) return false;
    if (ev.a <= 0) return Fail("dialog id " + Quote(tok.substr(0, dot)) + " must be 1 or more");
    ev.copy = 0;
    if (dot == std::string_view::npos) return true;
    if (!Int(tok.substr(dot + 1), "dialog copy", ev.copy)) return false;
    if (ev.copy < 1) return Fail("dialog copy " + Quote(tok.substr(dot + 1)) + " must be 1 or more");
    return true;
  }

  // Buttons 0..7; 0 is left, 1 right, 2 middle.
  bool Button(std::string_view tok, int& out) {
    // The names are case-insensitive; a number such as "4" must lie in 0..7.
    const std::string name = Lower(tok);
    if (name == "left") out = 0;
    else if (name == "right") out = 1;
    else if (name == "middle") out = 2;
    else {
      long long v = 0;
      if (ParseInteger(tok, v) != NumberStatus::Ok || v < 0 || v > 7) {
        return Fail("bad mouse button " + Quote(tok) + " (0..7, left, right or middle)");
      }
      out = static_cast<int>(v);
    }
    return true;
  }

  // Names only the first extra token, so "@1 menu 5 6 7" reports "6".
  bool NoMore(const std::vector<std::string_view>& args, std::size_t used) {
    if (args.size() > used) return Fail("unexpected " + Quote(args[used]) + " at the end of the line");
    return true;
  }

  std::string error_;
};

}  // namespace

// Parsing goes on after an error, so later switches still set their options, but only the first
// message is returned.
OptionsResult ParseCommandLine(int argc, const char* const* argv) {
  OptionsResult result;
  Options& o = result.options;
  std::string firstError;
  auto fail = [&](std::string message) {
    if (firstError.empty()) firstError = std::move(message);
  };

  bool switchesEnded = false;
  bool havePositional = false;
  std::string framing;  // the first switch that only means something with --export
  // A null argv reads nothing, and null entries in it are skipped.
  for (int i = 1; argv != nullptr && i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view arg(argv[i]);

    // After "--", every argument, even "--frames", is taken as part of the file name.
    if (!switchesEnded && arg == "--") {
      switchesEnded = true;
      continue;
    }
    // A lone "-" is one character long, so it is taken as a file name and not a switch.
    if (!switchesEnded && arg.size() > 1 && arg[0] == '-') {
      const std::size_t eq = arg.find('=');
      const std::string_view name = arg.substr(0, eq);
      const SwitchInfo* sw = FindSwitch(name);
      if (sw == nullptr) {
        fail("unknown switch " + Quote(name) + " (see --help)");
        continue;
      }
      if (!sw->takesValue) {
        // A value-less switch given "=", as in "--headless=1", is an error and its flag is not
        // set.
        if (eq != std::string_view::npos) {
          fail(std::string(sw->name) + " does not take a value");
        } else if (sw->id == Switch::Help) {
          o.help = true;
        } else if (sw->id == Switch::Headless) {
          o.headless = true;
        } else if (sw->id == Switch::FixedStep) {
          o.fixedStep = true;
        } else if (sw->id == Switch::ExportScene) {
          o.exporting.scene = true;
          // framing keeps the first export-only switch seen, and CheckExportOptions receives it at
          // the end.
          if (framing.empty()) framing = sw->name;
        } else if (sw->id == Switch::ExportLoop) {
          o.exporting.loop = true;
          if (framing.empty()) framing = sw->name;
        }
        continue;
      }
      std::string_view value;
      bool haveValue = false;
      if (eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
        // "--seed=" has an empty value and falls through to "needs a value".
        haveValue = !value.empty();
      } else if (i + 1 < argc && argv[i + 1] != nullptr &&
                 std::string_view(argv[i + 1]).substr(0, 2) != "--") {
        // A following long switch is taken as a forgotten value, not as the value.
        value = argv[++i];
        // Only a next argument starting with "--" is refused, so "--camera -1,2,3,0,0,0" still
        // reads its negative value; an empty next argument is consumed and then reported as
        // missing.
        haveValue = !value.empty();
      }
      if (!haveValue) {
        fail(std::string(sw->name) + " needs a value");
        continue;
      }
      if (sw->id == Switch::ExportValue && framing.empty()) framing = sw->name;
      if (sw->id == Switch::Export) {
        // Two values: the kind, then where the export goes.
        if (std::string err = ApplyExportKind(value, o.exporting); !err.empty()) {
          fail(std::move(err));
          continue;
        }
        // The path must be present, non-empty and must not start with "--"; "--export=gif out.gif"
        // works as well, since the kind comes from after '='.
        if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0' ||
            std::string_view(argv[i + 1]).substr(0, 2) == "--") {
          fail("--export " + std::string(value) + " needs a path after it");
          continue;
        }
        o.exporting.path = argv[++i];
        continue;
      }
      if (std::string err = ApplyValue(*sw, value, o); !err.empty()) fail(std::move(err));
      continue;
    }

    if (havePositional) {
      // Further words join the first with single blanks: the command-line
      // text the emitter file loader is handed, as the desktop passes it.
      o.emitterFile += " ";
      // For example, the arguments my and effect.bin give the emitter file "my effect.bin".
      o.emitterFile += arg;
    } else if (arg.empty()) {
      // Only an empty first file argument is refused; a later empty one just adds a blank.
      fail("the emitter file name is empty");
    } else {
      o.emitterFile = arg;
      havePositional = true;
    }
  }

  // Export consistency is checked only when every switch parsed without error.
  if (firstError.empty()) fail(CheckExportOptions(o, framing));
  // --help makes the result ok even after errors, and in that case no error text is set.
  if (o.help || firstError.empty()) {
    result.ok = true;
  } else {
    result.error = std::move(firstError);
  }
  return result;
}

std::string UsageText() {
  // The help text printed for --help; its switch names match those in kSwitches.
  return "Usage: glimmerloom [options] [file]\n"
         "\n"
         "  file                    emitter file (.bin) or effect file (.glfx) to open at start-up\n"
         "  --headless              run without showing a window\n"
         "  --frames N              quit after N frames (N >= 1)\n"
         "  --fixed-step            advance time by a fixed step each frame instead of the clock\n"
         "  --seed S                seed for random numbers (0..4294967295)\n"
         "  --script FILE           play the input events listed in FILE (its header lines, if any,\n"
         "                          give seed, frames, open, lang where the command line does not)\n"
         "  --record FILE           write the session's input to FILE as a script that replays it:\n"
         "                          glimmerloom --script FILE --fixed-step [--headless]\n"
         "  --screenshot FILE.png   save a screenshot to FILE.png after the last frame\n"
         "  --dump-state FILE.json  write the editor state to FILE.json after the last frame\n"
         "  --answer A              answer every message box with A: yes, no, ok or cancel\n"
         "  --lang ja|en            the interface's language (default: GLIMMERLOOM_LANG, else the\n"
         "                          tool settings, else ja)\n"
         "  -h, --help              show this help and exit\n"
         "\n"
         "Export (draws the effect offscreen, then quits; a fixed step, so with --seed it repeats):\n"
         "  --export frames DIR     numbered PNGs DIR/frame_0000.png ...\n"
         "  --export sheet FILE.png one sprite sheet, and FILE.json with each frame's rectangle\n"
         "  --export gif FILE.gif   a looping animated GIF\n"
         "  --export-size WxH       size of each frame (default 256x256, at most 4096x4096)\n"
         "  --export-frames N       how many frames (default 32)\n"
         "  --export-every K        steps of 16 ms between frames (default 1)\n"
         "  --export-warmup W       steps run before the first frame (default 60)\n"
         "  --export-scene          the whole scene without the overlay, not the particles alone\n"
         "  --background B          transparent (default), black, white or #RRGGBB\n"
         "  --alpha A               a transparent picture's alpha: straight (default), or\n"
         "                          premultiplied for games that blend with (ONE, ONE_MINUS_SRC_ALPHA)\n"
         "  --export-loop           warm-up and frame count chosen so the last frame leads into the first\n"
         "  --camera EX,EY,EZ,AX,AY,AZ[,FOV]  eye, point looked at and field of view\n"
         "\n"
         "Values may also be written --switch=value. A lone \"--\" ends the switches.\n";
}

ScriptResult ParseScript(std::string_view text) {
  ScriptResult result;
  // Editors on some systems put a byte-order mark at the start.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  LineParser parser;
  int lineNo = 0;
  std::size_t start = 0;
  // "<=" lets a last line without a newline be read; a text that ends in '\n' gives one more empty
  // line, which is skipped below.
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Lines ending in CRLF lose the '\r', so they parse like LF lines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;

    // A line without '@' whose first word is not a header keyword falls through to Parse, which
    // reports the missing "@<frame>".
    if (trimmed[0] != '@') {
      std::size_t pos = 0;
      const std::string_view word = NextToken(trimmed, pos);
      if (LineParser::IsHeaderKeyword(word)) {
        // Once any event has been read, a header line is an error worded around its keyword, and
        // Header is not called.
        if (!result.events.empty() || !parser.Header(trimmed, result.header)) {
          result.error = "script line " + std::to_string(lineNo) + ": " +
                         (result.events.empty() ? parser.error()
                                                : Quote(Lower(word)) + " belongs before the first event");
          // Events are cleared on every error, so a failed result never carries a partial list.
          result.events.clear();
          return result;
        }
        continue;
      }
    }

    ScriptEvent ev;
    // The source line number is kept for later messages such as those from CheckScriptOutputs.
    ev.line = lineNo;
    if (!parser.Parse(line, ev)) {
      result.error = "script line " + std::to_string(lineNo) + ": " + parser.error();
      result.events.clear();
      return result;
    }
    result.events.push_back(std::move(ev));
  }

  // stable_sort keeps events that share a frame in file order; an "@2" line written after an "@5"
  // line still runs first.
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const ScriptEvent& x, const ScriptEvent& y) { return x.frame < y.frame; });
  result.ok = true;
  return result;
}

void ApplyScriptHeader(const ScriptHeader& header, Options& options) {
  // Each header value is used only where the command line gave none, so --seed overrides a "seed"
  // header line.
  if (header.hasSeed && !options.hasSeed) {
    options.hasSeed = true;
    options.seed = header.seed;
  }
  // A value of 0 or below in options.frames means no limit was given.
  if (header.frames > 0 && options.frames <= 0) options.frames = header.frames;
  if (header.hasOpen && options.emitterFile.empty()) options.emitterFile = header.open;
  if (header.language != Language::Default && options.language == Language::Default) options.language = header.language;
}

ScriptResult LoadScript(const std::string& path) {
  ScriptResult result;
  // Opened without waiting, so a pipe with no writer cannot stall the start;
  // only a regular file of bounded size is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = "cannot open script \"" + path + "\": " + std::strerror(errno);
    return result;
  }
  struct stat st {};
  // Directories, pipes and devices are refused; only regular files are read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.error = "script \"" + path + "\" is not a regular file";
    return result;
  }
  // A first size check from fstat, before any byte is read.
  if (st.st_size > static_cast<off_t>(SCRIPT_MAX_BYTES)) {
    ::close(fd);
    result.error = "script \"" + path + "\" is larger than 16 MiB";
    return result;
  }
  std::string text;
  char buf[65536];
  bool readFailed = false, tooLarge = false;
  int readErrno = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A read interrupted by a signal is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      readFailed = true;
      readErrno = errno;
      break;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (text.size() + static_cast<std::size_t>(n) > SCRIPT_MAX_BYTES) {
      tooLarge = true;
      break;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (readFailed) {
    result.error = "cannot read script \"" + path + "\": " + std::strerror(readErrno);
    return result;
  }
  if (tooLarge) {
    result.error = "script \"" + path + "\" is larger than 16 MiB";
    return result;
  }
  // ParseScript's result replaces this one; on failure its message gains the script path at the
  // front.
  result = ParseScript(text);
  if (!result.ok) {
    result.error = path + ": " + result.error;
    return result;
  }
  // ParseScript keeps paths as written; here each path from the file is passed through
  // AbsolutePath.
  for (ScriptEvent& ev : result.events) {
    switch (ev.verb) {
      case ScriptVerb::Drop:
        for (std::string& p : ev.paths) p = AbsolutePath(p);
        // ev.text is set again so it matches the first absolute drop path.
        ev.text = ev.paths.empty() ? std::string() : ev.paths.front();
        break;
      case ScriptVerb::File:
      case ScriptVerb::Screenshot:
      case ScriptVerb::Dump:
        ev.text = AbsolutePath(ev.text);
        break;
      default:
        break;
    }
  }
  return result;
}

// With no frame limit (frames 0 or below) there is nothing to check; with --frames 100, a
// screenshot at @120 is reported, and only the first such event is named.
std::string CheckScriptOutputs(const std::vector<ScriptEvent>& events, long long frames) {
  if (frames <= 0) return {};
  for (const ScriptEvent& ev : events) {
    if ((ev.verb == ScriptVerb::Screenshot || ev.verb == ScriptVerb::Dump) && ev.frame > frames) {
      return "script line " + std::to_string(ev.line) + ": " +
             (ev.verb == ScriptVerb::Screenshot ? "screenshot" : "dump") + " at frame " + std::to_string(ev.frame) +
             " comes after the last frame (--frames " + std::to_string(frames) + "), so it would never be written";
    }
  }
  return {};
}

}  // namespace plat
