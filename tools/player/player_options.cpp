/*
 * Turns the command line into Options in one pass: each switch either sets a flag or takes the
 * next argument as its value, later switches override earlier ones, and the first bare argument
 * becomes the effect file. Values go through small strict parsers that return an error text, empty
 * on success, and most write Options only once the whole value is good. After the pass,
 * combinations that make no sense are refused unless --help was given. UsageText is the matching
 * help.
 */
#include "player_options.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include <glimmerloom/glfx.h>

namespace player {
namespace {

constexpr long long MAX_SIDE = 4096;

// Echoes a value in quotes, cut to its first 60 characters with ... after, so a long argument does
// not flood the message.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  out.append(s.substr(0, 60));
  if (s.size() > 60) out += "...";
  return out + '"';
}

// Takes the whole string as a base-10 integer only: no leading '+', spaces or trailing text, and
// nothing outside long long's range.
bool WholeNumber(std::string_view s, long long& out) {
  if (s.empty() || s[0] == '+') return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

bool Decimal(std::string_view s, float& out) {
  if (s.empty() || s[0] == '+') return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // inf and nan parse as floats but are refused by the isfinite test.
  return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Size(std::string_view value, Options& o) {
  // Splits at the first x or X; 256x256 gives 256 and 256, while 0x10 parses but fails the range
  // check below.
  const std::size_t x = value.find_first_of("xX");
  long long w = 0, h = 0;
  if (x == std::string_view::npos || !WholeNumber(value.substr(0, x), w) || !WholeNumber(value.substr(x + 1), h))
    return "--export-size: " + Quoted(value) + " is not WIDTHxHEIGHT (for example 256x256)";
  if (w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE)
    return "--export-size: " + Quoted(value) + " is out of range 1x1.." + std::to_string(MAX_SIDE) + "x" +
           std::to_string(MAX_SIDE);
  o.hasSize = true;
  o.width = static_cast<int>(w);
  o.height = static_cast<int>(h);
  return {};
}

std::string Background(std::string_view value, Options& o) {
  // Every --background first clears transparency, so the last one given decides.
  o.transparent = value == "transparent";
  if (o.transparent) return {};
  if (value == "black") {
    o.backgroundRgb = 0x000000;
    return {};
  }
  if (value == "white") {
    o.backgroundRgb = 0xFFFFFF;
    return {};
  }
  std::string_view hex = value;
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  std::uint32_t rgb = 0;
  bool ok = hex.size() == 6;
  for (char c : hex) {
    const int d = HexDigit(c);
    ok = ok && d >= 0;
    // A bad digit still shifts in a zero but clears ok, so the whole value is refused; six good
    // digits fill exactly 24 bits, as #FF8800 gives 0xFF8800.
    rgb = (rgb << 4) | static_cast<std::uint32_t>(d < 0 ? 0 : d);
  }
  if (!ok) return "--background: " + Quoted(value) + " is not transparent, black, white or a colour #RRGGBB";
  o.backgroundRgb = rgb;
  return {};
}

std::string Camera(std::string_view value, Options& o) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = value.find(',', start);
    // Every comma starts a new part, so 1,,2 holds an empty part that Decimal refuses.
    parts.push_back(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  float v[7] = {};
  // Six numbers keep the current field of view; a seventh replaces it.
  bool ok = parts.size() == 6 || parts.size() == 7;
  for (std::size_t i = 0; ok && i < parts.size(); ++i) ok = Decimal(parts[i], v[i]);
  if (!ok)
    return "--camera: " + Quoted(value) + " is not EYE_X,EYE_Y,EYE_Z,AT_X,AT_Y,AT_Z[,FOV] (for example 0,5,-20,0,5,0)";
  if (v[0] == v[3] && v[1] == v[4] && v[2] == v[5]) return "--camera: the eye and the point looked at are the same";
  // A view straight down takes another up axis (glfx_look_at); numbers whose
  // view overflows would show nothing at all.
  const float eye[3] = {v[0], v[1], v[2]}, at[3] = {v[3], v[4], v[5]}, up[3] = {0.0f, 1.0f, 0.0f};
  float view[16];
  glfx_look_at(eye, at, up, view);
  bool finite = true;
  for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(at[i] - eye[i]);
  for (const float e : view) finite = finite && std::isfinite(e);
  if (!finite) return "--camera: the eye and the point looked at lie too far apart (or too far out) for a camera";
  // Both ends are excluded, so 0 and 180 are refused.
  if (parts.size() == 7 && !(v[6] > 0.0f && v[6] < 180.0f))
    return "--camera: the field of view must lie between 0 and 180 degrees";
  o.hasCamera = true;
  for (int i = 0; i < 3; ++i) {
    o.eye[i] = v[i];
    o.lookAt[i] = v[3 + i];
  }
  if (parts.size() == 7) o.fov = v[6];
  return {};
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  // Options start from their defaults on every call, so nothing from an earlier parse survives.
  o = Options{};
  bool hasScreenshot = false, hasFrames = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument as the value and moves i past it; with no argument left it sets the
    // error and fails.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + ": a value is missing";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--frames") {
      if (!value(v)) return false;
      long long n = 0;
      if (!WholeNumber(v, n) || n < 0 || n > 100000000) {
        error = "--frames: " + Quoted(v) + " is not a whole number of updates (0..100000000)";
        return false;
      }
      o.frames = n;
      hasFrames = true;
    } else if (arg == "--screenshot") {
      if (!value(v)) return false;
      o.screenshot = v;
      hasScreenshot = true;
      if (o.screenshot.empty()) {
        error = "--screenshot: no file named";
        return false;
      }
    } else if (arg == "--seed") {
      if (!value(v)) return false;
      long long n = 0;
      if (!WholeNumber(v, n) || n < 0 || n > 0xFFFFFFFFll) {
        error = "--seed: " + Quoted(v) + " is not a whole number 0..4294967295";
        return false;
      }
      o.hasSeed = true;
      o.seed = static_cast<std::uint32_t>(n);
    } else if (arg == "--export-size" || arg == "--background" || arg == "--camera") {
      if (!value(v)) return false;
      // Each parser returns its error text, so an empty string means the value was taken.
      error = arg == "--export-size" ? Size(v, o) : arg == "--background" ? Background(v, o) : Camera(v, o);
      if (!error.empty()) return false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = std::string(arg) + ": not a switch of the player (see --help)";
      return false;
    } else if (o.file.empty()) {
      o.file = arg;
    } else {
      error = Quoted(arg) + ": only one effect file is played";
      return false;
    }
  }
  // --help skips the checks below, so it works even without a file.
  if (o.help) return true;
  if (o.file.empty()) {
    error = "no effect file given (glimmerloom-player FILE.glfx)";
    return false;
  }
  if (o.headless && !hasScreenshot) {
    error = "--headless: a picture is its only output; name it with --screenshot FILE.png";
    return false;
  }
  // Both switches belong only to the headless picture; when both are given the message names
  // --screenshot.
  if (!o.headless && (hasScreenshot || hasFrames)) {
    error = std::string(hasScreenshot ? "--screenshot" : "--frames") + ": only with --headless";
    return false;
  }
  return true;
}

std::string UsageText() {
  return "usage: glimmerloom-player [switches] FILE.glfx|FILE.bin\n"
         "Plays an effect in a window, in real time, and plays it again from the start whenever the\n"
         "file changes on disk. Drag with any mouse button to orbit, turn the wheel to come closer or\n"
         "go away, Escape or the close box to quit.\n"
         "\n"
         "  --seed S                random numbers from S (default: from the clock)\n"
         "  --camera EX,EY,EZ,AX,AY,AZ[,FOV]  eye, point looked at and field of view in degrees\n"
         "                          (default: the editor's start camera 0,12,-50,0,0,0,60)\n"
         "  --export-size WxH       size of the picture (default 256x256) or of the window (1280x720)\n"
         "  --background B          transparent (default for pictures), black, white or #RRGGBB;\n"
         "                          a window shows transparent as black\n"
         "  --headless              no window: N updates, then one picture, then quit\n"
         "  --frames N              with --headless: the fixed 16 ms updates before the picture (default 0)\n"
         "  --screenshot FILE.png   with --headless: where the picture goes\n"
         "  --help                  this text\n";
}

}  // namespace player
