#include "editor/undo_history.h"

#include <deque>
#include <string>

#include "editor/effect.h"
#include "platform/os/os.h"

namespace {

struct History {
  std::deque<EFFECT> undo;  // the effect before each step, oldest first
  std::deque<EFFECT> redo;  // the effect after each undone step, last undone at the back
  EFFECT current;           // the effect after the last step
  bool pending = false;     // the effect differs from `current`: a step is being made
  plat::ActiveField field;  // the field the pending step began in
} g_history;

// The pending change becomes a step.
void Commit(const EFFECT& now) {
  g_history.undo.push_back(g_history.current);
  if (g_history.undo.size() > UNDO_STEP_MAX) g_history.undo.pop_front();
  g_history.redo.clear();
  g_history.current = now;
  g_history.pending = false;
}

std::size_t Bytes(const EFFECT& e) {
  std::size_t n = sizeof e;
  for (const EFFECT_TEXTURE& t : e.textures) n += sizeof t + t.file.capacity() + t.name.capacity();
  return n;
}

// `failed` is the box's first line when the step cannot be restored.
bool MoveTo(std::deque<EFFECT>& from, std::deque<EFFECT>& to, const char* failed) {
  // A step still being made is a step of its own first.
  const EFFECT now = CaptureEffect("");
  if (!SameEffect(now, g_history.current)) Commit(now);
  if (from.empty()) return false;
  std::string error;
  if (!RestoreEffect(from.back(), error)) {
    const std::string text = std::string(failed) + "\n(" + error + ")";
    plat::MessageBox(nullptr, text.c_str(), "Glimmerloom ver1.01", plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  to.push_back(g_history.current);
  g_history.current = CaptureEffect("");
  from.pop_back();
  g_history.pending = false;
  return true;
}

}  // namespace

void InitUndoHistory(const EFFECT& now) { ClearUndoHistory(now); }

void ClearUndoHistory(const EFFECT& now) {
  g_history = History();
  g_history.current = now;
}

void RecordEffectStep(const EFFECT& now, const EDIT_GESTURE& gesture) {
  if (SameEffect(now, g_history.current)) {
    g_history.pending = false;  // changed and changed back within a gesture: no step
    return;
  }
  if (!g_history.pending) {
    g_history.pending = true;
    g_history.field = gesture.field;
  }
  // Editing one field is one step; moving to another field (or leaving it) ends it.
  const bool sameField = g_history.field.dialog != nullptr && gesture.field == g_history.field;
  if (gesture.held || sameField) return;
  Commit(now);
}

bool UndoEffect() { return MoveTo(g_history.undo, g_history.redo, "元に戻せませんでした"); }

bool RedoEffect() { return MoveTo(g_history.redo, g_history.undo, "やり直せませんでした"); }

std::size_t UndoSteps() { return g_history.undo.size(); }

std::size_t RedoSteps() { return g_history.redo.size(); }

std::size_t UndoHistoryBytes() {
  std::size_t n = 0;
  for (const EFFECT& e : g_history.undo) n += Bytes(e);
  for (const EFFECT& e : g_history.redo) n += Bytes(e);
  return n;
}
