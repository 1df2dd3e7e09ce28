// How a particle of an emitter with a look (a colour gradient, a size
// curve, spin, flipbook frames) is drawn: read from its own state, its age
// and its emitter's current extras at drawing time, so edits show at once.
// The editor's squares and the library's quads take their corners from here.
#pragma once

#include <cstdint>

#include "glfx/instance.h"

namespace glfx {

struct ParticleLook {
  Color color;     // as drawn: after the gradient, each component within 0..1
  float radius;    // after the size curve
  float angle;     // degrees about the view axis (not wrapped)
  std::int32_t frame;  // the flipbook's frame, 0 without one
  float uv[4];     // the frame's rectangle: u0, v0, u1, v1
};

// A particle's age t = (L0 - l) / L0, from its life at birth L0 and its life left l; within 0..1.
double ParticleAge(const Particle& p, const ParticleExtra& x);

// A gradient's or a size curve's value at t: the first key's before it, the
// last key's after it, linear between.
Color GradientAt(const ColorKey* keys, int count, double t);
float CurveAt(const SizeKey* keys, int count, double t);

// Frame `frame`'s rectangle in a flipbook's texture (u0, v0, u1, v1), the
// frames numbered row by row from the top left.
void FlipbookFrameRect(const Flipbook& flipbook, int frame, float uv[4]);

ParticleLook LookOf(const Particle& p, const ParticleExtra& x, const EmitterExtras& extras);

// The square's corners in its own plane (x right, y up), in strip order, at
// the look's radius and turned by its angle, with the frame's texture coordinates.
void LookCorners(const ParticleLook& look, float xy[4][2], float uv[4][2]);

}  // namespace glfx
