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
const Vec3 CORNER_NORMAL[4] = {{-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}};

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The turn shared by every particle of one rotation: billboard * rotation,
// and what the per-particle translation leaves of it. While the matrix is
// affine with an untouched last column, a square's corner is
// (±r·row0 ± r·row1) + m44·pos, which is, bit for bit, what multiplying by
// the translation and transforming the corner gives (the terms left out are
// exact zeros). Otherwise, or for a particle at a non-finite place, the full
// products are taken.
struct Turn {
  Vec3 rotation;
  Matrix m;
  Matrix normal;
  bool haveNormal = false;
  bool fast = false;

  void Set(const Matrix& billboard, const Vec3& r) {
    rotation = r;
    m = billboard * MatrixRotationYawPitchRoll(r.y, r.x, r.z);
    haveNormal = false;
    bool finite = true;
    for (const auto& row : m.m)
      for (float v : row) finite = finite && std::isfinite(v);
    fast = finite && m._14 == 0.0f && m._24 == 0.0f && m._34 == 0.0f && m._41 == 0.0f && m._42 == 0.0f &&
           m._43 == 0.0f;
  }
  const Matrix& Normal() {
    if (!haveNormal) {
      normal = NormalMatrix(m);
      haveNormal = true;
    }
    return normal;
  }
};

// A particle with a look of its own: its corners turned and sized, its
// colour and its frame's texture coordinates as the look gives them.
void WriteLookSquare(const ParticleLook& look, const Vec3& centre, Turn& turn, QuadVertex* v) {
  float xy[4][2], uv[4][2];
  LookCorners(look, xy, uv);
  const std::uint32_t rgba = PackRgba(look.color);
  const bool fast = turn.fast && IsFinite(centre);
  const Matrix& m = turn.m;
  const Matrix w = fast ? Matrix() : turn.m * MatrixTranslation(centre.x, centre.y, centre.z);
  for (int k = 0; k < 4; ++k) {
    if (fast) {
      v[k].pos[0] = (xy[k][0] * m._11 + xy[k][1] * m._21) + m._44 * centre.x;
      v[k].pos[1] = (xy[k][0] * m._12 + xy[k][1] * m._22) + m._44 * centre.y;
      v[k].pos[2] = (xy[k][0] * m._13 + xy[k][1] * m._23) + m._44 * centre.z;
    } else {
      const Vec3 q = TransformPoint(Vec3(xy[k][0], xy[k][1], 0.0f), w);
      v[k].pos[0] = q.x;
      v[k].pos[1] = q.y;
      v[k].pos[2] = q.z;
    }
    v[k].uv[0] = uv[k][0];
    v[k].uv[1] = uv[k][1];
    v[k].rgba = rgba;
  }
}

void WriteNormals(Turn& turn, float* normals) {
  // The normal matrix has no translation, so the particle's place does not enter it.
  const Matrix& n = turn.Normal();
  for (int k = 0; k < 4; ++k) {
    const Vec3 q = TransformDirection(CORNER_NORMAL[k], n);
    normals[3 * k] = q.x;
    normals[3 * k + 1] = q.y;
    normals[3 * k + 2] = q.z;
  }
}

void WriteSquare(const Particle& p, const Vec3& centre, Turn& turn, QuadVertex* v) {
  const float r = p.radius;
  const std::uint32_t rgba = PackRgba(p.color);
  if (turn.fast && IsFinite(centre)) {
    const Matrix& m = turn.m;
    const float tx = m._44 * centre.x, ty = m._44 * centre.y, tz = m._44 * centre.z;
    const float ax = r * m._11, ay = r * m._12, az = r * m._13;  // the corner's x, times the first row
    const float bx = r * m._21, by = r * m._22, bz = r * m._23;  // its y, times the second
    v[0].pos[0] = (-ax + bx) + tx; v[0].pos[1] = (-ay + by) + ty; v[0].pos[2] = (-az + bz) + tz;
    v[1].pos[0] = (ax + bx) + tx;  v[1].pos[1] = (ay + by) + ty;  v[1].pos[2] = (az + bz) + tz;
    v[2].pos[0] = (-ax - bx) + tx; v[2].pos[1] = (-ay - by) + ty; v[2].pos[2] = (-az - bz) + tz;
    v[3].pos[0] = (ax - bx) + tx;  v[3].pos[1] = (ay - by) + ty;  v[3].pos[2] = (az - bz) + tz;
  } else {
    const Matrix w = turn.m * MatrixTranslation(centre.x, centre.y, centre.z);
    for (int k = 0; k < 4; ++k) {
      const Vec3 q = TransformPoint(Vec3(CORNER_X[k] * r, CORNER_Y[k] * r, 0.0f), w);
      v[k].pos[0] = q.x;
      v[k].pos[1] = q.y;
      v[k].pos[2] = q.z;
    }
  }
  for (int k = 0; k < 4; ++k) {
    v[k].uv[0] = CORNER_U[k];
    v[k].uv[1] = CORNER_V[k];
    v[k].rgba = rgba;
  }
}

}  // namespace

bool FillQuads(const Instance& instance, const Matrix& billboard, int textureCount, const std::uint64_t* handles,
               QuadTarget& t) {
  t.quadsWritten = t.batchesWritten = t.quadsNeeded = 0;
  const Effect* effect = instance.GetEffect();
  const auto effectBlend = static_cast<std::uint32_t>(effect ? BlendOf(*effect) : Blend::Alpha);
  const Particle* pool = instance.Pool();
  const int capacity = instance.Capacity();
  Turn turn;
  bool haveTurn = false;
  bool fits = true;
  auto add = [&](int i, std::uint32_t blend) {
    const Particle& p = pool[i];
    ++t.quadsNeeded;
    if (!fits) return;
    const std::int32_t texture = p.textureIndex >= 0 && p.textureIndex < textureCount ? p.textureIndex : -1;
    QuadBatch* batch = t.batchesWritten > 0 ? &t.batches[t.batchesWritten - 1] : nullptr;
    const bool newBatch = batch == nullptr || batch->texture_index != texture || batch->blend != blend;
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
    if (!haveTurn || !(turn.rotation == p.rotation)) {
      turn.Set(billboard, p.rotation);
      haveTurn = true;
    }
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
    if (pool[i].life == 0 || (own && !instance.InEffectPass(i))) continue;
    add(i, effectBlend);
  }
  if (own) {
    instance.DrawOwnBlend(Vec3(billboard._31, billboard._32, billboard._33), [&](int slot, int i) {
      add(i, static_cast<std::uint32_t>(BlendOf(*effect, slot)));
    });
  }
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
  if (!any) min = max = Vec3();
  return any;
}

}  // namespace glfx
