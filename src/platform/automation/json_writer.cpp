/*
 * Builds JSON text one call at a time, keeping a stack of open objects and arrays. Every value
 * first goes through BeginValue, which checks that a value may stand here and writes the comma and
 * indentation an array needs; EndValue marks the document complete once a value finishes at the
 * top level. Key writes its own separator, so in an object the value comes straight after ": ". A
 * call that is refused writes nothing, and Fail keeps only the first error message.
 */
#include "platform/automation/json_writer.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace plat {
namespace {

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when the
// bytes there are not one (stray continuation, overlong form, surrogate,
// past U+10FFFF, or cut short).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  // The allowed range of the second byte is narrowed for four lead bytes: E0 needs A0..BF (no
  // overlong forms), ED needs 80..9F (no surrogates), F0 needs 90..BF, and F4 needs 80..8F
  // (nothing past U+10FFFF); C0, C1 and F5..FF fail at once.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the string returns 0 before any byte past the end is read.
  if (i + len > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return len;
}

// Integers and the shortest round-trip text of floats are written into a 64-byte buffer; if
// to_chars reports an error, "0" is written instead.
template <typename T>
std::string_view Format(char (&buf)[64], T v) {
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string_view(buf, static_cast<std::size_t>(ptr - buf)) : std::string_view("0");
}

}  // namespace

void JsonWriter::Fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
}

// Each level of depth indents by two spaces.
void JsonWriter::NewLine(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

// Writes whatever must precede a value at the current position. Returns false
// (and writes nothing) when a value is not allowed here.
bool JsonWriter::BeginValue(const char* what) {
  // At the top level exactly one value is allowed; done_ is set once it is finished.
  if (stack_.empty()) {
    if (done_) {
      Fail(std::string("JSON: ") + what + " after the document was complete");
      return false;
    }
    return true;
  }
  Level& top = stack_.back();
  // Key has already written the comma and newline, so the value only clears haveKey, and the next
  // value needs a new Key.
  if (top.object) {
    if (!top.haveKey) {
      Fail(std::string("JSON: ") + what + " inside an object without a Key()");
      return false;
    }
    top.haveKey = false;
    return true;
  }
  // An array element gets a comma unless it is the first, then a newline indented to the array's
  // depth.
  if (!top.empty) out_ += ',';
  top.empty = false;
  NewLine(stack_.size());
  return true;
}

void JsonWriter::EndValue() {
  if (stack_.empty()) done_ = true;
}

void JsonWriter::Raw(std::string_view text) {
  if (!BeginValue("value")) return;
  out_.append(text);
  EndValue();
}

void JsonWriter::BeginObject() {
  if (!BeginValue("BeginObject()")) return;
  out_ += '{';
  stack_.push_back(Level{true});
}

void JsonWriter::BeginArray() {
  if (!BeginValue("BeginArray()")) return;
  out_ += '[';
  stack_.push_back(Level{false});
}

void JsonWriter::EndObject() { Close(true); }
void JsonWriter::EndArray() { Close(false); }

void JsonWriter::Close(bool object) {
  const char* name = object ? "EndObject()" : "EndArray()";
  // A mismatched close is refused, so the container stays open and nothing is written.
  if (stack_.empty() || stack_.back().object != object) {
    Fail(std::string("JSON: ") + name + " does not match the open container");
    return;
  }
  Level& top = stack_.back();
  if (top.haveKey) {
    // Keep the document valid: the key already written gets a null.
    Fail(std::string("JSON: ") + name + " right after a Key() without a value");
    out_ += "null";
  }
  // empty must be read before the pop: an empty container closes on the same line as "{}" or "[]",
  // while a full one puts its bracket on a new line at the parent's depth.
  const bool empty = top.empty;
  stack_.pop_back();
  if (!empty) NewLine(stack_.size());
  out_ += object ? '}' : ']';
  EndValue();
}

void JsonWriter::Key(std::string_view key) {
  if (stack_.empty() || !stack_.back().object) {
    Fail("JSON: Key() outside an object");
    return;
  }
  Level& top = stack_.back();
  // A refused Key writes nothing, so the next Value in that object then fails with the "without a
  // Key()" message.
  if (top.haveKey) {
    Fail("JSON: two Key() calls in a row");
    return;
  }
  if (!top.empty) out_ += ',';
  top.empty = false;
  top.haveKey = true;
  NewLine(stack_.size());
  AppendString(key);
  out_ += ": ";
}

void JsonWriter::Value(double v) {
  // JSON has no token for NaN or infinity, so these values are written as null.
  if (!std::isfinite(v)) return Null();
  char buf[64];
  Raw(Format(buf, v));
}

void JsonWriter::Value(float v) {
  if (!std::isfinite(v)) return Null();
  char buf[64];
  Raw(Format(buf, v));
}

// The smaller integer types are widened and written by the long long and unsigned long long
// overloads.
void JsonWriter::Value(int v) { Value(static_cast<long long>(v)); }
void JsonWriter::Value(unsigned v) { Value(static_cast<unsigned long long>(v)); }
void JsonWriter::Value(long v) { Value(static_cast<long long>(v)); }
void JsonWriter::Value(unsigned long v) { Value(static_cast<unsigned long long>(v)); }

void JsonWriter::Value(long long v) {
  char buf[64];
  Raw(Format(buf, v));
}

void JsonWriter::Value(unsigned long long v) {
  char buf[64];
  Raw(Format(buf, v));
}

void JsonWriter::Value(bool v) { Raw(v ? "true" : "false"); }

void JsonWriter::Value(std::string_view v) {
  if (!BeginValue("value")) return;
  AppendString(v);
  EndValue();
}

void JsonWriter::Value(const char* v) {
  if (v == nullptr) return Null();
  Value(std::string_view(v));
}

void JsonWriter::Null() { Raw("null"); }

void JsonWriter::AppendString(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      out_ += "\\u00";
      out_ += kHex[c >> 4];
      out_ += kHex[c & 0xF];
      ++i;
    } else if (c < 0x80) {
      out_ += static_cast<char>(c);
      ++i;
    } else if (std::size_t len = Utf8SequenceLength(s, i); len != 0) {
      out_.append(s.substr(i, len));
      i += len;
    } else {
      out_ += "\\ufffd";
      ++i;
    }
  }
  out_ += '"';
}

}  // namespace plat
