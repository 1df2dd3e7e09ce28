// The sky: a textured hemisphere around the world origin, seen from inside,
// turning slowly about the vertical axis.
#pragma once

#include <cstdint>

#include "glfx/effect_format.h"
#include "platform/gfx/gfx.h"

struct SKY_DOME_PARAM {
  D3DXVECTOR3 position;           // shown by the dome panel; the dome is always drawn around the origin
  std::uint32_t divisionCount;    // rings from the horizon upwards; each ring has 4N + 1 vertices
  std::uint32_t divisionCount2;   // stored by every rebuild, not used by the build
  float radius;
  float elevation;                // degrees; working value of the build, 91 afterwards
  float azimuth;                  // degrees; working value of the build, 0 afterwards
};

// Division counts the 16-bit indices allow.
constexpr std::uint32_t SKY_DOME_DIVISION_MIN = glfx::DOME_DIVISION_MIN;  // effect files keep to these too
constexpr std::uint32_t SKY_DOME_DIVISION_MAX = glfx::DOME_DIVISION_MAX;

void InitSkyDome();
void UninitSkyDome();
void UpdateSkyDome();
void DrawSkyDome();
HRESULT BuildSkyDome(LPDIRECT3DDEVICE9 pDevice);
// Rebuilds return false and keep the current dome when a division count
// outside 1..127 or a radius of zero or less is given.
bool RebuildSkyDome(float fCenterX, float fCenterY, float fCenterZ, float fRadius, unsigned int nDivision);
bool RebuildSkyDomeAt(const D3DXVECTOR3& pos, float fRadius, unsigned int nDivision);
bool RebuildSkyDomeRadius(float fRadius, unsigned int nDivision);
bool RebuildSkyDomeCounts(int nCountA, int nCountB, float fRadius);
SKY_DOME_PARAM GetSkyDomeParam();

// Buffers and counts, for state dumps and tests.
std::uint32_t GetSkyDomeVertexCount();
std::uint32_t GetSkyDomeIndexCount();
LPDIRECT3DVERTEXBUFFER9 GetSkyDomeVertexBuffer();
LPDIRECT3DINDEXBUFFER9 GetSkyDomeIndexBuffer();
