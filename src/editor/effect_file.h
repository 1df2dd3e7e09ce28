// The effect file (.glfx): everything that makes an effect, as one versioned
// UTF-8 JSON document a person can read: all 32 emitter slots (the reserved
// bytes too, so a .bin saved from a loaded effect is the same, byte for
// byte), the emitter count and edit index, the three global vectors and four
// switches, the sky dome's, field's and wall's parameters, the clear colour,
// and the particle texture table. The README documents every field.
//
// Reading checks everything (types, ranges the editor can draw, counts,
// texture references, keys given twice in one object) and refuses a bad
// document with one message naming the field, changing nothing; unknown
// fields are ignored; a newer version is refused. A number is taken as the
// float its text rounds to, so every text that rounds to a finite float reads
// (the shortest text written for FLT_MAX lies just above it). Writing keeps
// what the file is (see plat::WriteFileKeeping), and a failed save never
// destroys the previous file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "particle/emitter.h"
#include "platform/os/system.h"

constexpr const char* EFFECT_FORMAT_NAME = "glimmerloom-effect";
constexpr int EFFECT_FORMAT_VERSION = 1;
// Documents larger than this are refused before they are read.
constexpr std::size_t EFFECT_FILE_MAX_BYTES = 16u << 20;
constexpr int EFFECT_TEXTURE_MAX = 256;

// A grid of square blocks (the ground field, the wall).
struct EFFECT_GRID {
  D3DXVECTOR3 corner{0.0f, 0.0f, 0.0f};
  unsigned int rows = 0;
  unsigned int columns = 0;
  float blockSize = 0.0f;
};

// One entry of the particle texture table: `file` is where the image is,
// relative to the effect file's folder ('/' separated) or absolute; `name` is
// the table's own name for it (the built-in ones "data\TEXTURE\...", a
// dropped one its file name), tried from the working folder when `file` is
// not found.
struct EFFECT_TEXTURE {
  std::string file;
  std::string name;
};

struct EFFECT {
  EMITTER aEmitter[EMITTER_MAX] = {};
  int nEmitterNum = 0;
  int nEditIndex = 0;
  D3DXVECTOR3 gravity{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 ambient{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 rotation{0.0f, 0.0f, 0.0f};
  bool bAdd = true;
  bool bSub = false;
  bool bAutoRotation = false;
  bool bLighting = false;
  D3DXVECTOR3 domePosition{0.0f, 0.0f, 0.0f};
  float domeRadius = 200.0f;
  unsigned int domeDivisions = 10;
  EFFECT_GRID field;
  EFFECT_GRID wall;
  D3DXCOLOR clearColor{0.75294f, 0.75294f, 0.75294f, 0.0f};
  std::vector<EFFECT_TEXTURE> textures;
};

// The document's text. False, with `error` naming the field, when a value
// cannot be written (a number that is not finite).
bool EncodeEffect(const EFFECT& effect, std::string& text, std::string& error);
// Reads and checks a document; on a refusal `effect` is left as it was and
// `error` names the field and the problem.
bool DecodeEffect(std::string_view text, EFFECT& effect, std::string& error);

// One emitter as text, for the clipboard: the effect file's emitter object
// (the same fields, so one copied out of a file pastes too), with
// "format": "glimmerloom-emitter" and the slot's texture, by which another
// editor finds it in its own table. Reading checks it as the file's reader
// does; "format" and "texture" may be missing, an index may then name any of
// EFFECT_TEXTURE_MAX textures (the caller checks it against its table).
constexpr const char* EMITTER_TEXT_FORMAT_NAME = "glimmerloom-emitter";
std::string EncodeEmitterText(const EMITTER& emitter, const EFFECT_TEXTURE& texture);
bool DecodeEmitterText(std::string_view text, EMITTER& emitter, EFFECT_TEXTURE& texture, std::string& error);

// The file itself: a regular file of at most EFFECT_FILE_MAX_BYTES.
bool ReadEffectFile(const std::string& path, EFFECT& effect, std::string& error);
// Writes through plat::WriteFileKeeping, so the file keeps its permissions,
// links, owner and group. `outcome` (when given) tells a read-only file,
// which is left as it is, from other failures.
bool WriteEffectFile(const std::string& path, const EFFECT& effect, std::string& error,
                     plat::WriteOutcome* outcome = nullptr);
