// The camera the effect keeps (its file's `view`): exports look from it
// unless told otherwise, and opening the effect puts the camera there. Kept
// only when the user asks; part of the effect, so keeping or forgetting it is
// an undo step and a change to save.
#pragma once

#include "glfx/effect_format.h"

const glfx::EffectView& GetKeptView();
void SetKeptView(const glfx::EffectView& view);
// Keeps the camera as it is now; false (nothing kept) when its field of view
// or its points are not ones a camera can take again (glfx::IsUsableView).
bool KeepCameraView();
void ForgetKeptView();
// Puts the camera where the kept view is; nothing when none is kept.
void PlaceCameraAtKeptView();
