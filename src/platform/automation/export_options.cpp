/*
 * Parses and checks the export switches of the command line into an ExportOptions. ApplyExportKind
 * and ApplyExportValue each take one switch as it is read and hand its value to a small parser
 * (Count, Size, Background, Camera) that writes the fields and returns one line of error text, or
 * empty on success. CheckExportOptions runs once the whole line is read and checks the switches
 * against each other, using SheetGrid to find how large a sprite sheet would be.
 */
#include "platform/automation/export_options.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "glfx/math.h"

namespace plat {
namespace {

// Error messages quote the value cut to 60 characters with "..." after it, so a huge argument
// still gives a short one-line message.
std::string Quoted(std::string_view s) {
  constexpr std::size_t kMax = 60;
  std::string out = "\"";
  out.append(s.substr(0, kMax));
  if (s.size() > kMax) out += "...";
  return out + '"';
}

// The whole string must parse: from_chars has to use every character, so "12x" and "" fail, and a
// value too large for long long fails through its error code.
bool WholeNumber(std::string_view s, long long& out) {
  if (s.empty() || s[0] == '+') return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// from_chars also reads "inf" and "nan", so the isfinite test is what refuses them.
bool Decimal(std::string_view s, float& out) {
  if (s.empty() || s[0] == '+') return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

// A whole number in [lo, hi] for the switch `name`.
std::string Count(std::string_view name, std::string_view value, long long lo, long long hi, int& out) {
  // Parsing into a long long first means a value like 99999999999 is reported as out of range
  // instead of wrapping; every caller's hi fits in an int, so the cast below keeps the value.
  long long n = 0;
  if (!WholeNumber(value, n)) return std::string(name) + ": " + Quoted(value) + " is not a whole number";
  if (n < lo || n > hi)
    return std::string(name) + ": " + Quoted(value) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi);
  out = static_cast<int>(n);
  return {};
}

// Returns -1 for any character that is not a hex digit, in either case.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Empty fields are kept, so "1,,2" gives three parts and "" gives one empty part, which Decimal
// then refuses; the result always has at least one part.
std::vector<std::string_view> SplitCommas(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = s.find(',', start);
    parts.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

// Splits at the first 'x' or 'X': "256x256" gives 256 by 256, while "256x" and "x256" fail because
// one side is empty.
std::string Size(std::string_view name, std::string_view value, ExportOptions& out) {
  const std::size_t x = value.find_first_of("xX");
  long long w = 0, h = 0;
  if (x == std::string_view::npos || !WholeNumber(value.substr(0, x), w) || !WholeNumber(value.substr(x + 1), h))
    return std::string(name) + ": " + Quoted(value) + " is not WIDTHxHEIGHT (for example 256x256)";
  if (w < 1 || h < 1 || w > EXPORT_MAX_SIDE || h > EXPORT_MAX_SIDE)
    return std::string(name) + ": " + Quoted(value) + " is out of range 1x1.." + std::to_string(EXPORT_MAX_SIDE) + "x" +
           std::to_string(EXPORT_MAX_SIDE);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  return {};
}

// Keywords are checked first, then six hex digits with an optional '#': "#3366cc" gives rgb
// 0x3366CC and then ARGB 0xFF3366CC.
std::string Background(std::string_view name, std::string_view value, ExportOptions& out) {
  out.hasBackground = true;
  if (value == "transparent") {
    out.transparent = true;
    return {};
  }
  out.transparent = false;
  if (value == "black") {
    out.backgroundArgb = 0xFF000000u;
    return {};
  }
  if (value == "white") {
    out.backgroundArgb = 0xFFFFFFFFu;
    return {};
  }
  std::string_view hex = value;
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  std::uint32_t rgb = 0;
  // The length is checked before the digits, and the loop still runs to the end; a bad digit adds
  // 0, and only ok decides whether the value is used.
  bool ok = hex.size() == 6;
  for (char c : hex) {
    const int d = HexDigit(c);
    if (d < 0) ok = false;
    rgb = (rgb << 4) | static_cast<std::uint32_t>(d < 0 ? 0 : d);
  }
  if (!ok)
    return std::string(name) + ": " + Quoted(value) + " is not transparent, black, white or a colour #RRGGBB";
  // The alpha byte is always set to opaque; only "transparent" gives a clear background.
  out.backgroundArgb = 0xFF000000u | rgb;
  return {};
}

std::string Camera(std::string_view name, std::string_view value, ExportOptions& out) {
  const std::vector<std::string_view> parts = SplitCommas(value);
  float v[7] = {};
  bool ok = parts.size() == 6 || parts.size() == 7;
  // Stops at the first part that is not a finite decimal; with six parts v[6] keeps its zero.
  for (std::size_t i = 0; ok && i < parts.size(); ++i) ok = Decimal(parts[i], v[i]);
  if (!ok)
    return std::string(name) + ": " + Quoted(value) +
           " is not EYE_X,EYE_Y,EYE_Z,AT_X,AT_Y,AT_Z[,FOV] (for example 0,5,-20,0,5,0)";
  // A view straight down is drawn with another up axis; one the camera's arithmetic cannot hold is refused.
  switch (glfx::FindLookFault(glfx::Vec3(v[0], v[1], v[2]), glfx::Vec3(v[3], v[4], v[5]))) {
    case glfx::LookFault::None: break;
    case glfx::LookFault::SamePoint: return std::string(name) + ": the eye and the point looked at are the same";
    case glfx::LookFault::NotFinite:
    case glfx::LookFault::Overflow:
      return std::string(name) + ": the eye and the point looked at lie too far apart (or too far out) for a camera";
  }
  // The field of view is an open interval, so 90 is accepted and both 0 and 180 are refused.
  if (parts.size() == 7 && !(v[6] > 0.0f && v[6] < 180.0f))
    return std::string(name) + ": the field of view must lie between 0 and 180 degrees";
  out.hasCamera = true;
  for (int i = 0; i < 3; ++i) {
    out.eye[i] = v[i];
    out.lookAt[i] = v[3 + i];
  }
  out.fov = parts.size() == 7 ? v[6] : 0.0f;
  return {};
}

}  // namespace

// --export itself is not listed here; its kind goes through ApplyExportKind.
bool IsExportValueSwitch(std::string_view name) {
  return name == "--export-size" || name == "--export-frames" || name == "--export-every" ||
         name == "--export-warmup" || name == "--background" || name == "--camera" || name == "--alpha";
}

// Matches the exact switch name; --export-frames and --export-every take 1..100000, and
// --export-warmup takes 0..1000000, so it may be zero.
std::string ApplyExportValue(std::string_view name, std::string_view value, ExportOptions& out) {
  if (name == "--export-size") return Size(name, value, out);
  if (name == "--export-frames") return Count(name, value, 1, 100000, out.frames);
  if (name == "--export-every") return Count(name, value, 1, 100000, out.every);
  if (name == "--export-warmup") return Count(name, value, 0, 1000000, out.warmup);
  if (name == "--background") return Background(name, value, out);
  if (name == "--camera") return Camera(name, value, out);
  if (name == "--alpha") {
    if (value != "straight" && value != "premultiplied")
      return std::string(name) + ": " + Quoted(value) + " is not straight or premultiplied";
    out.premultiplied = value == "premultiplied";
    return {};
  }
  // Reached only when the caller passes a name that IsExportValueSwitch would refuse.
  return std::string(name) + ": not an export switch";
}

// An unknown kind leaves out.kind as it was.
std::string ApplyExportKind(std::string_view value, ExportOptions& out) {
  if (value == "frames") out.kind = ExportKind::Frames;
  else if (value == "sheet") out.kind = ExportKind::Sheet;
  else if (value == "gif") out.kind = ExportKind::Gif;
  else return "--export: " + Quoted(value) + " is not one of frames, sheet, gif";
  return {};
}

// Takes the smallest column count whose square covers the frames, then just enough rows: 10 frames
// give 4 columns (9 < 10, 16 >= 10) and 3 rows, and 1 frame gives 1x1.
void SheetGrid(int frames, int& columns, int& rows) {
  columns = 1;
  while (columns * columns < frames) ++columns;
  rows = (frames + columns - 1) / columns;
}

// The checks run in order and the first failure is returned, so with no --export only the stray
// framing switch is reported.
std::string CheckExportOptions(const Options& options, const std::string& framingSwitch) {
  const ExportOptions& e = options.exporting;
  if (e.kind == ExportKind::None) {
    if (!framingSwitch.empty()) return framingSwitch + ": only means something with --export";
    return {};
  }
  if (options.frames > 0) return "--frames: an export sets the run's length itself (see --export-frames)";
  if (e.premultiplied && e.kind == ExportKind::Gif)
    return "--alpha premultiplied: a GIF's pixels are either opaque or clear, it has no alpha to premultiply";
  if (e.kind == ExportKind::Sheet) {
    int columns = 0, rows = 0;
    SheetGrid(e.frames, columns, rows);
    // The products are taken in long long: 100 frames of 2048x2048 make a 10x10 grid of
    // 20480x20480 pixels, which is refused, while 64 frames of 256x256 make 2048x2048, which
    // passes.
    const long long w = static_cast<long long>(columns) * e.width, h = static_cast<long long>(rows) * e.height;
    if (w > SHEET_MAX_SIDE || h > SHEET_MAX_SIDE)
      return "--export-frames: a sheet of " + std::to_string(e.frames) + " frames of " + std::to_string(e.width) + "x" +
             std::to_string(e.height) + " would be " + std::to_string(w) + "x" + std::to_string(h) +
             " pixels (at most " + std::to_string(SHEET_MAX_SIDE) + " a side)";
  }
  return {};
}

}  // namespace plat
