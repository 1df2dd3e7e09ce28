#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "glfx/effect_format.h"

namespace glfx {
namespace {

using nlohmann::json;

// The names the file gives an extra's choices, in the order of their enums.
constexpr const char* BLEND_NAMES[] = {"effect", "alpha", "additive", "subtractive"};
constexpr const char* SORT_NAMES[] = {"none", "back_to_front"};
constexpr const char* SHAPE_NAMES[] = {"point", "sphere", "circle", "box", "cone"};

template <std::size_t N>
const char* NameOf(const char* const (&names)[N], std::uint8_t value) {
  return value < N ? names[value] : "?";
}

// Extras as the file holds them: values behind a switch that is off, and
// bursts past the count, at their defaults, so equal extras compare equal.
EmitterExtras Canonical(EmitterExtras x) {
  if (!x.hasRate) x.rate = 0.0;
  if (!x.hasDuration) x.duration = 0.0;
  if (!x.hasNoise) x.noise = EmitterNoise{};
  x.burstCount = x.burstCount < 0 ? 0 : (x.burstCount > BURST_MAX ? BURST_MAX : x.burstCount);
  for (int i = x.burstCount; i < BURST_MAX; ++i) x.bursts[i] = Burst{};
  x.colorKeyCount = x.colorKeyCount < 0 ? 0 : (x.colorKeyCount > CURVE_KEYS_MAX ? CURVE_KEYS_MAX : x.colorKeyCount);
  for (int i = x.colorKeyCount; i < CURVE_KEYS_MAX; ++i) x.colorKeys[i] = ColorKey{};
  x.sizeKeyCount = x.sizeKeyCount < 0 ? 0 : (x.sizeKeyCount > CURVE_KEYS_MAX ? CURVE_KEYS_MAX : x.sizeKeyCount);
  for (int i = x.sizeKeyCount; i < CURVE_KEYS_MAX; ++i) x.sizeKeys[i] = SizeKey{};
  if (!x.hasColorRandom) x.colorRandom = EmitterExtras{}.colorRandom;
  if (!x.hasRotation) x.rotation = EmitterRotation{};
  if (!x.hasFlipbook) x.flipbook = Flipbook{};
  return x;
}

// --- writing ----------------------------------------------------------------

// The double nearest the shortest decimal that reads back as `v` ("0.2", not
// "0.20000000298023224"), so the file shows the numbers a person typed; the
// exact value when that decimal would not come back as `v`.
double ShortestDouble(float v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  if (ec != std::errc()) return v;
  const double d = std::strtod(std::string(buffer, end).c_str(), nullptr);
  return static_cast<float>(d) == v ? d : static_cast<double>(v);
}

struct Writer {
  std::string error;

  json Number(float v, const std::string& field) {
    if (!std::isfinite(v) && error.empty()) error = field + ": " + std::to_string(v) + " is not a finite number";
    return std::isfinite(v) ? json(ShortestDouble(v)) : json(nullptr);
  }
  json Vector(const Vec3& v, const std::string& field) {
    return json::array({Number(v.x, field + "[0]"), Number(v.y, field + "[1]"), Number(v.z, field + "[2]")});
  }
  json Colour(const Color& c, const std::string& field) {
    return json::array({Number(c.r, field + "[0]"), Number(c.g, field + "[1]"), Number(c.b, field + "[2]"),
                        Number(c.a, field + "[3]")});
  }
  json Grid(const EffectGrid& g, const std::string& field) {
    return json{{"corner", Vector(g.corner, field + ".corner")},
                {"rows", g.rows},
                {"columns", g.columns},
                {"block_size", Number(g.blockSize, field + ".block_size")}};
  }
  // Times and rates: the double itself, which the library writes with the
  // fewest digits that read back to it.
  json Double(double v, const std::string& field) {
    if (!std::isfinite(v) && error.empty()) error = field + ": " + std::to_string(v) + " is not a finite number";
    return std::isfinite(v) ? json(v) : json(nullptr);
  }
  // The extras that differ from their defaults; objects (a burst, the shape,
  // the noise) whole.
  json Extras(const EmitterExtras& x, const std::string& field) {
    const EmitterExtras d;
    json o = json::object();
    if (x.blend != d.blend) o["blend"] = NameOf(BLEND_NAMES, static_cast<std::uint8_t>(x.blend));
    if (x.sort != d.sort) o["sort"] = NameOf(SORT_NAMES, static_cast<std::uint8_t>(x.sort));
    if (x.hasRate) o["rate"] = Double(x.rate, field + ".rate");
    if (x.burstCount > 0) {
      json bursts = json::array();
      for (int i = 0; i < x.burstCount && i < BURST_MAX; ++i) {
        const Burst& b = x.bursts[i];
        const std::string name = field + ".bursts[" + std::to_string(i) + "]";
        bursts.push_back(json{{"time", Double(b.time, name + ".time")},
                              {"count", b.count},
                              {"interval", Double(b.interval, name + ".interval")},
                              {"cycles", b.cycles}});
      }
      o["bursts"] = std::move(bursts);
    }
    if (x.hasDuration) o["duration"] = Double(x.duration, field + ".duration");
    if (x.loop != d.loop) o["loop"] = x.loop;
    if (!(x.delay == d.delay)) o["delay"] = Double(x.delay, field + ".delay");
    if (!(x.prewarm == d.prewarm)) o["prewarm"] = Double(x.prewarm, field + ".prewarm");
    if (!(x.lifeRandom == d.lifeRandom)) o["life_random"] = Number(x.lifeRandom, field + ".life_random");
    if (!(x.radiusRandom == d.radiusRandom)) o["radius_random"] = Number(x.radiusRandom, field + ".radius_random");
    if (!(x.shape == d.shape)) {
      const EmitterShape& s = x.shape;
      o["shape"] = json{{"kind", NameOf(SHAPE_NAMES, static_cast<std::uint8_t>(s.kind))},
                        {"radius", Number(s.radius, field + ".shape.radius")},
                        {"size", Vector(s.size, field + ".shape.size")},
                        {"angle", Number(s.angle, field + ".shape.angle")},
                        {"surface", s.surface}};
    }
    if (!(x.acceleration == d.acceleration)) o["acceleration"] = Vector(x.acceleration, field + ".acceleration");
    if (!(x.drag == d.drag)) o["drag"] = Number(x.drag, field + ".drag");
    if (x.hasNoise)
      o["noise"] = json{{"strength", Number(x.noise.strength, field + ".noise.strength")},
                        {"frequency", Number(x.noise.frequency, field + ".noise.frequency")}};
    if (x.colorKeyCount > 0) {
      json keys = json::array();
      for (int i = 0; i < x.colorKeyCount && i < CURVE_KEYS_MAX; ++i) {
        const std::string name = field + ".color_over_life[" + std::to_string(i) + "]";
        keys.push_back(json{{"t", Number(x.colorKeys[i].t, name + ".t")},
                            {"color", Colour(x.colorKeys[i].color, name + ".color")}});
      }
      o["color_over_life"] = std::move(keys);
    }
    if (x.hasColorRandom) o["color_random"] = Colour(x.colorRandom, field + ".color_random");
    if (x.sizeKeyCount > 0) {
      json keys = json::array();
      for (int i = 0; i < x.sizeKeyCount && i < CURVE_KEYS_MAX; ++i) {
        const std::string name = field + ".size_over_life[" + std::to_string(i) + "]";
        keys.push_back(json{{"t", Number(x.sizeKeys[i].t, name + ".t")},
                            {"value", Number(x.sizeKeys[i].value, name + ".value")}});
      }
      o["size_over_life"] = std::move(keys);
    }
    if (x.hasRotation) {
      const EmitterRotation& r = x.rotation;
      o["rotation"] = json{{"start", json::array({Double(r.start[0], field + ".rotation.start[0]"),
                                                  Double(r.start[1], field + ".rotation.start[1]")})},
                           {"spin", json::array({Double(r.spin[0], field + ".rotation.spin[0]"),
                                                 Double(r.spin[1], field + ".rotation.spin[1]")})}};
    }
    if (x.hasFlipbook) {
      const Flipbook& f = x.flipbook;
      o["flipbook"] = json{{"columns", f.columns},
                           {"rows", f.rows},
                           {"fps", Double(f.fps, field + ".flipbook.fps")},
                           {"random_start", f.randomStart},
                           {"loop", f.loop}};
    }
    return o;
  }
  json Emitter(const EmitterRecord& e, const std::string& field) {
    return json{{"inUse", e.inUse},
                {"center", Vector(e.center, field + ".center")},
                {"speed", Vector(e.speed, field + ".speed")},
                {"velocity", Vector(e.velocity, field + ".velocity")},
                {"color", Colour(e.color, field + ".color")},
                {"radius", Number(e.radius, field + ".radius")},
                {"theta", e.theta},
                {"theta_offset", e.theta_offset},
                {"phy", e.phy},
                {"phy_offset", e.phy_offset},
                {"life", e.life},
                {"textureIndex", e.textureIndex},
                {"reserved", json::array({e.reserved[0], e.reserved[1], e.reserved[2]})}};
  }
};

// Lists of plain numbers (vectors, colours, reserved bytes) on one line each,
// "[0.5, 0.2, 0.8, 1.0]", so a person reads an emitter at a glance.
std::string JoinNumberLists(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      const std::size_t close = text.find(']', i);
      const std::string inner = close == std::string::npos ? std::string() : text.substr(i + 1, close - i - 1);
      if (!inner.empty() && inner.find_first_not_of("0123456789+-.eE, \n") == std::string::npos) {
        std::string joined = "[";
        bool blank = false;
        for (char c : inner) {
          if (c == ' ' || c == '\n') {
            blank = true;
            continue;
          }
          if (blank && joined.back() == ',') joined += ' ';
          blank = false;
          joined += c;
        }
        out += joined + "]";
        i = close + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// --- reading ----------------------------------------------------------------

// The texts of a document's decimal numbers, found by the value each was read
// into. The JSON library keeps a number as the double its text rounds to; a
// float field rounds the text itself instead, since rounding that double
// again to a float may land on another float (1.0000000596046448 is nearer
// 1.0000001 than 1.0, but its double lies halfway and rounds to 1.0). The
// texts share one buffer: a document of numbers costs little more than its
// own size.
class NumberTexts {
 public:
  // Keeps `text` for the value at `value`, which stays where it is.
  void Add(const json* value, std::string_view text) { Add(value, Keep(text)); }
  // Keeps `text` for a value whose place is not known yet; Add it by the
  // returned span when it is.
  struct Span {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  Span Keep(std::string_view text) {
    const Span span{static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(text.size())};
    // The library writes the C locale's decimal point where the text had '.'.
    for (const char c : text) chars_ += (c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E' ? c : '.';
    return span;
  }
  void Add(const json* value, Span span) { entries_.push_back({value, span}); }
  // Sorts the entries for Of; after the last Add.
  void Seal() {
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return std::less<const json*>()(a.value, b.value); });
  }
  // The text `value` was read from; empty for a whole number or a value not read from a text.
  std::string_view Of(const json& value) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), &value, [](const Entry& e, const json* v) {
      return std::less<const json*>()(e.value, v);
    });
    if (it == entries_.end() || it->value != &value) return {};
    return std::string_view(chars_).substr(it->span.at, it->span.size);
  }

