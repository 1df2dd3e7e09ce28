// The effect file (.glfx) on disk: reading a whole file and writing one that
// keeps what the file was (see plat::WriteFileKeeping); a failed save never
// destroys the previous file. The document itself: glfx/effect_format.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "glfx/effect_format.h"
#include "particle/emitter.h"
#include "platform/os/system.h"

// The document and its codec live with the particle runtime, which reads
// the same files.
using glfx::EFFECT_FILE_MAX_BYTES;
using glfx::EFFECT_FORMAT_NAME;
using glfx::EFFECT_FORMAT_VERSION;
using glfx::EFFECT_TEXTURE_MAX;
using glfx::EMITTER_TEXT_FORMAT_NAME;
using EFFECT_GRID = glfx::EffectGrid;
using EFFECT_TEXTURE = glfx::EffectTexture;
using EFFECT = glfx::EffectDocument;
using glfx::DecodeEffect;
using glfx::DecodeEmitterText;
using glfx::EncodeEffect;
using glfx::EncodeEmitterText;

// The file itself: a regular file of at most EFFECT_FILE_MAX_BYTES.
bool ReadEffectFile(const std::string& path, EFFECT& effect, std::string& error);
// Writes through plat::WriteFileKeeping, so the file keeps its permissions,
// links, owner and group. `outcome` (when given) tells a read-only file,
// which is left as it is, from other failures.
bool WriteEffectFile(const std::string& path, const EFFECT& effect, std::string& error,
                     plat::WriteOutcome* outcome = nullptr);
