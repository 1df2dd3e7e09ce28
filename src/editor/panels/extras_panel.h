// The emitter extras panel (dialog 110): the extras of the emitter at the
// edit index (blend, rate and bursts, life cycle, random ranges, start shape,
// forces, and its particles' look: see extras_look.h), written into the live
// effect as the user types, clicks, chooses or drags.
//
// Each change writes only what its control holds, clamped to the extra's
// range, and leaves the extras in their one canonical form (see
// CanonicalExtras), so an emitter whose extras are all back at their defaults
// has none. The panel follows the edit index and every change made behind
// its back (keys, files, undo, the emitter panel) at the end of the frame;
// every open copy is live. Undo steps come from the effect's history, which
// groups a field's edits while it has the keyboard.
#pragma once

#include "glfx/extras.h"
#include "platform/ui/dialog.h"

plat::INT_PTR ExtrasPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
bool IsExtrasPanelCopy(plat::HWND hDlg);
// Once a frame, after the other panels' refreshes: when the edit index or the
// edited emitter's extras changed since the panel last showed or wrote them,
// every open copy shows them again.
void RefreshExtrasPanel();

// The extras with every value inside its range and in canonical form: no rate
// without its box, no duration without its box, the noise, start colour,
// rotation and flipbook at their defaults without their boxes, gradient and
// size keys 0 or 2..8 with t strictly rising within 0..1, and the bursts and
// keys past their counts at their defaults.
glfx::EmitterExtras CanonicalExtras(glfx::EmitterExtras x);
