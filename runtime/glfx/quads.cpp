/*
 * Builds the vertex quads that draw an instance's live particles, plus the box that holds them.
 * FillQuads walks the pool, joins consecutive quads that share a texture and blend into batches,
 * and writes four vertices, and optionally normals, per particle into the caller's QuadTarget.
 * SquareTurn holds the billboard matrix and caches the turn for the last rotation seen, along with
 * its normal matrix. Turn must run before Corners or Normal. Particles with a look take their
 * size, angle, colour and frame from look.cpp; the rest use their radius, colour and the whole
 * texture.
 */
#include "glfx/quads.h"

#include <algorithm>
#include <cmath>

#include "glfx/look.h"

namespace glfx {
namespace {

// Corner offsets and texture coordinates of a square, in strip order.
constexpr float CORNER_X[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
constexpr float CORNER_Y[4] = {1.0f, 1.0f, -1.0f, -1.0f};
constexpr float CORNER_U[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float CORNER_V[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// Each corner's normal leans outward along its diagonal in the square's plane, before the turn's
// normal matrix is applied. These vectors are not unit length.
const Vec3 CORNER_NORMAL[4] = {{-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}};

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void WritePositions(const SquareTurn& turn, const float xy[4][2], const Vec3& centre, QuadVertex* v) {
  Vec3 corners[4];
  turn.Corners(xy, centre, corners);
  for (int k = 0; k < 4; ++k) {
    v[k].pos[0] = corners[k].x;
    v[k].pos[1] = corners[k].y;
    v[k].pos[2] = corners[k].z;
  }
}

// A particle with a look of its own: its corners turned and sized, its
// colour and its frame's texture coordinates as the look gives them.
void WriteLookSquare(const ParticleLook& look, const Vec3& centre, const SquareTurn& turn, QuadVertex* v) {
  float xy[4][2], uv[4][2];
  LookCorners(look, xy, uv);
  WritePositions(turn, xy, centre, v);
  const std::uint32_t rgba = PackRgba(look.color);
  for (int k = 0; k < 4; ++k) {
    v[k].uv[0] = uv[k][0];
    v[k].uv[1] = uv[k][1];
    v[k].rgba = rgba;
  }
}

// The turn is taken non-const because Normal builds its normal matrix on first use. Each quad gets
// 12 floats, three per corner.
void WriteNormals(SquareTurn& turn, float* normals) {
  for (int k = 0; k < 4; ++k) {
    const Vec3 q = turn.Normal(CORNER_NORMAL[k]);
    normals[3 * k] = q.x;
    normals[3 * k + 1] = q.y;
    normals[3 * k + 2] = q.z;
  }
}

// Without a look there is no angle or frame, so the square is only sized by the radius and turned
// by the particle's rotation.
void WriteSquare(const Particle& p, const Vec3& centre, const SquareTurn& turn, QuadVertex* v) {
  const float r = p.radius;
  float xy[4][2];
  for (int k = 0; k < 4; ++k) {
    xy[k][0] = CORNER_X[k] * r;
    xy[k][1] = CORNER_Y[k] * r;
  }
  WritePositions(turn, xy, centre, v);
  const std::uint32_t rgba = PackRgba(p.color);
  for (int k = 0; k < 4; ++k) {
    v[k].uv[0] = CORNER_U[k];
    v[k].uv[1] = CORNER_V[k];
    v[k].rgba = rgba;
  }
}

}  // namespace

void SquareTurn::Turn(const Vec3& rotation) {
  // An unchanged rotation keeps both the matrix and the cached normal matrix, which pays off when
  // neighbouring particles share a rotation.
  if (m_haveTurn && m_rotation == rotation) return;
  m_rotation = rotation;
  // A corner passes through the billboard first, then the particle's rotation, with yaw from y,
  // pitch from x and roll from z.
  m_turn = m_billboard * MatrixRotationYawPitchRoll(rotation.y, rotation.x, rotation.z);
  m_haveTurn = true;
  // A new turn makes any cached normal matrix stale.
  m_haveNormal = false;
  bool finite = true;
  for (const auto& row : m_turn.m)
    for (float v : row) finite = finite && std::isfinite(v);
  const Matrix& m = m_turn;
  // The fast path is only valid when the matrix is finite and its fourth column and translation
  // row are zero, apart from _44.
  m_fast = finite && m._14 == 0.0f && m._24 == 0.0f && m._34 == 0.0f && m._41 == 0.0f && m._42 == 0.0f &&
           m._43 == 0.0f;
}

void SquareTurn::Corners(const float xy[4][2], const Vec3& centre, Vec3 out[4]) const {
  const Matrix& m = m_turn;
  if (m_fast && IsFinite(centre)) {
    // Under m_fast, m * MatrixTranslation(centre) has the fourth row _44 · centre, and a corner's
    // z is 0, so only rows 1 and 2 enter. This gives the general path's result without the 4x4
    // product.
    const float tx = m._44 * centre.x, ty = m._44 * centre.y, tz = m._44 * centre.z;
    for (int k = 0; k < 4; ++k) {
      const float x = xy[k][0], y = xy[k][1];
      out[k] = Vec3((x * m._11 + y * m._21) + tx, (x * m._12 + y * m._22) + ty, (x * m._13 + y * m._23) + tz);
    }
    return;
  }
  const Matrix w = m * MatrixTranslation(centre.x, centre.y, centre.z);
  for (int k = 0; k < 4; ++k) out[k] = TransformPoint(Vec3(xy[k][0], xy[k][1], 0.0f), w);
}

Vec3 SquareTurn::Normal(const Vec3& n) {
  // The normal matrix has no translation, so the particle's place does not enter it.
  if (!m_haveNormal) {
    m_normal = NormalMatrix(m_turn);
    m_haveNormal = true;
  }
  return TransformDirection(n, m_normal);
}

bool FillQuads(const Instance& instance, const Matrix& billboard, int textureCount, const std::uint64_t* handles,
               QuadTarget& t) {
  // quadsNeeded keeps counting live particles after space runs out, so the caller learns how much
  // room a full draw needs.
  t.quadsWritten = t.batchesWritten = t.quadsNeeded = 0;
  const Effect* effect = instance.GetEffect();
  // An instance without an effect draws with alpha blending.
  const auto effectBlend = static_cast<std::uint32_t>(effect ? BlendOf(*effect) : Blend::Alpha);
  const Particle* pool = instance.Pool();
  const int capacity = instance.Capacity();
  SquareTurn turn(billboard);
  bool fits = true;
  auto add = [&](int i, std::uint32_t blend) {
    const Particle& p = pool[i];
    ++t.quadsNeeded;
    if (!fits) return;
    // An out-of-range texture index becomes -1, which gets a batch with texture handle 0.
    const std::int32_t texture = p.textureIndex >= 0 && p.textureIndex < textureCount ? p.textureIndex : -1;
    QuadBatch* batch = t.batchesWritten > 0 ? &t.batches[t.batchesWritten - 1] : nullptr;
    // A batch only grows while texture and blend match the previous quad, so pool order decides
    // how many batches are written.
    const bool newBatch = batch == nullptr || batch->texture_index != texture || batch->blend != blend;
    // The first particle that does not fit stops all writing. Later particles are only counted,
    // which keeps batches contiguous.
    if (t.quadsWritten == t.maxQuads || t.vertices == nullptr || (newBatch && t.batchesWritten == t.maxBatches)) {
      fits = false;
      return;
    }
    if (newBatch) {
      batch = &t.batches[t.batchesWritten++];
      batch->first_quad = t.quadsWritten;
      batch->quad_count = 0;
      batch->texture_index = texture;
      batch->blend = blend;
      batch->texture = texture >= 0 && handles ? handles[texture] : 0;
    }
    turn.Turn(p.rotation);
    // Each quad takes four consecutive vertices.
    QuadVertex* v = t.vertices + 4 * static_cast<std::size_t>(t.quadsWritten);
    if (instance.HasLook(i)) {
      WriteLookSquare(instance.Look(i), instance.WorldPosition(p), turn, v);
    } else {
      WriteSquare(p, instance.WorldPosition(p), turn, v);
    }
    if (t.normals) WriteNormals(turn, t.normals + 12 * static_cast<std::size_t>(t.quadsWritten));
    ++t.quadsWritten;
    ++batch->quad_count;
  };
  // The effect's pass over the pool, then each emitter with a blend of its own.
  const bool own = instance.AnyOwnBlend();
  for (int i = 0; i < capacity; ++i) {
    // Dead particles (life 0) are skipped. When any emitter has its own blend, only particles in
    // the effect's pass are drawn here, and the rest come from the callback below.
    if (pool[i].life == 0 || (own && !instance.InEffectPass(i))) continue;
    add(i, effectBlend);
  }
  if (own) {
    // The callback gets the emitter slot and pool index, so each emitter's quads carry that
    // emitter's blend.
    instance.DrawOwnBlend(Vec3(billboard._31, billboard._32, billboard._33), [&](int slot, int i) {
      add(i, static_cast<std::uint32_t>(BlendOf(*effect, slot)));
    });
  }
  // False means at least one quad was left out. quadsNeeded then gives the full count.
  return fits;
}

bool ParticleBounds(const Instance& instance, Vec3& min, Vec3& max) {
  bool any = false;
  const Particle* pool = instance.Pool();
  for (int i = 0; i < instance.Capacity(); ++i) {
    const Particle& p = pool[i];
    if (p.life == 0) continue;
    const Vec3 c = instance.WorldPosition(p);
    // A square's corners lie within r·√2 of its centre, whichever way it faces.
    const float radius = instance.HasLook(i) ? instance.Look(i).radius : p.radius;
    // The tiny extra factor keeps rounding from putting a corner just outside the box. For radius
    // 1 the reach is about 1.4142137, and a negative radius uses its magnitude.
    const float reach = std::fabs(radius) * 1.41421356f * 1.0000001f;
    const Vec3 lo(c.x - reach, c.y - reach, c.z - reach), hi(c.x + reach, c.y + reach, c.z + reach);
    if (!any) {
      min = lo;
      max = hi;
      any = true;
      continue;
    }
    min = Vec3(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
    max = Vec3(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
  }
  // With no live particle both corners are zero and the result is false.
  if (!any) min = max = Vec3();
  return any;
}

}  // namespace glfx
