/*
 * Tests JsonWriter, which builds pretty-printed JSON from a sequence of Begin/End, Key, Value and
 * Null calls and places commas and indentation itself. str() returns the text written so far.
 * complete() reports whether a whole top-level value has been written. ok() and error() report
 * misuse, which the writer works around while keeping the output valid JSON.
 */
#include "platform/automation/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using plat::JsonWriter;

TEST(JsonWriter, NestingCommasAndLayout) {
  JsonWriter w;
  w.BeginObject();
  w.Key("name");
  w.Value("fire");
  w.Key("emitters");
  w.BeginArray();
  w.BeginObject();
  w.Key("rate");
  w.Value(30);
  w.Key("on");
  w.Value(true);
  w.EndObject();
  w.BeginArray();
  w.EndArray();
  w.Null();
  w.EndArray();
  w.Key("empty");
  w.BeginObject();
  w.EndObject();
  w.EndObject();

  // Two spaces per level, ": " after a key, commas at line ends, empty containers on one line and
  // no final newline.
  EXPECT_EQ(w.str(),
            "{\n"
            "  \"name\": \"fire\",\n"
            "  \"emitters\": [\n"
            "    {\n"
            "      \"rate\": 30,\n"
            "      \"on\": true\n"
            "    },\n"
            "    [],\n"
            "    null\n"
            "  ],\n"
            "  \"empty\": {}\n"
            "}");
  // Closing the top-level object completes the document.
  EXPECT_TRUE(w.complete());
  EXPECT_TRUE(w.ok()) << w.error();
}

TEST(JsonWriter, StringEscaping) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\" \\ back/slash", "\"say \\\"hi\\\" \\\\ back/slash\""},
      {std::string("a\nb\tc\rd\x01\x1f\x7f") + std::string(1, '\0') + "e",
       "\"a\\u000ab\\u0009c\\u000dd\\u0001\\u001f\\u007f\\u0000e\""},
      {"炎のパーティクル 日本語", "\"炎のパーティクル 日本語\""},
      {"é \xF0\x9F\x94\xA5", "\"é \xF0\x9F\x94\xA5\""},  // 2- and 4-byte sequences kept
      // Bytes that are not UTF-8 become U+FFFD so the document stays valid.
      {"x\xFFy", "\"x\\ufffdy\""},
      {"\xE6\x97", "\"\\ufffd\\ufffd\""},          // cut-short sequence
      {"\xC0\xAF", "\"\\ufffd\\ufffd\""},          // overlong '/'
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // UTF-16 surrogate
  };
  for (const Case& c : cases) {
    JsonWriter w;
    w.Value(c.in);
    EXPECT_EQ(w.str(), c.out);
  }

  // Keys go through the same escaping.
  JsonWriter w;
  w.BeginObject();
  w.Key("k\"\n名");
  w.Value(1);
  w.EndObject();
  // The key gets the same escaping as values, and the multi-byte character is kept raw.
  EXPECT_EQ(w.str(), "{\n  \"k\\\"\\u000a名\": 1\n}");
}

TEST(JsonWriter, Numbers) {
  struct Case {
    void (*write)(JsonWriter&);
    const char* out;
  };
  // NaN and infinities have no JSON form and become null. A float prints the shortest form that
  // reads back as that float, so 0.1f gives "0.1". Whole doubles drop the fraction, and 1e300
  // keeps exponent form. A string literal must reach the string overload rather than bool, and a
  // null char pointer writes null.
  const Case cases[] = {
      {[](JsonWriter& w) { w.Value(std::numeric_limits<double>::quiet_NaN()); }, "null"},
      {[](JsonWriter& w) { w.Value(std::numeric_limits<float>::quiet_NaN()); }, "null"},
      {[](JsonWriter& w) { w.Value(std::numeric_limits<double>::infinity()); }, "null"},
      {[](JsonWriter& w) { w.Value(-std::numeric_limits<float>::infinity()); }, "null"},
      {[](JsonWriter& w) { w.Value(0.1); }, "0.1"},
      {[](JsonWriter& w) { w.Value(0.1f); }, "0.1"},
      {[](JsonWriter& w) { w.Value(-2.5f); }, "-2.5"},
      {[](JsonWriter& w) { w.Value(3.0); }, "3"},
      {[](JsonWriter& w) { w.Value(1e300); }, "1e+300"},
      {[](JsonWriter& w) { w.Value(std::numeric_limits<int>::min()); }, "-2147483648"},
      {[](JsonWriter& w) { w.Value(4294967295u); }, "4294967295"},
      {[](JsonWriter& w) { w.Value(std::numeric_limits<long long>::min()); }, "-9223372036854775808"},
      {[](JsonWriter& w) { w.Value(std::numeric_limits<unsigned long long>::max()); }, "18446744073709551615"},
      {[](JsonWriter& w) { w.Value(std::size_t{7}); }, "7"},
      {[](JsonWriter& w) { w.Value(false); }, "false"},
      {[](JsonWriter& w) { w.Value("literal"); }, "\"literal\""},  // not turned into true
      {[](JsonWriter& w) { w.Value(static_cast<const char*>(nullptr)); }, "null"},
  };
  for (const Case& c : cases) {
    JsonWriter w;
    c.write(w);
    EXPECT_EQ(w.str(), c.out);
    // A single scalar counts as a complete document.
    EXPECT_TRUE(w.complete());
  }

  // Values read back exactly.
  for (double d : {1.0 / 3.0, 6.02214076e23, -1.7976931348623157e308, 5e-324}) {
    JsonWriter w;
    w.Value(d);
    EXPECT_EQ(std::strtod(w.str().c_str(), nullptr), d) << w.str();
  }
  for (float f : {1.0f / 3.0f, 16777217.0f, 3.14159274f, 1e-45f, 3.4028235e38f}) {
    JsonWriter w;
    w.Value(f);
    EXPECT_EQ(std::strtof(w.str().c_str(), nullptr), f) << w.str();
  }
}

TEST(JsonWriter, MisuseIsReportedAndOutputStaysValid) {
  JsonWriter w;
  w.BeginObject();
  w.Value(1);        // no key: dropped
  w.Key("a");
  w.Key("b");        // second key in a row: dropped
  w.Value(2);
  w.EndArray();      // wrong closer: ignored
  w.Key("c");
  w.EndObject();     // key without value: gets null
  w.Value(3);        // second top-level value: dropped
  // Only the well-formed members remain, so the text is still a valid object; complete() stays
  // true while ok() is false.
  EXPECT_EQ(w.str(), "{\n  \"a\": 2,\n  \"c\": null\n}");
  EXPECT_TRUE(w.complete());
  EXPECT_FALSE(w.ok());
  EXPECT_NE(w.error().find("without a Key()"), std::string::npos) << w.error();  // the first problem

  JsonWriter arrayKey;
  arrayKey.BeginArray();
  arrayKey.Key("x");
  arrayKey.Value(1);
  arrayKey.EndArray();
  // Inside an array the key is dropped but its value is kept.
  EXPECT_EQ(arrayKey.str(), "[\n  1\n]");
  EXPECT_FALSE(arrayKey.ok());

  JsonWriter open;
  open.BeginArray();
  // An open container is incomplete but not an error, because ok() tracks misuse only.
  EXPECT_FALSE(open.complete());
  EXPECT_TRUE(open.ok());
}

}  // namespace
