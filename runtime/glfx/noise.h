// The turbulence an emitter's noise force moves particles through: a smooth
// field without sources or sinks (its divergence is zero everywhere), so
// particles swirl along it instead of bunching up or thinning out. It is the
// same on every machine: plain float arithmetic, no library sine.
#pragma once

#include "glfx/math.h"

namespace glfx {

// The field at `p` (in feature units: position times frequency); its
// magnitude is about 1 on average (at most 2.6).
Vec3 NoiseField(const Vec3& p);

// sin(x) to about 4e-7, smooth and odd.
float NoiseSin(float x);

}  // namespace glfx
