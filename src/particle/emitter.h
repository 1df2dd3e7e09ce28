// Emitters: up to 32 records, each describing how its particles are born,
// the edited emitter, and its keyboard and mouse editing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math/d3d_types.h"

constexpr int EMITTER_MAX = 32;

// One emitter, 84 bytes, little-endian; also the body of an emitter file, so
// the layout is exact.
struct EMITTER {
  D3DXVECTOR3 center;     // emission origin
  D3DXVECTOR3 speed;      // per-axis speed of a new particle, units per update
  D3DXVECTOR3 velocity;   // per-axis speed factor applied every update
  D3DXCOLOR color;        // start colour
  float radius;           // half the side of a particle square
  std::int32_t theta;         // polar spread, hundredths of a radian
  std::int32_t theta_offset;  // added to the polar draw
  std::int32_t phy;           // azimuth spread, hundredths of a radian
  std::int32_t phy_offset;    // added to the azimuth draw
  std::int32_t life;          // lifetime of a new particle, in updates
  std::int32_t textureIndex;  // particle texture table entry
  std::uint8_t inUse;         // 1: the slot holds an emitter
  std::uint8_t reserved[3];   // filler; kept as loaded, never read
};
static_assert(sizeof(EMITTER) == 84);
static_assert(offsetof(EMITTER, center) == 0);
static_assert(offsetof(EMITTER, speed) == 12);
static_assert(offsetof(EMITTER, velocity) == 24);
static_assert(offsetof(EMITTER, color) == 36);
static_assert(offsetof(EMITTER, radius) == 52);
static_assert(offsetof(EMITTER, theta) == 56);
static_assert(offsetof(EMITTER, theta_offset) == 60);
static_assert(offsetof(EMITTER, phy) == 64);
static_assert(offsetof(EMITTER, phy_offset) == 68);
static_assert(offsetof(EMITTER, life) == 72);
static_assert(offsetof(EMITTER, textureIndex) == 76);
static_assert(offsetof(EMITTER, inUse) == 80);
static_assert(offsetof(EMITTER, reserved) == 81);

void InitEmitter();
void UninitEmitter();
void UpdateEmitter();
void AddEmitter();
EMITTER* GetEmitter();
int GetEmitterNum();
// The editor's own commands that fill or free a slot (Cut, Paste): the count
// rises by one when the slot comes into use and falls by one when it is freed,
// within 0..EMITTER_MAX. Emitter files read into a slot write it directly and
// leave the count.
void PutEmitter(int nIndex, const EMITTER& emitter);
// The count an effect file gives (0..32); the slots themselves are written directly.
void SetEmitterNum(int nNum);

void EditEmitter(int nIndex);
int GetEditEmitterIndex();
void SetEditEmitterIndex(int nIndex);
