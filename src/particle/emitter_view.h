// Hide and solo: how the editor shows the emitters, no part of the effect
// (never saved, never undone). A hidden emitter's particles are simulated
// but not drawn; while any emitter is soloed only the soloed ones are drawn.
// Kept apart from the emitters and the particles, which both read it.
#pragma once

bool IsEmitterHidden(int nIndex);
bool IsEmitterSolo(int nIndex);
void SetEmitterHidden(int nIndex, bool bHidden);
void SetEmitterSolo(int nIndex, bool bSolo);
// Whether the particles of the emitter in this slot are drawn now (true for
// a slot outside 0..31: a particle no emitter of the emission pass gave).
bool IsEmitterShown(int nIndex);
// True when every emitter is shown (nothing hidden, nothing soloed).
bool AllEmittersShown();
// Exchanges two slots' hide and solo, for an emitter moved to another slot.
void SwapEmitterViews(int a, int b);
// Every emitter shown again (New, an effect opened).
void ResetEmitterViews();
// A slot no longer in use shows its next emitter: its hide and solo go
// (after anything that writes slots wholesale: undo, redo, a file read).
// The queries above already ignore flags on free slots.
void ForgetFreedEmitterViews();
