#include "editor/effect_header.h"

#include <cstdio>
#include <filesystem>

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A float as a C literal that reads back to the same value.
std::string Float(float v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
  std::string s = buffer;
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s + "f";
}

std::string Vector(const D3DXVECTOR3& v) {
  std::string s = "{";
  s += Float(v.x);
  s += ", ";
  s += Float(v.y);
  s += ", ";
  s += Float(v.z);
  return s + "}";
}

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
    if (c == '\n' || c == '\r') c = ' ';
    if (c == '/' && !out.empty() && out.back() == '*') out += ' ';
    out += c;
  }
  return out;
}

}  // namespace

std::string EffectHeaderPrefix(const std::string& headerName) {
  std::string stem = std::filesystem::path(headerName).stem().string();
  std::string out;
  for (char c : stem) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ? c : '_';
  }
  if (out.empty()) return "effect";
  if (out[0] >= '0' && out[0] <= '9') out.insert(out.begin(), '_');
  return out;
}

std::string EffectHeaderText(const EFFECT& e, const std::string& sourceName, const std::string& headerName) {
  const std::string p = EffectHeaderPrefix(headerName);
  const std::string P = Upper(p);
  std::string h;
  h += "/* " + CommentText(headerName) + ": made by Glimmerloom from " + CommentText(sourceName) + "\n";
  h += "   (" + std::string(EFFECT_FORMAT_NAME) + " version " + std::to_string(EFFECT_FORMAT_VERSION) + ").\n";
  h += "   Emitter slots whose inUse is 0 are free; textureIndex indexes " + p + "_texture_files. */\n";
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
    h += "  {" + Vector(m.center) + ", " + Vector(m.speed) + ", " + Vector(m.velocity) + ", {" + Float(m.color.r) +
         ", " + Float(m.color.g) + ", " + Float(m.color.b) + ", " + Float(m.color.a) + "}, " + Float(m.radius) + ", " +
         std::to_string(m.theta) + ", " + std::to_string(m.theta_offset) + ", " + std::to_string(m.phy) + ", " +
         std::to_string(m.phy_offset) + ", " + std::to_string(m.life) + ", " + std::to_string(m.textureIndex) + ", " +
         std::to_string(m.inUse) + ", {" + std::to_string(m.reserved[0]) + ", " + std::to_string(m.reserved[1]) +
         ", " + std::to_string(m.reserved[2]) + "}}" + (i + 1 < EMITTER_MAX ? "," : "") + "\n";
  }
  h += "};\n\n";

  h += "static const float " + p + "_gravity[3] = " + Vector(e.gravity) + ";\n";
  h += "static const float " + p + "_ambient[3] = " + Vector(e.ambient) + ";\n";
  h += "static const float " + p + "_rotation[3] = " + Vector(e.rotation) + ";\n";
  h += "static const int " + p + "_add = " + std::to_string(e.bAdd ? 1 : 0) + ";\n";
  h += "static const int " + p + "_sub = " + std::to_string(e.bSub ? 1 : 0) + ";\n";
  h += "static const int " + p + "_auto_rotation = " + std::to_string(e.bAutoRotation ? 1 : 0) + ";\n";
  h += "static const int " + p + "_lighting = " + std::to_string(e.bLighting ? 1 : 0) + ";\n";
  h += "static const float " + p + "_clear_color[4] = {" + Float(e.clearColor.r) + ", " + Float(e.clearColor.g) + ", " +
       Float(e.clearColor.b) + ", " + Float(e.clearColor.a) + "};\n\n";

  // An empty table still needs one element in C.
  h += "/* Texture files, relative to this header's folder ('/' separated). */\n";
  h += "static const char* const " + p + "_texture_files[" + P + "_TEXTURE_COUNT + 1] = {\n";
  for (const EFFECT_TEXTURE& t : e.textures) h += "  " + Quoted(t.file) + ",\n";
  h += "  0\n};\n\n";
  h += "#endif\n";
  return h;
}
