// The effect file (.glfx): everything that makes an effect, as one versioned
// UTF-8 JSON document a person can read: all 32 emitter slots (the reserved
// bytes too, so a .bin saved from a loaded effect is the same, byte for
// byte), the emitter count and edit index, the three global vectors and four
// switches, the editor's sky dome, field, wall and clear colour, and the
// particle texture table. The README documents every field. The editor writes
// and reads it, a game reads it, both through this one codec.
//
// An effect whose emitters have no extras and no names of their own and
// whose pool is the default is written as version 1, exactly as before
// extras existed; any other as version 2, which adds the effect's
// `particle_max`, an emitter's `extras` object (only the extras that differ
// from their defaults) and its `name` (only one other than its slot's
// default "Emitter N") and the effect's `view` (only when the user kept one).
//
// Reading checks everything (types, ranges the editor can draw, counts,
// texture references, keys given twice in one object) and refuses a bad
// document with one message naming the field, changing nothing. Version 1
// ignores fields it does not know but refuses the ones version 2 added;
// version 2 refuses every field it does not know, at every level. A newer
// version is refused. A number is taken as the float its text rounds to, in
// one rounding from the text (never through a double, which may round it to
// another float), so every text that rounds to a finite float reads (the
// shortest text written for FLT_MAX lies just above it); times and rates are
// doubles, read as the double nearest their text and written with the fewest
// digits that read back to the same double. A text that is no JSON is refused
// saying where, as JsonSyntaxError does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glfx/effect.h"

namespace glfx {

constexpr const char* EFFECT_FORMAT_NAME = "glimmerloom-effect";
// The newest version this reader reads (written for an effect with extras
// or a larger pool), and the one written for an effect without either.
constexpr int EFFECT_FORMAT_VERSION = 2;
constexpr int EFFECT_FORMAT_VERSION_PLAIN = 1;
// Documents larger than this are refused before they are read.
constexpr std::size_t EFFECT_FILE_MAX_BYTES = 16u << 20;
constexpr int EFFECT_TEXTURE_MAX = TEXTURE_MAX;
// The editor's scene limits a document must keep: vertices of one grid (the
// ground field, the wall), divisions of the sky dome.
constexpr std::uint64_t GRID_VERTEX_LIMIT = 65536;
constexpr std::uint32_t DOME_DIVISION_MIN = 1;
constexpr std::uint32_t DOME_DIVISION_MAX = 127;

// A grid of square blocks (the ground field, the wall).
struct EffectGrid {
  Vec3 corner{0.0f, 0.0f, 0.0f};
  unsigned int rows = 0;
  unsigned int columns = 0;
  float blockSize = 0.0f;
};

// One entry of the particle texture table: `file` is where the image is,
// relative to the effect file's folder ('/' separated) or absolute; `name` is
// the table's own name for it (the built-in ones "data\TEXTURE\...", a
// dropped one its file name), tried from the working folder when `file` is
// not found.
struct EffectTexture {
  std::string file;
  std::string name;
};

// An emitter's name: 1 to EMITTER_NAME_MAX characters of UTF-8 text.
constexpr int EMITTER_NAME_MAX = 64;
// The name of the emitter in `slot` when it has none of its own: "Emitter 3".
std::string DefaultEmitterName(int slot);
// The number of characters (code points) of UTF-8 text.
std::size_t Utf8Length(std::string_view text);
// Whether `text` holds a control character (U+0000 to U+001F, U+007F), which
// no name may: it would break the lines and fields it is shown in.
bool HasControlCharacter(std::string_view text);

// A camera kept with the effect: where exports look from unless told
// otherwise. Kept only when the user asks; the eye and the point looked at
// differ, the vertical field of view lies strictly between 0 and 180 degrees.
struct EffectView {
  bool kept = false;
  Vec3 eye{0.0f, 0.0f, 0.0f};
  Vec3 at{0.0f, 0.0f, 0.0f};
  float fov = 60.0f;
};
// Whether a view can be kept: finite, the eye off the point looked at, the
// two near enough for a camera's arithmetic (FindLookFault), a usable field
// of view. A view straight down is usable: it takes another up axis (LookAtUp).
bool IsUsableView(const Vec3& eye, const Vec3& at, float fov);

// The whole document: the effect, and what only the editor shows.
struct EffectDocument : Effect {
  // Each slot's name; empty for its default.
  std::string aName[EMITTER_MAX];
  int nEmitterNum = 0;
  int nEditIndex = 0;
  Vec3 domePosition{0.0f, 0.0f, 0.0f};
  float domeRadius = 200.0f;
  unsigned int domeDivisions = 10;
  EffectGrid field;
  EffectGrid wall;
  Color clearColor{0.75294f, 0.75294f, 0.75294f, 0.0f};
  std::vector<EffectTexture> textures;
  EffectView view;
};

// The document's text. False, with `error` naming the field, when a value
// cannot be written (a number that is not finite) or extras or the pool
// would not read back as they are (a value out of its range).
bool EncodeEffect(const EffectDocument& effect, std::string& text, std::string& error);
// The version EncodeEffect writes for this effect (the second: with its names).
int EffectFormatVersion(const Effect& effect);
int EffectFormatVersion(const EffectDocument& effect);
// Whether the slot's name is one the file writes: not empty, not the default.
bool HasOwnName(const EffectDocument& effect, int slot);
// Reads and checks a document; on a refusal `effect` is left as it was and
// `error` names the field and the problem, or, for a text that is no JSON,
// the place (JsonSyntaxError's message). `tooNew`, when given, tells a
// refusal for a version newer than this reader's.
bool DecodeEffect(std::string_view text, EffectDocument& effect, std::string& error, bool* tooNew = nullptr);

// Where a text stops being JSON, as the readers of the editor's JSON files
// (effects, the tool settings) say it: "not a JSON document: line 3, column
// 7: unexpected end of input; expected string literal", with what the parser
// expected there when it knows. Lines and columns count from 1; a column
// counts characters (UTF-8 code points, a byte that starts none as one; a
// byte-order mark at the start as none), so it is the column a text editor
// shows. Quoted text is cut to its last characters, with bytes that are no
// UTF-8 shown as <0xFF>. Empty when the text is one JSON document.
std::string JsonSyntaxError(std::string_view text);

// One emitter as text, for the clipboard: the effect file's emitter object
// (the same fields, its extras included, so one copied out of a file pastes
// too), with "format": "glimmerloom-emitter" and the slot's texture, by which
// another editor finds it in its own table. Reading checks it as the file's
// reader does (unknown fields are ignored, except inside `extras`); "format"
// and "texture" may be missing, an index may then name any of
// EFFECT_TEXTURE_MAX textures (the caller checks it against its table). Text
// without `extras` gives an emitter without extras.
constexpr const char* EMITTER_TEXT_FORMAT_NAME = "glimmerloom-emitter";
std::string EncodeEmitterText(const EmitterRecord& emitter, const EffectTexture& texture,
                              const EmitterExtras& extras = {});
bool DecodeEmitterText(std::string_view text, EmitterRecord& emitter, EmitterExtras& extras, EffectTexture& texture,
                       std::string& error);
// The same, for a caller that keeps no extras: they are checked, then dropped.
bool DecodeEmitterText(std::string_view text, EmitterRecord& emitter, EffectTexture& texture, std::string& error);

// An emitter's extras as the effect file writes them, one JSON object on one
// line ("{}" when it has none), for readers of the editor's state.
std::string EncodeEmitterExtras(const EmitterExtras& extras);

}  // namespace glfx
