// Small streaming JSON writer for state dumps. Commas, indentation and string
// escaping are handled here so callers just describe the structure:
//
//   JsonWriter w;
//   w.BeginObject();
//   w.Key("count"); w.Value(3);
//   w.Key("names"); w.BeginArray(); w.Value("a"); w.EndArray();
//   w.EndObject();
//
// The output is always valid JSON: NaN and infinities become null, invalid
// UTF-8 bytes become U+FFFD, and calls that would break the structure (a value
// in an object without a key, a mismatched End, a second top-level value) are
// dropped and reported through ok()/error() instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);

  void Value(double v);  // shortest text that reads back to the same double
  void Value(float v);   // shortest text that reads back to the same float
  void Value(int v);
  void Value(unsigned v);
  void Value(long v);
  void Value(unsigned long v);
  void Value(long long v);
  void Value(unsigned long long v);
  void Value(bool v);
  void Value(std::string_view v);
  void Value(const char* v);  // without this, string literals would pick Value(bool); nullptr writes null
  void Null();

  // The text so far; a complete document once complete() is true.
  const std::string& str() const { return out_; }
  // One top-level value has been written and every container closed.
  bool complete() const { return done_; }
  // False after any misuse; error() describes the first one.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  struct Level {
    bool object = false;
    bool empty = true;
    bool haveKey = false;  // object: a key was written and awaits its value
  };

  bool BeginValue(const char* what);
  void EndValue();
  void Close(bool object);
  void Fail(std::string message);
  void NewLine(std::size_t depth);
  void AppendString(std::string_view s);
  void Raw(std::string_view text);

  std::vector<Level> stack_;
  std::string out_;
  std::string error_;
  bool done_ = false;
};

}  // namespace plat