 private:
  struct Entry {
    const json* value;
    Span span;
  };
  std::string chars_;
  std::vector<Entry> entries_;
};

// A document as read: its values, and the texts of its decimal numbers.
struct Document {
  json root;
  NumberTexts numbers;
};

// The float a number rounds to, in one rounding: a decimal from its text (the
// nearest float, ties to even; ±0 below the smallest, ±infinity above the
// largest), a whole number from itself. `d` is the double it was read as.
float FloatOf(const json& v, double d, const NumberTexts* numbers) {
  if (v.is_number_unsigned()) return static_cast<float>(v.get<std::uint64_t>());
  if (v.is_number_integer()) return static_cast<float>(v.get<std::int64_t>());
  const std::string_view text = numbers ? numbers->Of(v) : std::string_view();
  if (text.empty()) return static_cast<float>(d);
  float f = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
  if (ec == std::errc::result_out_of_range)
    return std::copysign(std::fabs(d) < 1.0 ? 0.0f : std::numeric_limits<float>::infinity(), static_cast<float>(d));
  return ec == std::errc() && end == text.data() + text.size() ? f : static_cast<float>(d);
}

// The length of the UTF-8 character starting at `at`; 1 for a byte that
// starts none (a stray or overlong byte, a surrogate's encoding, a cut sequence).
std::size_t CharacterLength(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned lead = byte(at);
  std::size_t n = 0;
  unsigned low = 0x80, high = 0xBF;  // the second byte's range
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  else return 1;
  if (byte(at + 1) < low || byte(at + 1) > high) return 1;
  for (std::size_t i = 2; i < n; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 1;
  return n;
}

// A piece of the parser's message that quotes the text, made fit for a box:
// the last characters only, a byte that is no UTF-8 as <0xFF>, an invisible
// or control character as <U+FEFF>.
std::string Quoted(std::string_view s) {
  constexpr std::size_t SHOWN = 24;
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = CharacterLength(s, i);
    const auto lead = static_cast<unsigned char>(s[i]);
    char text[16];
    if (n == 1 && lead >= 0x80) {
      std::snprintf(text, sizeof text, "<0x%02X>", lead);
      shown.emplace_back(text);
    } else {
      std::uint32_t cp = n == 1 ? lead : lead & (0x7Fu >> n);
      for (std::size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
      if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFEFF) {
        std::snprintf(text, sizeof text, "<U+%04X>", static_cast<unsigned>(cp));
        shown.emplace_back(text);
      } else {
        shown.emplace_back(s.substr(i, n));
      }
    }
    i += n;
  }
  std::string out = shown.size() > SHOWN ? "..." : "";
  for (std::size_t i = shown.size() > SHOWN ? shown.size() - SHOWN : 0; i < shown.size(); ++i) out += shown[i];
  return out;
}

// Where a text stops being JSON and why, from what the JSON library says
// when it stops: "line 3, column 7: unexpected end of input; expected
// string literal". `position` counts the bytes it read, the failing one the
// last (one past the end for a text that ends too early); `token` is the
// text it quotes, which may be long or no UTF-8.
std::string SyntaxError(std::string_view text, std::size_t position, const std::string& token,
                        const std::string& what) {
  // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax
  // error while parsing object - " before what it found and expected.
  std::string why = what;
  if (const std::size_t id = why.find("] "); why.rfind("[json.exception.", 0) == 0 && id != std::string::npos)
    why.erase(0, id + 2);
  if (why.rfind("parse error", 0) == 0)
    if (const std::size_t colon = why.find(": "); colon != std::string::npos) why.erase(0, colon + 2);
  if (why.rfind("syntax error while parsing ", 0) == 0)
    if (const std::size_t dash = why.find(" - "); dash != std::string::npos) why.erase(0, dash + 3);

  // The failing byte; a whole token the parser did not expect (or a number
  // too large) is named where it starts. Only a string's or a number's
  // quoted text is that token alone.
  std::size_t back = 1;
  for (const char* start : {"unexpected string literal", "unexpected number literal", "number overflow"})
    if (why.rfind(start, 0) == 0) back = std::max<std::size_t>(token.size(), 1);
  if (why.rfind("unexpected true literal", 0) == 0 || why.rfind("unexpected null literal", 0) == 0) back = 4;
  if (why.rfind("unexpected false literal", 0) == 0) back = 5;
  const std::size_t at = std::min(position < back ? 0 : position - back, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < at; ++i)
    if (text[i] == '\n') ++line, lineStart = i + 1;
  // A byte-order mark the library skipped is no character of the first line.
  if (lineStart == 0 && text.substr(0, 3) == "\xEF\xBB\xBF" && at >= 3) lineStart = 3;
  std::size_t column = 1;
  for (std::size_t i = lineStart; i < at; i += CharacterLength(text, i)) ++column;

  if (const std::size_t quote = why.find("'" + token + "'"); !token.empty() && quote != std::string::npos)
    why.replace(quote + 1, token.size(), Quoted(token));
  // The parser sees only bytes that are no JSON; say what the text is.
  const bool wide = text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF" ||
                    text.substr(0, 2).find('\0') != std::string_view::npos;
  if (wide && at <= 2) why += "; the text is UTF-16 or UTF-32, not UTF-8";
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + why;
}

// What a reader says of a text that is no JSON.
constexpr const char* NOT_JSON = "not a JSON document";

// Builds the document as the JSON library's own parser does, with a key given
// twice in one object refused (the library keeps the last one, so the result
// would depend on the keys' order), the texts of decimal numbers kept and,
// when the text is no JSON, where it stops being JSON.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(Document& doc) : doc_(doc) {}

