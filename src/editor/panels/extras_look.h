// The look part of the emitter extras panel (dialog 110): colour over life
// (a gradient bar with its keys), a random start colour, size over life (a
// curve plot with its points), spin, and flipbook frames with a preview of
// the emitter's texture. The extras panel hands these controls' notifications
// here and shows what they hold through FillLook.
//
// A key or point is chosen in its control (a click, or `select` in a
// script); the fields beside it edit the chosen one. Keys stay in their
// canonical form: 0 or 2..8 of them, t strictly rising within 0..1.
#pragma once

#include "glfx/extras.h"
#include "platform/ui/dialog.h"

// Whether the control is one of the look's, and whether it is a field typed in
// (whose text is kept while it is typed).
bool IsLookControl(int id);
bool IsLookField(int id);

// Shows the look of `x` in one copy of the panel, but for field `keep`.
void FillLook(plat::HWND hDlg, const glfx::EmitterExtras& x, int keep);
// What notification `code` of look control `id` asks, written into `x`.
// False when it changes nothing (a message may say why).
bool ApplyLook(plat::HWND hDlg, int id, int code, glfx::EmitterExtras& x, const char*& message);

// The look's part of CanonicalExtras.
void CanonicalLook(glfx::EmitterExtras& x);

// Once a frame: the flipbook preview of every copy in `copies` shows the
// texture of emitter `textureIndex` at the frame the flipbook is at after
// `seconds` of play; `force` shows the texture again even when it is the same.
void StepLookPreview(plat::HWND hDlg, const glfx::EmitterExtras& x, int textureIndex, double seconds, bool force);
