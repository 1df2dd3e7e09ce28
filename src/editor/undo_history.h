// One history of the effect's changes, for 元に戻す (Undo) and やり直し
// (Redo). Every change to what the effect file holds becomes one step,
// grouped as a person thinks of it: keys held from the first press to the
// last release, a drag from button down to up, the edits of one panel field
// while it has the keyboard, and each menu command, file load, drop or paste
// on its own. The camera is no part of the effect and is never undone.
//
// A step keeps the whole effect as it was before it (about 4 KiB with the
// built-in textures); at most UNDO_STEP_MAX steps are kept, the oldest
// dropped first. A new change after an undo drops the steps that could be
// redone.
#pragma once

#include <cstddef>

#include "editor/effect_file.h"
#include "platform/ui/dialog.h"

constexpr std::size_t UNDO_STEP_MAX = 256;

// What is going on in this frame that may still change the effect as part of
// the same step.
struct EDIT_GESTURE {
  bool held = false;         // a key or a mouse button is down
  plat::ActiveField field;   // the panel field being edited, if any
};

// Starts an empty history from the effect as it is now.
void InitUndoHistory(const EFFECT& now);
// Once a frame, with the effect as it is now (CaptureEffect("")): a change
// becomes a step once its gesture has ended.
void RecordEffectStep(const EFFECT& now, const EDIT_GESTURE& gesture);
// Takes back the last step / does it again. False when there is none (or a
// texture it needs can no longer be read, which is said in a box).
bool UndoEffect();
bool RedoEffect();
std::size_t UndoSteps();
std::size_t RedoSteps();
// Forgets every step; the effect as it is now is where the history starts
// (New and opening an effect file: a history belongs to its document).
void ClearUndoHistory(const EFFECT& now);
// Bytes the kept steps hold, for the README's bound and the benchmark.
std::size_t UndoHistoryBytes();