  std::string error;  // a key given twice
  // Where the text stops being JSON, as the library tells it.
  std::size_t syntaxPosition = 0;
  std::string syntaxToken, syntaxWhat;

  bool null() { return Put(nullptr); }
  bool boolean(bool b) { return Put(b); }
  bool number_integer(json::number_integer_t n) { return Put(n); }
  bool number_unsigned(json::number_unsigned_t n) { return Put(n); }
  bool number_float(json::number_float_t d, const std::string& text) {
    const bool inArray = !open_.empty() && open_.back().value->is_array();
    const std::size_t index = inArray ? open_.back().value->size() : 0;
    const json& placed = Place(d);
    // An array's values move while it grows: their texts find them when it closes.
    if (inArray) pending_.push_back({index, doc_.numbers.Keep(text)});
    else doc_.numbers.Add(&placed, text);
    return true;
  }
  bool string(std::string& s) { return Put(std::move(s)); }
  bool binary(json::binary_t& b) { return Put(std::move(b)); }
  bool start_object(std::size_t) { return Start(json::object()); }
  bool start_array(std::size_t) { return Start(json::array()); }
  bool end_object() { return End(); }
  bool end_array() { return End(); }
  bool key(std::string& k) {
    if (open_.back().value->contains(k)) {
      error = Path() + (open_.size() > 1 ? "." : "") + k + " is given more than once";
      return false;
    }
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    syntaxPosition = position;
    syntaxToken = token;
    syntaxWhat = e.what();
    return false;
  }

 private:
  // An object or array being read, and how its parent names it: by key, or
  // by index when the parent is an array. Names are joined only for a
  // message, so a deeply nested document costs no more than its size.
  struct Container {
    json* value;
    std::string key;
    std::size_t index;        // SIZE_MAX when named by key
    std::size_t pendingFrom;  // its numbers' texts in pending_ (an array's)
  };
  struct Pending {
    std::size_t index;
    NumberTexts::Span text;
  };
  Document& doc_;
  std::vector<Container> open_;
  std::vector<Pending> pending_;
  std::string key_;

  // Puts a value where the next one goes: the root, the end of the open
  // array, or the open object's last key.
  json& Place(json v) {
    if (open_.empty()) return doc_.root = std::move(v);
    json& parent = *open_.back().value;
    if (!parent.is_array()) return parent[key_] = std::move(v);
    parent.push_back(std::move(v));
    return parent.back();
  }
  bool Put(json v) {
    Place(std::move(v));
    return true;
  }
  bool Start(json container) {
    const bool inArray = !open_.empty() && open_.back().value->is_array();
    const std::size_t index = inArray ? open_.back().value->size() : SIZE_MAX;
    std::string key = inArray || open_.empty() ? std::string() : key_;
    json& value = Place(std::move(container));
    open_.push_back({&value, std::move(key), index, pending_.size()});
    return true;
  }
  bool End() {
    // A closed array's values stay where they are (moving it moves only its
    // handle): its numbers' texts are kept by where they now lie.
    const Container& closed = open_.back();
    for (std::size_t i = closed.pendingFrom; i < pending_.size(); ++i)
      doc_.numbers.Add(&(*closed.value)[pending_[i].index], pending_[i].text);
    pending_.resize(closed.pendingFrom);
    open_.pop_back();
    return true;
  }
  // The open object's name as the reader's messages give it: "emitters.slots[3]".
  std::string Path() const {
    std::string path;
    for (std::size_t i = 1; i < open_.size(); ++i) {
      if (open_[i].index != SIZE_MAX) {
        path += '[';
        path += std::to_string(open_[i].index);
        path += ']';
      } else {
        if (!path.empty()) path += ".";
        path += open_[i].key;
      }
    }
    return path;
  }
};

// The document in `text`. False, with `error` set, when the text is no JSON
// ("not a JSON document: line 3, column 7: ...", and `syntax` set when
// given) or a key is given twice (`error` names it).
bool ParseDocument(std::string_view text, Document& doc, std::string& error, bool* syntax = nullptr) {
  DocumentBuilder builder(doc);
  if (syntax) *syntax = false;
  if (!json::sax_parse(text.begin(), text.end(), &builder)) {
    const bool notJson = builder.error.empty();
    if (syntax) *syntax = notJson;
    error = notJson ? std::string(NOT_JSON) + ": " +
                          SyntaxError(text, builder.syntaxPosition, builder.syntaxToken, builder.syntaxWhat)
                    : builder.error;
    return false;
  }
  doc.numbers.Seal();
  return true;
}

// Reads one document; the first problem found stops it with the field's name.
class Reader {
 public:
  std::string error;
  // Every field an object holds must be one this reader knows (version 2).
  bool strict = false;
  // The texts of the document's decimal numbers, which float fields are read from.
  const NumberTexts* numbers = nullptr;

  bool Failed() const { return !error.empty(); }

  // Refuses the first field of `object` that is not one of `keys`.
  void Only(const json& object, const std::string& field, std::initializer_list<std::string_view> keys) {
    if (Failed() || !object.is_object()) return;
    for (const auto& [key, value] : object.items()) {
      bool known = false;
      for (std::string_view k : keys) known = known || key == k;
      if (!known) return Fail(field.empty() ? key : field + "." + key, "is not a known field");
    }
  }
  // The same, for an object whose fields every version knows.
  void OnlyWhenStrict(const json& object, const std::string& field, std::initializer_list<std::string_view> keys) {
    if (strict) Only(object, field, keys);
  }

