/*
 * Writes an effect as a self-contained C header. The prefix for every name comes from the header's
 * file name. The record type GLFX_EMITTER and the extras types are each wrapped in their own
 * #ifndef guard, so several effect headers can be included together. The text is built in this
 * order: the emitter array, the globals and clear colour, the motion and look tables (only for a
 * version above 1), then the texture file list. Every number passes through one Literals object,
 * which remembers the first value that is not finite. The text is handed back only if no such
 * value turned up.
 */
#include "editor/effect_header.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Changes ASCII letters only; every other byte is left as it is.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Plain ASCII ranges with no locale, so no byte of a UTF-8 character ever counts as a letter.
bool IsLetterOrDigit(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// FNV-1a, 32 bits: a simple hash that stays the same on every build and
// machine, so a header made again from the same file name declares the same
// names.
std::uint32_t Fnv1a(const std::string& bytes) {
  // The 32-bit FNV-1a offset basis; each byte is XORed in and then multiplied by the FNV prime,
  // wrapping modulo 2^32 as unsigned arithmetic does.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// The header's numbers as C literals; the first value that is not finite
// (which no C literal can hold) stops the header, named as the effect file
// names it.
struct Literals {
  // Holds only the first failure, with its field path; later non-finite values leave it as it is.
  std::string error;

  // The shortest digits that read back as `v` ("0.9f", not "0.899999976f"),
  // with ".0" when they hold neither a point nor an exponent ("5.0f").
  std::string Float(float v, const std::string& field) {
    // A non-finite value writes a placeholder so building can go on, but error makes the whole
    // header be refused.
    if (!std::isfinite(v)) {
      if (error.empty()) error = field + ": " + std::to_string(v) + " is not a finite number";
      return "0.0f";
    }
    char buffer[32];
    // std::to_chars without a format gives the shortest digits that round-trip. For example, 5.0f
    // gives "5", which becomes "5.0f", and 1e20f gives "1e+20", which already holds an 'e' and
    // only gets the suffix.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    // If conversion fails, "0" is used, and it becomes "0.0f".
    std::string s = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
  }
  // "{x, y, z}" and "{r, g, b, a}", each named field[i].
  std::string List(const float* values, int count, const std::string& field) {
    // Each element is named field[i], so an error points at the exact element, such as
    // "emitters.slots[2].color[3]".
    std::string s = "{";
    for (int i = 0; i < count; ++i) {
      if (i > 0) s += ", ";
      s += Float(values[i], field + "[" + std::to_string(i) + "]");
    }
    return s + "}";
  }
  // The shortest digits that read back as the double `v`.
  std::string Double(double v, const std::string& field) {
    if (!std::isfinite(v)) {
      if (error.empty()) error = field + ": " + std::to_string(v) + " is not a finite number";
      return "0.0";
    }
    char buffer[40];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string s = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
  }
  std::string Vector(const D3DXVECTOR3& v, const std::string& field) {
    // x, y, z order matches the float[3] members of the generated structs.
    const float values[] = {v.x, v.y, v.z};
    return List(values, 3, field);
  }
  std::string Colour(const D3DXCOLOR& c, const std::string& field) {
    // r, g, b, a order, as the color[4] comments in the generated structs state.
    const float values[] = {c.r, c.g, c.b, c.a};
    return List(values, 4, field);
  }
};

// A C string literal: printable ASCII as it is (with \ and " and ? escaped,
// so no trigraph forms), everything else, UTF-8 bytes included, as octal
// escapes of three digits, which never run into the next character.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\\' || c == '"' || c == '?') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      // Always three octal digits. Byte 0xE7 becomes "\347", and a digit after it cannot join the
      // escape, because an octal escape ends after three digits.
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\"";
}

// A comment's text: no "*/" can end it early, and no line break.
std::string CommentText(const std::string& text) {
  std::string out;
  for (char c : text) {
    // CR and LF become spaces, so a name cannot break the comment's line layout.
    if (c == '\n' || c == '\r') c = ' ';
    if (c == '/' && !out.empty() && out.back() == '*') out += ' ';
    out += c;
  }
  return out;
}

// The birth-and-motion extras of every emitter that has them, as an array of
// their own type beside the records (which stay as they are).
std::string MotionExtras(const EFFECT& e, const std::string& p, const std::string& P, Literals& l) {
  std::string h;
  // The guard lets the first header define these types and makes every later header skip them.
  h += "#ifndef GLFX_EMITTER_MOTION_DEFINED\n#define GLFX_EMITTER_MOTION_DEFINED\n";
  h += "typedef struct GLFX_BURST {\n";
  h += "  double time;      /* seconds from the start of each loop */\n";
  h += "  int count;        /* particles */\n";
  h += "  double interval;  /* seconds between repeats */\n";
  h += "  int cycles;       /* repeats in all; 0: endless */\n";
  h += "} GLFX_BURST;\n";
  h += "typedef struct GLFX_EMITTER_MOTION {\n";
  h += "  int slot;               /* the emitter slot these belong to */\n";
  h += "  int blend;              /* 0 the effect's, 1 alpha, 2 additive, 3 subtractive */\n";
  h += "  int sort;               /* 0 pool order, 1 back to front */\n";
  h += "  int has_rate;           /* 0: one particle per update */\n";
  h += "  double rate;            /* particles a second */\n";
  h += "  int burst_count;\n";
  h += "  GLFX_BURST bursts[16];\n";
  h += "  int has_duration;       /* 0: endless */\n";
  h += "  double duration;        /* seconds, from the delay on */\n";
  h += "  int loop;\n";
  h += "  double delay;           /* seconds */\n";
  h += "  double prewarm;         /* seconds played at once when the emitter starts */\n";
  h += "  float life_random;      /* +- updates */\n";
  h += "  float radius_random;    /* +- units */\n";
  h += "  int shape;              /* 0 point, 1 sphere, 2 circle, 3 box, 4 cone */\n";
  h += "  float shape_radius;\n";
  h += "  float shape_size[3];    /* a box's full edges */\n";
  h += "  float shape_angle;      /* a cone's half-angle, degrees */\n";
  h += "  int shape_surface;\n";
  h += "  float acceleration[3];  /* units per update squared */\n";
  h += "  float drag;             /* fraction of speed lost per update */\n";
  h += "  int has_noise;\n";
  h += "  float noise_strength;   /* units per update */\n";
  h += "  float noise_frequency;  /* per unit */\n";
  h += "} GLFX_EMITTER_MOTION;\n#endif\n\n";

  // One row; an empty table still needs one element in C: slot -1, never read.
  auto row = [&l](int slot, const glfx::EmitterExtras& x) {
    // f is the field path as the effect file names it, so an error reads like
    // "emitters.slots[4].extras.rate".
    const std::string f = "emitters.slots[" + std::to_string(slot) + "].extras";
    std::string bursts = "{";
    // Every burst slot up to BURST_MAX is written, used or not; burst_count says how many are
    // meaningful.
    for (int b = 0; b < glfx::BURST_MAX; ++b) {
      const glfx::Burst& u = x.bursts[b];
      const std::string bf = f + ".bursts[" + std::to_string(b) + "]";
      bursts += (b > 0 ? ", {" : "{") + l.Double(u.time, bf + ".time") + ", " + std::to_string(u.count) + ", " +
                l.Double(u.interval, bf + ".interval") + ", " + std::to_string(u.cycles) + "}";
    }
    bursts += "}";
    const float size[3] = {x.shape.size.x, x.shape.size.y, x.shape.size.z};
    // The initializer is positional, so its values must keep the exact member order of
    // GLFX_EMITTER_MOTION written above. A field added to one must be added to the other at the
    // same place.
    return "  {" + std::to_string(slot) + ", " + std::to_string(static_cast<int>(x.blend)) + ", " +
           std::to_string(static_cast<int>(x.sort)) + ", " + std::to_string(x.hasRate ? 1 : 0) + ", " +
           l.Double(x.rate, f + ".rate") + ", " + std::to_string(x.burstCount) + ", " + bursts + ", " +
           std::to_string(x.hasDuration ? 1 : 0) + ", " + l.Double(x.duration, f + ".duration") + ", " +
           std::to_string(x.loop ? 1 : 0) + ", " + l.Double(x.delay, f + ".delay") + ", " +
           l.Double(x.prewarm, f + ".prewarm") + ", " + l.Float(x.lifeRandom, f + ".life_random") + ", " +
           l.Float(x.radiusRandom, f + ".radius_random") + ", " + std::to_string(static_cast<int>(x.shape.kind)) +
           ", " + l.Float(x.shape.radius, f + ".shape.radius") + ", " + l.List(size, 3, f + ".shape.size") + ", " +
           l.Float(x.shape.angle, f + ".shape.angle") + ", " + std::to_string(x.shape.surface ? 1 : 0) + ", " +
           l.Vector(x.acceleration, f + ".acceleration") + ", " + l.Float(x.drag, f + ".drag") + ", " +
           std::to_string(x.hasNoise ? 1 : 0) + ", " + l.Float(x.noise.strength, f + ".noise.strength") + ", " +
           l.Float(x.noise.frequency, f + ".noise.frequency") + "},\n";
  };
  std::string rows;
  int count = 0;
  for (int i = 0; i < EMITTER_MAX; ++i) {
    if (!glfx::HasExtras(e.aExtras[i])) continue;
    ++count;
    rows += row(i, e.aExtras[i]);
  }
  // With no emitter that has extras, one default row with slot -1 fills the required single
  // element, and MOTION_COUNT stays 0.
  if (count == 0) rows = row(-1, glfx::EmitterExtras{});
  // The particle pool size is written only here, so it appears only in headers that have extras.
  h += "#define " + P + "_PARTICLE_MAX " + std::to_string(e.particleMax) + "\n";
  h += "#define " + P + "_MOTION_COUNT " + std::to_string(count) + "\n";
  h += "static const GLFX_EMITTER_MOTION " + p + "_motion[" + P + "_MOTION_COUNT > 0 ? " + P +
       "_MOTION_COUNT : 1] = {\n" + rows + "};\n\n";
  return h;
}

// The look extras (colour and size over life, random start colour, spin,
// flipbook) of every emitter that has them, as an array of their own type.
std::string LookExtras(const EFFECT& e, const std::string& p, const std::string& P, Literals& l) {
  std::string h;
  h += "#ifndef GLFX_EMITTER_LOOK_DEFINED\n#define GLFX_EMITTER_LOOK_DEFINED\n";
  h += "typedef struct GLFX_COLOR_KEY {\n";
  h += "  float t;         /* age, 0..1 */\n";
  h += "  float color[4];  /* r, g, b, a multiplying the start colour */\n";
  h += "} GLFX_COLOR_KEY;\n";
  h += "typedef struct GLFX_SIZE_KEY {\n";
  h += "  float t;         /* age, 0..1 */\n";
  h += "  float value;     /* factor of the radius */\n";
  h += "} GLFX_SIZE_KEY;\n";
  h += "typedef struct GLFX_EMITTER_LOOK {\n";
  h += "  int slot;                     /* the emitter slot these belong to */\n";
  h += "  int color_key_count;          /* 0: the record's fade */\n";
  h += "  GLFX_COLOR_KEY color_keys[8];\n";
  h += "  int has_color_random;\n";
  h += "  float color_random[4];        /* start colour uniform between the record's and this */\n";
  h += "  int size_key_count;           /* 0: the record's radius */\n";
  h += "  GLFX_SIZE_KEY size_keys[8];\n";
  h += "  int has_rotation;\n";
  h += "  double rotation_start[2];     /* degrees, min and max */\n";
  h += "  double rotation_spin[2];      /* degrees a second, min and max */\n";
  h += "  int has_flipbook;\n";
  h += "  int flipbook_columns;\n";
  h += "  int flipbook_rows;\n";
  h += "  double flipbook_fps;          /* 0: over the particle's life */\n";
  h += "  int flipbook_random_start;\n";
  h += "  int flipbook_loop;\n";
  h += "} GLFX_EMITTER_LOOK;\n#endif\n\n";

  auto row = [&l](int slot, const glfx::EmitterExtras& x) {
    const std::string f = "emitters.slots[" + std::to_string(slot) + "].extras";
    std::string colors = "{", sizes = "{";
    // Both curves write all CURVE_KEYS_MAX keys; color_key_count and size_key_count say how many
    // are in use.
    for (int k = 0; k < glfx::CURVE_KEYS_MAX; ++k) {
      const glfx::ColorKey& c = x.colorKeys[k];
      const float rgba[4] = {c.color.r, c.color.g, c.color.b, c.color.a};
      const std::string cf = f + ".color_over_life[" + std::to_string(k) + "]";
      colors += (k > 0 ? ", {" : "{") + l.Float(c.t, cf + ".t") + ", " + l.List(rgba, 4, cf + ".color") + "}";
      const glfx::SizeKey& z = x.sizeKeys[k];
      const std::string sf = f + ".size_over_life[" + std::to_string(k) + "]";
      sizes += (k > 0 ? ", {" : "{") + l.Float(z.t, sf + ".t") + ", " + l.Float(z.value, sf + ".value") + "}";
    }
    colors += "}";
    sizes += "}";
    const float random[4] = {x.colorRandom.r, x.colorRandom.g, x.colorRandom.b, x.colorRandom.a};
    const glfx::EmitterRotation& r = x.rotation;
    const glfx::Flipbook& fb = x.flipbook;
    // Positional again: the values must follow the member order of GLFX_EMITTER_LOOK exactly,
    // rotation and spin as {min, max} pairs.
    return "  {" + std::to_string(slot) + ", " + std::to_string(x.colorKeyCount) + ", " + colors + ", " +
           std::to_string(x.hasColorRandom ? 1 : 0) + ", " + l.List(random, 4, f + ".color_random") + ", " +
           std::to_string(x.sizeKeyCount) + ", " + sizes + ", " + std::to_string(x.hasRotation ? 1 : 0) + ", {" +
           l.Double(r.start[0], f + ".rotation.start[0]") + ", " + l.Double(r.start[1], f + ".rotation.start[1]") +
           "}, {" + l.Double(r.spin[0], f + ".rotation.spin[0]") + ", " + l.Double(r.spin[1], f + ".rotation.spin[1]") +
           "}, " + std::to_string(x.hasFlipbook ? 1 : 0) + ", " + std::to_string(fb.columns) + ", " +
           std::to_string(fb.rows) + ", " + l.Double(fb.fps, f + ".flipbook.fps") + ", " +
           std::to_string(fb.randomStart ? 1 : 0) + ", " + std::to_string(fb.loop ? 1 : 0) + "},\n";
  };
  std::string rows;
  int count = 0;
  for (int i = 0; i < EMITTER_MAX; ++i) {
    if (!glfx::HasLook(e.aExtras[i])) continue;
    ++count;
    rows += row(i, e.aExtras[i]);
  }
  // As with motion, an effect without look data still gets one unread slot -1 row.
  if (count == 0) rows = row(-1, glfx::EmitterExtras{});
  h += "#define " + P + "_LOOK_COUNT " + std::to_string(count) + "\n";
  h += "static const GLFX_EMITTER_LOOK " + p + "_look[" + P + "_LOOK_COUNT > 0 ? " + P + "_LOOK_COUNT : 1] = {\n" +
       rows + "};\n\n";
  return h;
}

}  // namespace

