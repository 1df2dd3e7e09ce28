// The effect the editor holds, as an effect file stores it: captured from the
// emitters, the particle settings, the scene and the texture table, and put
// back into them.
#pragma once

#include <string>

#include "editor/effect_file.h"

// Everything that makes the effect now. Texture files are given relative to
// the folder of `effectPath` (the file the effect is about to be saved as).
EFFECT CaptureEffect(const std::string& effectPath);

// Whether two effects hold the same: every emitter byte, every value and
// name, and the same textures at the same places.
bool SameEffect(const EFFECT& a, const EFFECT& b);

// Puts `effect`, read from `effectPath`, in place of the editor's: emitters,
// names, count, edit index, vectors, switches, dome, field, wall, clear colour.
// Textures the table lacks are added (the table only grows), and every
// emitter's texture index follows its texture to where it is in the table.
// False, with one message naming the texture, when a texture is neither at
// its file nor under its name, or is no readable image: nothing changes then.
// The panels are asked to show the new values.
bool ApplyEffect(const EFFECT& effect, const std::string& effectPath, std::string& error);

// Puts back an effect captured earlier in this run (CaptureEffect("")): as
// ApplyEffect, and the texture table is cut back to the captured one when it
// has grown since (an undone drop). False with the reason when a texture it
// needs again can no longer be read; nothing changes then. Two emitters the
// restore exchanges (a move undone or redone) take their running particles,
// clocks and hide and solo with them.
bool RestoreEffect(const EFFECT& captured, std::string& error);