  const json* Member(const json& object, const std::string& field, const char* key) {
    if (Failed()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end()) {
      Fail(Join(field, key), "is missing");
      return nullptr;
    }
    return &*it;
  }
  const json* Object(const json& object, const std::string& field, const char* key) {
    const json* v = Member(object, field, key);
    if (v && !v->is_object()) return Fail(Join(field, key), "must be an object"), nullptr;
    return v;
  }
  const json* Array(const json& object, const std::string& field, const char* key, std::size_t minSize,
                    std::size_t maxSize) {
    const json* v = Member(object, field, key);
    if (!v) return nullptr;
    const std::string name = Join(field, key);
    if (!v->is_array()) return Fail(name, "must be an array"), nullptr;
    if (v->size() < minSize || v->size() > maxSize) {
      if (minSize == maxSize) return Fail(name, "must hold " + std::to_string(minSize) + " values"), nullptr;
      return Fail(name, "must hold " + std::to_string(minSize) + " to " + std::to_string(maxSize) + " values"), nullptr;
    }
    return v;
  }
  // A 32-bit float: the one its text rounds to. The bounds hold for the
  // number as written, except that a text just above FLT_MAX that rounds to
  // it (the shortest text of FLT_MAX is one) counts as FLT_MAX.
  float Float(const json& v, const std::string& name, double low = -FLT_MAX, double high = FLT_MAX) {
    if (Failed()) return 0.0f;
    if (!v.is_number()) return Fail(name, "must be a number"), 0.0f;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return Fail(name, "must be a finite number"), 0.0f;
    const float f = FloatOf(v, d, numbers);
    const double checked = std::isfinite(f) && std::fabs(d) > FLT_MAX ? f : d;
    if (checked < low || checked > high) return Fail(name, "must lie in " + Range(low, high)), 0.0f;
    return f;
  }
  // A number as the document writes it, for a message: at most 32 characters.
  std::string Written(const json& v) const {
    const std::string_view text = numbers ? numbers->Of(v) : std::string_view();
    std::string s = text.empty() ? v.dump() : std::string(text);
    return s.size() > 32 ? s.substr(0, 29) + "..." : s;
  }
  float Float(const json& object, const std::string& field, const char* key, double low = -FLT_MAX,
              double high = FLT_MAX) {
    const json* v = Member(object, field, key);
    return v ? Float(*v, Join(field, key), low, high) : 0.0f;
  }
  // A number between `low` (excluded when `aboveLow`) and `high`; OPEN for no
  // upper bound.
  static constexpr double OPEN = DBL_MAX;
  double Double(const json& v, const std::string& name, double low, bool aboveLow, double high = OPEN) {
    if (Failed()) return 0.0;
    if (!v.is_number()) return Fail(name, "must be a number"), 0.0;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return Fail(name, "must be a finite number"), 0.0;
    if (d < low || (aboveLow && d == low) || d > high) return Fail(name, Bounds(low, aboveLow, high)), 0.0;
    return d;
  }
  // The same for a 32-bit float, the bounds checked on the float it is kept as.
  float Amount(const json& v, const std::string& name, double low, bool aboveLow, double high = OPEN) {
    const float f = Float(v, name);
    if (Failed()) return 0.0f;
    if (f < low || (aboveLow && f == low) || f > high) return Fail(name, Bounds(low, aboveLow, high)), 0.0f;
    return f;
  }
  // The index of `v` among `names`.
  template <std::size_t N>
  std::uint8_t Choice(const json& v, const std::string& name, const char* const (&names)[N]) {
    if (Failed()) return 0;
    for (std::size_t i = 0; i < N && v.is_string(); ++i)
      if (v.get<std::string>() == names[i]) return static_cast<std::uint8_t>(i);
    std::string list;
    for (std::size_t i = 0; i < N; ++i) list += (i ? ", \"" : "\"") + std::string(names[i]) + "\"";
    return Fail(name, "must be one of " + list), 0;
  }
  bool Boolean(const json& v, const std::string& name) {
    if (Failed()) return false;
    if (!v.is_boolean()) return Fail(name, "must be true or false"), false;
    return v.get<bool>();
  }
  long long Integer(const json& v, const std::string& name, long long low, long long high) {
    if (Failed()) return 0;
    const std::string range = "must lie in " + std::to_string(low) + ".." + std::to_string(high);
    if (!v.is_number_integer()) return Fail(name, "must be a whole number"), 0;
    long long n = 0;
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(high)) return Fail(name, range), 0;
      n = static_cast<long long>(u);
    } else {
      n = v.get<long long>();
    }
    if (n < low || n > high) return Fail(name, range), 0;
    return n;
  }
  long long Integer(const json& object, const std::string& field, const char* key, long long low, long long high) {
    const json* v = Member(object, field, key);
    return v ? Integer(*v, Join(field, key), low, high) : 0;
  }
  bool Boolean(const json& object, const std::string& field, const char* key) {
    const json* v = Member(object, field, key);
    if (!v) return false;
    if (!v->is_boolean()) return Fail(Join(field, key), "must be true or false"), false;
    return v->get<bool>();
  }
  std::string Text(const json& object, const std::string& field, const char* key, bool mayBeEmpty) {
    const json* v = Member(object, field, key);
    if (!v) return {};
    if (!v->is_string()) return Fail(Join(field, key), "must be a text"), std::string();
    std::string s = v->get<std::string>();
    if (s.empty() && !mayBeEmpty) return Fail(Join(field, key), "must not be empty"), std::string();
    if (s.find('\0') != std::string::npos) return Fail(Join(field, key), "must not hold a zero character"), std::string();
    return s;
  }
  Vec3 Vector(const json& object, const std::string& field, const char* key) {
    const json* v = Array(object, field, key, 3, 3);
    if (!v) return {};
    const std::string name = Join(field, key);
    return {Float((*v)[0], name + "[0]"), Float((*v)[1], name + "[1]"), Float((*v)[2], name + "[2]")};
  }
  Color Colour(const json& object, const std::string& field, const char* key, double low, double high) {
    const json* v = Array(object, field, key, 4, 4);
    if (!v) return {};
    const std::string name = Join(field, key);
    return {Float((*v)[0], name + "[0]", low, high), Float((*v)[1], name + "[1]", low, high),
            Float((*v)[2], name + "[2]", low, high), Float((*v)[3], name + "[3]", low, high)};
  }
  EffectGrid Grid(const json& object, const std::string& field, const char* key) {
    EffectGrid g;
    const json* v = Object(object, field, key);
    if (!v) return g;
    const std::string name = Join(field, key);
    OnlyWhenStrict(*v, name, {"corner", "rows", "columns", "block_size"});
    g.corner = Vector(*v, name, "corner");
    g.rows = static_cast<unsigned int>(Integer(*v, name, "rows", 1, 65535));
    g.columns = static_cast<unsigned int>(Integer(*v, name, "columns", 1, 65535));
    g.blockSize = Float(*v, name, "block_size", 1e-6, 1e6);
    if (!Failed() && (g.rows + 1ull) * (g.columns + 1ull) > GRID_VERTEX_LIMIT)
      Fail(name, "is too large: (rows + 1) x (columns + 1) must be at most 65536 vertices");
    return g;
  }

  void Fail(const std::string& name, const std::string& why) {
    if (error.empty()) error = name + " " + why;
  }

  static std::string Join(const std::string& field, const char* key) { return field.empty() ? key : field + "." + key; }

 private:
  static std::string Bounds(double low, bool aboveLow, double high) {
    if (high == OPEN) return (aboveLow ? "must be more than " : "must be at least ") + Number(low);
    return "must lie in " + Range(low, high);
  }
  // A bound as a person reads it: a float's shortest digits ("3.4028235e+38"
  // for FLT_MAX, which "%g" would show as a smaller number), else "%g".
  static std::string Number(double v) {
    char text[64];
    if (const float f = static_cast<float>(v); static_cast<double>(f) == v) {
      const auto [end, ec] = std::to_chars(text, text + sizeof text - 1, f);
      if (ec == std::errc()) return std::string(text, end);
    }
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  static std::string Range(double low, double high) { return Number(low) + ".." + Number(high); }
};

