// Camera-facing squares of an instance's live particles, as the editor draws
// them: each corner turned to face the camera, then by the particle's own
// rotation, then moved to the particle; the same arithmetic, to the bit, as
// the editor's world transform of its square (the editor turns its runs of
// squares with the same SquareTurn).
#pragma once

#include <cstdint>

#include <glimmerloom/glfx.h>

#include "glfx/instance.h"

namespace glfx {

// The C API's vertex and batch, so the caller's arrays are written as they are.
using QuadVertex = glfx_vertex;
using QuadBatch = glfx_batch;

struct QuadTarget {
  QuadVertex* vertices = nullptr;  // 4 per quad
  float* normals = nullptr;        // optional: 3 per vertex
  std::uint32_t maxQuads = 0;
  QuadBatch* batches = nullptr;
  std::uint32_t maxBatches = 0;
  std::uint32_t quadsWritten = 0;
  std::uint32_t batchesWritten = 0;
  std::uint32_t quadsNeeded = 0;
};

// A straight-alpha colour as rgba8, R in the lowest byte.
inline std::uint32_t PackRgba(const Color& c) {
  return ColorByte(c.r) | (ColorByte(c.g) << 8) | (ColorByte(c.b) << 16) | (ColorByte(c.a) << 24);
}

// The turn every square of one particle rotation shares: the camera's
// billboard matrix times the rotation, made again only when the rotation
// changes. While it is affine with an untouched last column, a corner (x, y)
// of a square at `centre` is (x·row0 + y·row1) + m44·centre, which is, bit
// for bit, what multiplying by the translation and transforming the corner
// gives (the terms left out are exact zeros); otherwise, or for a square at
// a non-finite place, the full products are taken. So the corners are those
// the editor's device gives the square under its world transform.
class SquareTurn {
 public:
  explicit SquareTurn(const Matrix& billboard) : m_billboard(billboard) {}
  // Turns by `rotation` (pitch x, yaw y, roll z, radians) from now on.
  void Turn(const Vec3& rotation);
  // The corners (x, y) of a square in its own plane, in strip order, turned
  // and moved to `centre`.
  void Corners(const float xy[4][2], const Vec3& centre, Vec3 out[4]) const;
  // A corner's normal for the lighting, turned as the corners are (the
  // particle's place does not enter it).
  Vec3 Normal(const Vec3& n);

 private:
  Matrix m_billboard;
  Vec3 m_rotation;
  Matrix m_turn;
  Matrix m_normal;
  bool m_haveTurn = false;
  bool m_haveNormal = false;
  bool m_fast = false;
};

// Fills `target` with the live particles' squares facing the camera whose
// billboard matrix is `billboard` (see BillboardMatrix), in pool order;
// indices below `textureCount` are textured, with `handles[index]` (when
// given) in their batch. False when the arrays were too small (what fits is
// written, whole).
bool FillQuads(const Instance& instance, const Matrix& billboard, int textureCount, const std::uint64_t* handles,
               QuadTarget& target);

// The world box of every live particle's square, whichever way it faces;
// false when none is live.
bool ParticleBounds(const Instance& instance, Vec3& min, Vec3& max);

}  // namespace glfx
