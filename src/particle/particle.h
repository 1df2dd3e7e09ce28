// The particle pool: emission, simulation, the global particle settings and
// the vertex buffer holding one textured square per pool slot.
#pragma once

#include "glfx/effect.h"
#include "glfx/instance.h"
#include "platform/gfx/gfx.h"
#include "scene/vertex_3d.h"

constexpr int PARTICLE_MAX = glfx::PARTICLE_MAX;
constexpr int TEXTURE_MAX = glfx::TEXTURE_MAX;

// One pool slot (the particle runtime's record): rotation (pitch x, yaw y,
// roll z, radians, used when drawing), pos, speed (per axis, units per
// update), ambient (drift added every update), velocity (speed factor every
// update), color, colorStep (subtracted from color every update), radius,
// theta (polar angle from +Y), phy (azimuth in the X-Z plane from +X toward
// +Z), life (updates left; 0 = free slot), textureIndex, gravity (added every
// update, then grown by 10 %).
using PARTICLE = glfx::Particle;

// Global particle settings, applied to every particle: fields of the effect
// the editor's instance plays (see particle/effect_instance.h).
extern D3DXVECTOR3& g_vecGravity;
extern D3DXVECTOR3& g_vecAmbient;
extern D3DXVECTOR3& g_vecRotation;
extern bool& g_bAdd;
extern bool& g_bSub;
extern bool& g_bAutoRotation;
extern bool& g_bLighting;

void SetParticleAdd(bool bAdd);
void SetParticleSub(bool bSub);
void SetParticleAutoRotation(bool bAutoRotation);
void SetParticleLighting(bool bLighting);

void InitParticle();
void UninitParticle();
void UpdateParticle();
// The emission pass: every emitter in use gives one particle, the lower slots first.
void EmitParticles();
void SetParticle(const D3DXVECTOR3* pCenter, const D3DXVECTOR3* pSpeed, const D3DXVECTOR3* pVelocity,
                 const D3DXCOLOR* pColor, float fRadius, int nTheta, int nThetaOffset, int nPhy, int nPhyOffset,
                 int nLife, int nTextureIndex);

// The particle texture table: entry i is texture index i. Built-in textures
// are named by their paths, added ones by their bare file names.
extern LPDIRECT3DTEXTURE9 g_apTexture[TEXTURE_MAX];
extern char* g_apTextureName[TEXTURE_MAX];
extern int g_nTextureCount;

void DrawParticle();

// Another run of an effect than the editor's (an export's own instance):
// its squares in a vertex buffer of its own, written as it moves and drawn
// as the editor draws its pool. `framed` belongs to the buffer (some square
// of it has had a flipbook frame's texture coordinates).
LPDIRECT3DVERTEXBUFFER9 CreateSquaresFor(const glfx::Instance& instance);
void MoveParticles(glfx::Instance& instance, LPDIRECT3DVERTEXBUFFER9 buffer, bool& framed);
// Draws with the instance's effect's switches and blends; the squares face
// the camera whose inverse view rotation is given; emitters whose `shown` is
// false are left out.
void DrawParticlesOf(const glfx::Instance& instance, LPDIRECT3DVERTEXBUFFER9 buffer, const D3DXMATRIX& inverseView,
                     const bool (&shown)[glfx::EMITTER_MAX]);
// Particles of emitters with extras are drawn a run of one texture and one
// blend at a time (on by default); off, a draw each, as the record's own
// particles are. Both record the same squares, so tests and benchmarks
// compare the two.
void SetParticleDrawRuns(bool bOn);
void AddParticleTexture(const char* pPath);
// Forgets the table's entries from `nCount` on (an undone drop).
void TruncateParticleTextures(int nCount);
// The absolute path the texture at this index was loaded from ("" for none).
const char* GetParticleTextureSource(int nIndex);
char** GetParticleTextureName();

// The pool, for drawing, the debug text and state dumps: GetParticleCapacity()
// slots (PARTICLE_MAX unless the effect asks for more).
const PARTICLE* GetParticlePool();
int GetParticleCapacity();
int GetLiveParticleCount();
// Sizes the pool for an effect (particle_max): a new size empties it and
// makes its vertex buffer again; the same size changes nothing.
void SetParticleCapacity(int nCapacity);
// Every emitter's clock starts over at the next update (an effect opened).
void RestartEmitterClocks();

HRESULT CreateParticleVertexBuffer(LPDIRECT3DDEVICE9 pDevice);
LPDIRECT3DVERTEXBUFFER9 GetParticleVertexBuffer();
void SetParticleVertexPosition(VERTEX_3D* pVtx, int nIdx);
void SetParticleVertexColor(VERTEX_3D* pVtx, int nIdx);
void SetParticleVertexTexture(VERTEX_3D* pVtx, int nIdx);
void SetParticleVertexNormal(VERTEX_3D* pVtx, int nIdx);