// An emitter's extras: every field optional, with its default; unknown
// fields refused in every version that has extras. Gives the canonical form.
void ReadExtras(Reader& r, const json& v, const std::string& name, EmitterExtras& out) {
  if (!v.is_object()) return r.Fail(name, "must be an object");
  r.Only(v, name,
         {"blend", "sort", "rate", "bursts", "duration", "loop", "delay", "prewarm", "life_random", "radius_random",
          "shape", "acceleration", "drag", "noise", "color_over_life", "color_random", "size_over_life", "rotation",
          "flipbook"});
  EmitterExtras x;
  auto field = [&](const json& object, const std::string& objectName, const char* key,
                   auto read) {  // reads `key` when it is there
    if (const auto it = object.find(key); it != object.end() && !r.Failed()) read(*it, Reader::Join(objectName, key));
  };
  field(v, name, "blend", [&](const json& f, const std::string& n) {
    x.blend = static_cast<EmitterBlend>(r.Choice(f, n, BLEND_NAMES));
  });
  field(v, name, "sort", [&](const json& f, const std::string& n) {
    x.sort = static_cast<EmitterSort>(r.Choice(f, n, SORT_NAMES));
  });
  field(v, name, "rate", [&](const json& f, const std::string& n) {
    x.hasRate = true;
    x.rate = r.Double(f, n, 0.0, false);
  });
  if (v.contains("bursts")) {
    if (const json* bursts = r.Array(v, name, "bursts", 0, BURST_MAX)) {
      x.burstCount = static_cast<std::int32_t>(bursts->size());
      for (int i = 0; i < x.burstCount && !r.Failed(); ++i) {
        const std::string bn = name + ".bursts[" + std::to_string(i) + "]";
        const json& b = (*bursts)[i];
        if (!b.is_object()) return r.Fail(bn, "must be an object");
        r.Only(b, bn, {"time", "count", "interval", "cycles"});
        Burst& burst = x.bursts[i];
        field(b, bn, "time", [&](const json& f, const std::string& n) { burst.time = r.Double(f, n, 0.0, false); });
        field(b, bn, "count", [&](const json& f, const std::string& n) {
          burst.count = static_cast<std::int32_t>(r.Integer(f, n, 1, BURST_COUNT_MAX));
        });
        field(b, bn, "interval",
              [&](const json& f, const std::string& n) { burst.interval = r.Double(f, n, 0.0, false); });
        field(b, bn, "cycles", [&](const json& f, const std::string& n) {
          burst.cycles = static_cast<std::int32_t>(r.Integer(f, n, 0, INT32_MAX));
        });
        // A repeating burst must repeat at most once an update.
        if (!r.Failed() && burst.cycles != 1 && burst.interval < BURST_INTERVAL_MIN)
          r.Fail(bn + ".interval", "must be at least 0.016 when cycles is not 1");
      }
    }
  }
  field(v, name, "duration", [&](const json& f, const std::string& n) {
    x.hasDuration = true;
    x.duration = r.Double(f, n, 0.0, true);
  });
  field(v, name, "loop", [&](const json& f, const std::string& n) { x.loop = r.Boolean(f, n); });
  field(v, name, "delay", [&](const json& f, const std::string& n) { x.delay = r.Double(f, n, 0.0, false); });
  field(v, name, "prewarm",
        [&](const json& f, const std::string& n) { x.prewarm = r.Double(f, n, 0.0, false, PREWARM_MAX); });
  field(v, name, "life_random",
        [&](const json& f, const std::string& n) { x.lifeRandom = r.Amount(f, n, 0.0, false); });
  field(v, name, "radius_random",
        [&](const json& f, const std::string& n) { x.radiusRandom = r.Amount(f, n, 0.0, false); });
  field(v, name, "shape", [&](const json& s, const std::string& sn) {
    if (!s.is_object()) return r.Fail(sn, "must be an object");
    r.Only(s, sn, {"kind", "radius", "size", "angle", "surface"});
    EmitterShape& shape = x.shape;
    field(s, sn, "kind", [&](const json& f, const std::string& n) {
      shape.kind = static_cast<ShapeKind>(r.Choice(f, n, SHAPE_NAMES));
    });
    field(s, sn, "radius", [&](const json& f, const std::string& n) { shape.radius = r.Amount(f, n, 0.0, false); });
    field(s, sn, "size", [&](const json&, const std::string& n) {
      shape.size = r.Vector(s, sn, "size");
      const float edges[] = {shape.size.x, shape.size.y, shape.size.z};
      for (int i = 0; i < 3 && !r.Failed(); ++i)
        if (edges[i] < 0.0f) r.Fail(n + "[" + std::to_string(i) + "]", "must be at least 0");
    });
    field(s, sn, "angle",
          [&](const json& f, const std::string& n) { shape.angle = r.Amount(f, n, 0.0, false, CONE_ANGLE_MAX); });
    field(s, sn, "surface", [&](const json& f, const std::string& n) { shape.surface = r.Boolean(f, n); });
  });
  if (v.contains("acceleration")) x.acceleration = r.Vector(v, name, "acceleration");
  field(v, name, "drag", [&](const json& f, const std::string& n) { x.drag = r.Amount(f, n, 0.0, false, 1.0); });
  field(v, name, "noise", [&](const json& o, const std::string& on) {
    if (!o.is_object()) return r.Fail(on, "must be an object");
    r.Only(o, on, {"strength", "frequency"});
    x.hasNoise = true;
    field(o, on, "strength",
          [&](const json& f, const std::string& n) { x.noise.strength = r.Amount(f, n, 0.0, false); });
    field(o, on, "frequency",
          [&](const json& f, const std::string& n) { x.noise.frequency = r.Amount(f, n, 0.0, true); });
  });
  // A gradient or a curve: 2 to 8 keys, each with `t` in 0..1 after the one before.
  auto keys = [&](const char* key, const char* valueKey, auto readValue) -> std::int32_t {
    if (!v.contains(key) || r.Failed()) return 0;
    const json* list = r.Array(v, name, key, CURVE_KEYS_MIN, CURVE_KEYS_MAX);
    if (!list) return 0;
    float before = -1.0f;
    std::string beforeText;
    for (std::size_t i = 0; i < list->size() && !r.Failed(); ++i) {
      const std::string kn = Reader::Join(name, key) + "[" + std::to_string(i) + "]";
      const json& k = (*list)[i];
      if (!k.is_object()) return r.Fail(kn, "must be an object"), 0;
      r.Only(k, kn, {"t", valueKey});
      const float t = r.Float(k, kn, "t", 0.0, 1.0);
      const std::string text = r.Failed() ? std::string() : r.Written(k.at("t"));
      if (!r.Failed() && i > 0 && !(t > before)) {
        // Two texts that differ may still be one float: say so, or the
        // refusal would look wrong.
        std::string why = "must be more than the key before it";
        if (t == before && text != beforeText)
          why += ": " + text + " rounds to the same value as " + key + "[" + std::to_string(i - 1) + "].t (" +
                 beforeText + ")";
        r.Fail(kn + ".t", why);
      }
      readValue(static_cast<int>(i), t, k, kn);
      before = t;
      beforeText = text;
    }
    return static_cast<std::int32_t>(list->size());
  };
  x.colorKeyCount = keys("color_over_life", "color", [&](int i, float t, const json& k, const std::string& kn) {
    x.colorKeys[i].t = t;
    x.colorKeys[i].color = r.Colour(k, kn, "color", 0.0, 1.0);
  });
  if (v.contains("color_random")) {
    x.hasColorRandom = true;
    x.colorRandom = r.Colour(v, name, "color_random", 0.0, 1.0);
  }
  x.sizeKeyCount = keys("size_over_life", "value", [&](int i, float t, const json& k, const std::string& kn) {
    x.sizeKeys[i].t = t;
    x.sizeKeys[i].value = r.Float(k, kn, "value", 0.0, FLT_MAX);
  });
  field(v, name, "rotation", [&](const json& o, const std::string& on) {
    if (!o.is_object()) return r.Fail(on, "must be an object");
    r.Only(o, on, {"start", "spin"});
    x.hasRotation = true;
    auto range = [&](const char* key, double (&ends)[2]) {
      if (!o.contains(key) || r.Failed()) return;
      const json* pair = r.Array(o, on, key, 2, 2);
      if (!pair) return;
      const std::string pn = Reader::Join(on, key);
      ends[0] = r.Double((*pair)[0], pn + "[0]", -1e9, false, 1e9);
      ends[1] = r.Double((*pair)[1], pn + "[1]", -1e9, false, 1e9);
    };
    range("start", x.rotation.start);
    range("spin", x.rotation.spin);
  });
  field(v, name, "flipbook", [&](const json& o, const std::string& on) {
    if (!o.is_object()) return r.Fail(on, "must be an object");
    r.Only(o, on, {"columns", "rows", "fps", "random_start", "loop"});
    x.hasFlipbook = true;
    Flipbook& fb = x.flipbook;
    field(o, on, "columns", [&](const json& f, const std::string& n) {
      fb.columns = static_cast<std::int32_t>(r.Integer(f, n, 1, FLIPBOOK_CELLS_MAX));
    });
    field(o, on, "rows", [&](const json& f, const std::string& n) {
      fb.rows = static_cast<std::int32_t>(r.Integer(f, n, 1, FLIPBOOK_CELLS_MAX));
    });
    field(o, on, "fps", [&](const json& f, const std::string& n) { fb.fps = r.Double(f, n, 0.0, false, 1e6); });
    field(o, on, "random_start", [&](const json& f, const std::string& n) { fb.randomStart = r.Boolean(f, n); });
    field(o, on, "loop", [&](const json& f, const std::string& n) { fb.loop = r.Boolean(f, n); });
  });
  if (!r.Failed()) out = x;
}

