// Emitters: up to 32 records, each describing how its particles are born,
// the edited emitter, and its keyboard and mouse editing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "glfx/effect.h"
#include "platform/math/d3d_types.h"

constexpr int EMITTER_MAX = glfx::EMITTER_MAX;

// One emitter, 84 bytes, little-endian; also the body of an emitter file, so
// the layout is exact (the particle runtime's record).
using EMITTER = glfx::EmitterRecord;

void InitEmitter();
void UninitEmitter();
// The keys' edits of the edited emitter (and Space's new one), then one
// emission pass.
void UpdateEmitter();
// The keys' part alone, for a frame that runs no update or several.
void UpdateEmitterKeys();
void AddEmitter();
EMITTER* GetEmitter();
int GetEmitterNum();
// The editor's own commands that fill or free a slot (Cut, Paste): the count
// rises by one when the slot comes into use and falls by one when it is freed,
// within 0..EMITTER_MAX. A freed slot is shown again (neither hidden nor
// soloed). Emitter files read into a slot write it directly and leave the count.
void PutEmitter(int nIndex, const EMITTER& emitter);
// The count an effect file gives (0..32); the slots themselves are written directly.
void SetEmitterNum(int nNum);

void EditEmitter(int nIndex);
int GetEditEmitterIndex();
void SetEditEmitterIndex(int nIndex);

// Each slot's name, as the effect file keeps it: "" for the slot's default.
const std::string& GetEmitterName(int nIndex);
// The name the editor shows: the slot's own, or its default "Emitter N".
std::string GetEmitterShownName(int nIndex);
// Keeps `name` for the slot; the slot's default (or "") is kept as "".
void SetEmitterName(int nIndex, const std::string& name);