// Builds the C identifier prefix from the header name's stem. Each disallowed ASCII byte becomes
// '_', and each multi-byte UTF-8 character becomes a single '_'.
std::string EffectHeaderPrefix(const std::string& headerName) {
  const std::filesystem::path path(headerName);
  const std::string stem = path.stem().string();
  std::string out;
  bool inCharacter = false;  // within a character of several UTF-8 bytes: one '_' for all of them
  for (unsigned char c : stem) {
    // A continuation byte (10xxxxxx) that follows a byte of 0x80 or above adds nothing more; with
    // "炎.h" the three-byte stem yields a single "_".
    if ((c & 0xC0) == 0x80 && inCharacter) continue;
    inCharacter = c >= 0x80;
    out += IsLetterOrDigit(c) ? static_cast<char>(c) : '_';
  }
  // An empty stem, as in ".h", falls back to "effect".
  if (out.empty()) out = "effect";
  // A leading digit gets '_' in front of it, so "3d.h" gives "_3d".
  if (out[0] >= '0' && out[0] <= '9') out.insert(out.begin(), '_');
  // A stem that is not already a lower-case C name could give another stem's
  // names ("Fire" and "fire" the same macros, "炎" and "氷" the same '_'):
  // the hash of the file's name makes them its own.
  const bool plain = !stem.empty() && !(stem[0] >= '0' && stem[0] <= '9') &&
                     stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
  if (!plain) {
    char hash[16];
    // The hash covers the whole file name with its extension and is written as '_' plus eight
    // lower-case hex digits.
    std::snprintf(hash, sizeof hash, "_%08x", static_cast<unsigned>(Fnv1a(path.filename().string())));
    out += hash;
  }
  return out;
}