// One emitter object. `extras` null: the document's version has none, so an
// `extras` or `name` field is refused. `emitterName` null: the name is not
// kept (the clipboard's text), so it is not read.
void ReadEmitter(Reader& r, const json& v, const std::string& name, std::size_t textureCount, EmitterRecord& e,
                 EmitterExtras* extras, std::string* emitterName = nullptr) {
  if (!v.is_object()) return r.Fail(name, "must be an object");
  r.OnlyWhenStrict(v, name,
                   {"inUse", "center", "speed", "velocity", "color", "radius", "theta", "theta_offset", "phy",
                    "phy_offset", "life", "textureIndex", "reserved", "extras", "name"});
  e.inUse = static_cast<std::uint8_t>(r.Integer(v, name, "inUse", 0, 255));
  e.center = r.Vector(v, name, "center");
  e.speed = r.Vector(v, name, "speed");
  e.velocity = r.Vector(v, name, "velocity");
  e.color = r.Colour(v, name, "color", -FLT_MAX, FLT_MAX);
  e.radius = r.Float(v, name, "radius");
  e.theta = static_cast<std::int32_t>(r.Integer(v, name, "theta", INT32_MIN, INT32_MAX));
  e.theta_offset = static_cast<std::int32_t>(r.Integer(v, name, "theta_offset", INT32_MIN, INT32_MAX));
  e.phy = static_cast<std::int32_t>(r.Integer(v, name, "phy", INT32_MIN, INT32_MAX));
  e.phy_offset = static_cast<std::int32_t>(r.Integer(v, name, "phy_offset", INT32_MIN, INT32_MAX));
  e.life = static_cast<std::int32_t>(r.Integer(v, name, "life", INT32_MIN, INT32_MAX));
  // Every index names a texture of the file's table.
  const long long maxTexture = textureCount == 0 ? 0 : static_cast<long long>(textureCount) - 1;
  e.textureIndex = static_cast<std::int32_t>(r.Integer(v, name, "textureIndex", 0, maxTexture));
  if (const json* reserved = r.Array(v, name, "reserved", 3, 3)) {
    for (int i = 0; i < 3; ++i)
      e.reserved[i] = static_cast<std::uint8_t>(r.Integer((*reserved)[i], name + ".reserved[" + std::to_string(i) + "]", 0, 255));
  }
  if (const auto it = v.find("extras"); it != v.end() && !r.Failed()) {
    if (!extras) return r.Fail(Reader::Join(name, "extras"), "needs version 2");
    ReadExtras(r, *it, Reader::Join(name, "extras"), *extras);
  }
  if (const auto it = v.find("name"); it != v.end() && emitterName && !r.Failed()) {
    const std::string field = Reader::Join(name, "name");
    if (!extras) return r.Fail(field, "needs version 2");
    if (!it->is_string()) return r.Fail(field, "must be text");
    const std::string text = it->get<std::string>();
    const std::size_t length = Utf8Length(text);
    if (length < 1 || length > static_cast<std::size_t>(EMITTER_NAME_MAX))
      return r.Fail(field, "must be 1 to " + std::to_string(EMITTER_NAME_MAX) + " characters long (it has " +
                               std::to_string(length) + ")");
    if (HasControlCharacter(text)) return r.Fail(field, "must not hold a control character");
    *emitterName = text;
  }
}

// The extras of one emitter as the file holds them (null when it has none),
// checked by reading them back from their text as a reader would: extras
// that would not read back the same (a value out of its range) are refused,
// naming the field, so no file is written that cannot be opened again.
json ExtrasToWrite(Writer& w, const EmitterExtras& extras, const std::string& field) {
  const EmitterExtras x = Canonical(extras);
  if (!HasExtras(x)) return nullptr;
  json o = w.Extras(x, field);
  if (!w.error.empty()) return nullptr;
  Document back;
  std::string notRead;
  Reader r;
  r.numbers = &back.numbers;
  EmitterExtras read;
  if (ParseDocument(o.dump(), back, notRead)) ReadExtras(r, back.root, field, read);
  if (r.Failed()) {
    w.error = r.error;
  } else if (!(read == x)) {
    w.error = field + " would not read back as it is";
  }
  return o;
}

}  // namespace

std::string JsonSyntaxError(std::string_view text) {
  // Reads the text and keeps nothing but where it stops being JSON.
  struct Check {
    std::size_t position = 0;
    std::string token, what;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_object() { return true; }
    bool end_array() { return true; }
    bool key(std::string&) { return true; }
    bool parse_error(std::size_t p, const std::string& t, const nlohmann::detail::exception& e) {
      position = p;
      token = t;
      what = e.what();
      return false;
    }
  } check;
  if (json::sax_parse(text.begin(), text.end(), &check)) return {};
  return std::string(NOT_JSON) + ": " + SyntaxError(text, check.position, check.token, check.what);
}

std::string DefaultEmitterName(int slot) { return "Emitter " + std::to_string(slot); }

bool HasControlCharacter(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20u || c == 0x7F) return true;
  return false;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  return n;
}

bool HasOwnName(const EffectDocument& effect, int slot) {
  const std::string& name = effect.aName[slot];
  return !name.empty() && name != DefaultEmitterName(slot);
}

bool IsUsableView(const Vec3& eye, const Vec3& at, float fov) {
  return FindLookFault(eye, at) == LookFault::None && fov > 0.0f && fov < 180.0f;
}

int EffectFormatVersion(const EffectDocument& effect) {
  if (effect.view.kept) return EFFECT_FORMAT_VERSION;
  for (int i = 0; i < EMITTER_MAX; ++i)
    if (HasOwnName(effect, i)) return EFFECT_FORMAT_VERSION;
  return EffectFormatVersion(static_cast<const Effect&>(effect));
}

int EffectFormatVersion(const Effect& effect) {
  if (effect.particleMax != PARTICLE_MAX) return EFFECT_FORMAT_VERSION;
  for (const EmitterExtras& x : effect.aExtras)
    if (HasExtras(Canonical(x))) return EFFECT_FORMAT_VERSION;
  return EFFECT_FORMAT_VERSION_PLAIN;
}