bool EffectHeaderText(const EFFECT& e, const std::string& sourceName, const std::string& headerName, std::string& text,
                      std::string& error) {
  // One Literals object for the whole header, so only its first non-finite value is reported.
  Literals l;
  const std::string p = EffectHeaderPrefix(headerName);
  // p names the variables; its upper-case form P names the macros and the include guard.
  const std::string P = Upper(p);
  std::string h;
  h += "/* " + CommentText(headerName) + ": made by Glimmerloom from " + CommentText(sourceName) + "\n";
  // Extras or a larger pool (names alone make a version 2 file but nothing here).
  const bool extras = glfx::EffectFormatVersion(static_cast<const glfx::Effect&>(e)) > 1;
  h += "   (" + std::string(EFFECT_FORMAT_NAME) + " version " + std::to_string(glfx::EffectFormatVersion(e)) + ").\n";
  h += "   Emitter slots whose inUse is 0 are free; textureIndex indexes " + p + "_texture_files. */\n";
  // The include guard uses the prefix, so two different effects included in one unit do not
  // collide.
  h += "#ifndef " + P + "_GLFX_H\n#define " + P + "_GLFX_H\n\n";

  // The record, shared by every effect header.
  h += "#ifndef GLFX_EMITTER_DEFINED\n#define GLFX_EMITTER_DEFINED\n";
  h += "typedef struct GLFX_EMITTER {\n";
  h += "  float center[3];    /* emission origin */\n";
  h += "  float speed[3];     /* per-axis speed of a new particle, units per update */\n";
  h += "  float velocity[3];  /* per-axis speed factor applied every update */\n";
  h += "  float color[4];     /* start colour: r, g, b, a */\n";
  h += "  float radius;       /* half the side of a particle square */\n";
  h += "  int theta;          /* polar spread, hundredths of a radian */\n";
  h += "  int theta_offset;\n";
  h += "  int phy;            /* azimuth spread, hundredths of a radian */\n";
  h += "  int phy_offset;\n";
  h += "  int life;           /* lifetime of a new particle, in updates */\n";
  h += "  int textureIndex;\n";
  h += "  unsigned char inUse;\n";
  h += "  unsigned char reserved[3];\n";
  h += "} GLFX_EMITTER;\n#endif\n\n";

  h += "#define " + P + "_EMITTER_SLOTS " + std::to_string(EMITTER_MAX) + "\n";
  h += "#define " + P + "_EMITTER_COUNT " + std::to_string(e.nEmitterNum) + "\n";
  h += "#define " + P + "_EDIT_INDEX " + std::to_string(e.nEditIndex) + "\n";
  h += "#define " + P + "_TEXTURE_COUNT " + std::to_string(e.textures.size()) + "\n\n";

  h += "static const GLFX_EMITTER " + p + "_emitters[" + P + "_EMITTER_SLOTS] = {\n";
  for (int i = 0; i < EMITTER_MAX; ++i) {
    const EMITTER& m = e.aEmitter[i];
    const std::string field = "emitters.slots[" + std::to_string(i) + "]";
    // The values follow GLFX_EMITTER's member order. The reserved bytes are copied as well, so
    // each slot's record is written out in full.
    h += "  {" + l.Vector(m.center, field + ".center") + ", " + l.Vector(m.speed, field + ".speed") + ", " +
         l.Vector(m.velocity, field + ".velocity") + ", " + l.Colour(m.color, field + ".color") + ", " +
         l.Float(m.radius, field + ".radius") + ", " + std::to_string(m.theta) + ", " + std::to_string(m.theta_offset) + ", " + std::to_string(m.phy) + ", " +
         std::to_string(m.phy_offset) + ", " + std::to_string(m.life) + ", " + std::to_string(m.textureIndex) + ", " +
         std::to_string(m.inUse) + ", {" + std::to_string(m.reserved[0]) + ", " + std::to_string(m.reserved[1]) +
         ", " + std::to_string(m.reserved[2]) + "}}" + (i + 1 < EMITTER_MAX ? "," : "") + "\n";
  }
  h += "};\n\n";

  h += "static const float " + p + "_gravity[3] = " + l.Vector(e.gravity, "globals.gravity") + ";\n";
  h += "static const float " + p + "_ambient[3] = " + l.Vector(e.ambient, "globals.ambient") + ";\n";
  h += "static const float " + p + "_rotation[3] = " + l.Vector(e.rotation, "globals.rotation") + ";\n";
  h += "static const int " + p + "_add = " + std::to_string(e.bAdd ? 1 : 0) + ";\n";
  h += "static const int " + p + "_sub = " + std::to_string(e.bSub ? 1 : 0) + ";\n";
  h += "static const int " + p + "_auto_rotation = " + std::to_string(e.bAutoRotation ? 1 : 0) + ";\n";
  h += "static const int " + p + "_lighting = " + std::to_string(e.bLighting ? 1 : 0) + ";\n";
  h += "static const float " + p + "_clear_color[4] = " + l.Colour(e.clearColor, "scene.clear_color") + ";\n\n";
  if (extras) h += MotionExtras(e, p, P, l);
  if (extras) h += LookExtras(e, p, P, l);

  // An empty table still needs one element in C.
  h += "/* Texture files, relative to this header's folder ('/' separated). */\n";
  // The array has one element more than TEXTURE_COUNT, for the terminating 0, so an empty list is
  // still valid C and a reader can stop at the null entry.
  h += "static const char* const " + p + "_texture_files[" + P + "_TEXTURE_COUNT + 1] = {\n";
  for (const EFFECT_TEXTURE& t : e.textures) h += "  " + Quoted(t.file) + ",\n";
  h += "  0\n};\n\n";
  h += "#endif\n";
  // The error is checked only after the full text is built; on failure text is left untouched.
  if (!l.error.empty()) {
    error = l.error;
    return false;
  }
  text = std::move(h);
  return true;
}