std::string EncodeEmitterExtras(const EmitterExtras& extras) {
  const EmitterExtras x = Canonical(extras);
  if (!HasExtras(x)) return "{}";
  Writer w;
  return w.Extras(x, "extras").dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string EncodeEmitterText(const EmitterRecord& emitter, const EffectTexture& texture, const EmitterExtras& extras) {
  Writer w;
  json doc = w.Emitter(emitter, "emitter");
  if (const EmitterExtras x = Canonical(extras); HasExtras(x)) doc["extras"] = w.Extras(x, "extras");
  doc["format"] = EMITTER_TEXT_FORMAT_NAME;
  doc["texture"] = json{{"file", texture.file}, {"name", texture.name}};
  return JoinNumberLists(doc.dump(2, ' ', false, json::error_handler_t::replace)) + "\n";
}

bool DecodeEmitterText(std::string_view text, EmitterRecord& emitter, EmitterExtras& extras, EffectTexture& texture,
                       std::string& error) {
  Document parsed;
  std::string notRead;
  bool syntax = false;
  const bool read = ParseDocument(text, parsed, notRead, &syntax);
  const json& doc = parsed.root;
  if (!read || !doc.is_object()) {
    error = read || syntax ? "not an emitter: the text is no JSON object" : notRead;
    return false;
  }
  Reader r;
  r.numbers = &parsed.numbers;
  if (const auto format = doc.find("format"); format != doc.end() && *format != EMITTER_TEXT_FORMAT_NAME)
    r.Fail("format", std::string("must be \"") + EMITTER_TEXT_FORMAT_NAME + "\"");
  EmitterRecord e{};
  EmitterExtras x;
  ReadEmitter(r, doc, "", EFFECT_TEXTURE_MAX, e, &x);
  EffectTexture t;
  if (doc.contains("texture") && !r.Failed()) {
    if (const json* tex = r.Object(doc, "", "texture")) {
      t.file = r.Text(*tex, "texture", "file", true);
      t.name = r.Text(*tex, "texture", "name", true);
    }
  }
  if (r.Failed()) {
    error = r.error;
    return false;
  }
  emitter = e;
  extras = x;
  texture = t;
  return true;
}

bool DecodeEmitterText(std::string_view text, EmitterRecord& emitter, EffectTexture& texture, std::string& error) {
  EmitterExtras dropped;
  return DecodeEmitterText(text, emitter, dropped, texture, error);
}

bool EncodeEffect(const EffectDocument& effect, std::string& text, std::string& error) {
  Writer w;
  const int version = EffectFormatVersion(effect);
  json slots = json::array();
  for (int i = 0; i < EMITTER_MAX; ++i) {
    const std::string field = "emitters.slots[" + std::to_string(i) + "]";
    json slot = w.Emitter(effect.aEmitter[i], field);
    if (json extras = ExtrasToWrite(w, effect.aExtras[i], field + ".extras"); !extras.is_null())
      slot["extras"] = std::move(extras);
    if (HasOwnName(effect, i)) {
      const std::size_t length = Utf8Length(effect.aName[i]);
      if (length > static_cast<std::size_t>(EMITTER_NAME_MAX) && w.error.empty())
        w.error = field + ".name must be 1 to " + std::to_string(EMITTER_NAME_MAX) + " characters long";
      if (HasControlCharacter(effect.aName[i]) && w.error.empty())
        w.error = field + ".name must not hold a control character";
      slot["name"] = effect.aName[i];
    }
    slots.push_back(std::move(slot));
  }
  json textures = json::array();
  for (const EffectTexture& t : effect.textures) textures.push_back(json{{"file", t.file}, {"name", t.name}});
  json doc = {
      {"format", EFFECT_FORMAT_NAME},
      {"version", version},
      {"emitters", {{"count", effect.nEmitterNum}, {"edit_index", effect.nEditIndex}, {"slots", slots}}},
      {"globals",
       {{"gravity", w.Vector(effect.gravity, "globals.gravity")},
        {"ambient", w.Vector(effect.ambient, "globals.ambient")},
        {"rotation", w.Vector(effect.rotation, "globals.rotation")},
        {"add", effect.bAdd},
        {"sub", effect.bSub},
        {"auto_rotation", effect.bAutoRotation},
        {"lighting", effect.bLighting}}},
      {"scene",
       {{"dome",
         {{"position", w.Vector(effect.domePosition, "scene.dome.position")},
          {"radius", w.Number(effect.domeRadius, "scene.dome.radius")},
          {"divisions", effect.domeDivisions}}},
        {"field", w.Grid(effect.field, "scene.field")},
        {"wall", w.Grid(effect.wall, "scene.wall")},
        {"clear_color", w.Colour(effect.clearColor, "scene.clear_color")}}},
      {"textures", textures},
  };
  if (version > EFFECT_FORMAT_VERSION_PLAIN) {
    if ((effect.particleMax < EFFECT_PARTICLE_MIN || effect.particleMax > EFFECT_PARTICLE_MAX) && w.error.empty())
      w.error = "particle_max must lie in " + std::to_string(EFFECT_PARTICLE_MIN) + ".." +
                std::to_string(EFFECT_PARTICLE_MAX);
    doc["particle_max"] = effect.particleMax;
  }
  if (effect.view.kept) {
    if (!IsUsableView(effect.view.eye, effect.view.at, effect.view.fov) && w.error.empty())
      w.error = "view needs an eye apart from the point looked at, the two near enough for a camera, and a field of "
                "view between 0 and 180 degrees";
    doc["view"] = json{{"eye", w.Vector(effect.view.eye, "view.eye")},
                       {"at", w.Vector(effect.view.at, "view.at")},
                       {"fov", w.Number(effect.view.fov, "view.fov")}};
  }
  if (!w.error.empty()) {
    error = w.error;
    return false;
  }
  // Invalid UTF-8 in a name becomes U+FFFD rather than failing the save.
  text = JoinNumberLists(doc.dump(2, ' ', false, json::error_handler_t::replace)) + "\n";
  return true;
}

bool DecodeEffect(std::string_view text, EffectDocument& effect, std::string& error, bool* tooNew) {
  if (tooNew) *tooNew = false;
  Document parsed;
  if (!ParseDocument(text, parsed, error)) return false;
  const json& doc = parsed.root;
  if (!doc.is_object()) {
    error = "not an effect file: the document is no JSON object";
    return false;
  }
  Reader r;
  r.numbers = &parsed.numbers;
  EffectDocument e;
  const std::string format = r.Text(doc, "", "format", true);
  if (!r.Failed() && format != EFFECT_FORMAT_NAME) r.Fail("format", "is \"" + format + "\", not " + EFFECT_FORMAT_NAME);
  const json* version = r.Member(doc, "", "version");
  bool withExtras = false;
  if (version && !r.Failed()) {
    if (!version->is_number_integer() || version->get<long long>() < 1) {
      r.Fail("version", "must be a whole number of 1 or more");
    } else if (version->get<long long>() > EFFECT_FORMAT_VERSION) {
      if (tooNew) *tooNew = true;
      r.Fail("version", std::to_string(version->get<long long>()) + " is newer than this editor reads (" +
                            std::to_string(EFFECT_FORMAT_VERSION) + ")");
    } else {
      withExtras = version->get<long long>() > EFFECT_FORMAT_VERSION_PLAIN;
    }
  }
  r.strict = withExtras;
  r.OnlyWhenStrict(doc, "", {"format", "version", "emitters", "globals", "scene", "textures", "particle_max", "view"});

  // The texture table first: the emitters' indices refer to it.
  if (const json* textures = r.Array(doc, "", "textures", 0, EFFECT_TEXTURE_MAX)) {
    for (std::size_t i = 0; i < textures->size() && !r.Failed(); ++i) {
      const std::string name = "textures[" + std::to_string(i) + "]";
      const json& t = (*textures)[i];
      if (!t.is_object()) {
        r.Fail(name, "must be an object");
        break;
      }
      r.OnlyWhenStrict(t, name, {"file", "name"});
      EffectTexture entry;
      entry.file = r.Text(t, name, "file", false);
      entry.name = r.Text(t, name, "name", false);
      e.textures.push_back(std::move(entry));
    }
  }

  if (const json* emitters = r.Object(doc, "", "emitters")) {
    r.OnlyWhenStrict(*emitters, "emitters", {"count", "edit_index", "slots"});
    e.nEmitterNum = static_cast<int>(r.Integer(*emitters, "emitters", "count", 0, EMITTER_MAX));
    e.nEditIndex = static_cast<int>(r.Integer(*emitters, "emitters", "edit_index", 0, EMITTER_MAX - 1));
    if (const json* slots = r.Array(*emitters, "emitters", "slots", EMITTER_MAX, EMITTER_MAX)) {
      for (int i = 0; i < EMITTER_MAX && !r.Failed(); ++i)
        ReadEmitter(r, (*slots)[i], "emitters.slots[" + std::to_string(i) + "]", e.textures.size(), e.aEmitter[i],
                    withExtras ? &e.aExtras[i] : nullptr, &e.aName[i]);
      // A name that is its slot's default is kept as none, as the editor keeps it.
      for (int i = 0; i < EMITTER_MAX; ++i)
        if (e.aName[i] == DefaultEmitterName(i)) e.aName[i].clear();
    }
  }
  if (const json* globals = r.Object(doc, "", "globals")) {
    r.OnlyWhenStrict(*globals, "globals",
                     {"gravity", "ambient", "rotation", "add", "sub", "auto_rotation", "lighting"});
    e.gravity = r.Vector(*globals, "globals", "gravity");
    e.ambient = r.Vector(*globals, "globals", "ambient");
    e.rotation = r.Vector(*globals, "globals", "rotation");
    e.bAdd = r.Boolean(*globals, "globals", "add");
    e.bSub = r.Boolean(*globals, "globals", "sub");
    e.bAutoRotation = r.Boolean(*globals, "globals", "auto_rotation");
    e.bLighting = r.Boolean(*globals, "globals", "lighting");
  }
  if (const json* scene = r.Object(doc, "", "scene")) {
    r.OnlyWhenStrict(*scene, "scene", {"dome", "field", "wall", "clear_color"});
    if (const json* dome = r.Object(*scene, "scene", "dome")) {
      r.OnlyWhenStrict(*dome, "scene.dome", {"position", "radius", "divisions"});
      e.domePosition = r.Vector(*dome, "scene.dome", "position");
      e.domeRadius = r.Float(*dome, "scene.dome", "radius", 1e-6, 1e6);
      e.domeDivisions = static_cast<unsigned int>(
          r.Integer(*dome, "scene.dome", "divisions", DOME_DIVISION_MIN, DOME_DIVISION_MAX));
    }
    e.field = r.Grid(*scene, "scene", "field");
    e.wall = r.Grid(*scene, "scene", "wall");
    e.clearColor = r.Colour(*scene, "scene", "clear_color", 0.0, 1.0);
  }
  // The pool: version 2 may ask for a larger one; version 1 has the default.
  if (doc.contains("particle_max") && !r.Failed()) {
    if (!withExtras)
      r.Fail("particle_max", "needs version 2");
    else
      e.particleMax = static_cast<int>(r.Integer(doc, "", "particle_max", EFFECT_PARTICLE_MIN, EFFECT_PARTICLE_MAX));
  }
  // The kept camera: version 2 only.
  if (doc.contains("view") && !r.Failed()) {
    if (!withExtras) {
      r.Fail("view", "needs version 2");
    } else if (const json* view = r.Object(doc, "", "view")) {
      r.Only(*view, "view", {"eye", "at", "fov"});
      e.view.eye = r.Vector(*view, "view", "eye");
      e.view.at = r.Vector(*view, "view", "at");
      if (const json* fov = r.Member(*view, "view", "fov")) e.view.fov = r.Amount(*fov, "view.fov", 0.0, true, 180.0);
      if (!r.Failed() && !(e.view.fov < 180.0f)) r.Fail("view.fov", "must be more than 0 and less than 180");
      const LookFault fault = r.Failed() ? LookFault::None : FindLookFault(e.view.eye, e.view.at);
      if (fault == LookFault::SamePoint) r.Fail("view.at", "must differ from view.eye");
      if (fault == LookFault::Overflow) r.Fail("view.at", "lies too far from view.eye (or both too far out) for a camera");
      e.view.kept = !r.Failed();
    }
  }
  if (r.Failed()) {
    error = r.error;
    return false;
  }
  effect = std::move(e);
  return true;
}

}  // namespace glfx
