/*
 * Keeps one observer in a file-local pointer and packs each noted input into a fresh InputNote for
 * it; with no observer set, NoteInput and NoteDrop return before building anything.
 */
#include "platform/input/input_observer.h"

namespace plat {
namespace {
InputObserver g_observer = nullptr;
}  // namespace

void SetInputObserver(InputObserver observer) { g_observer = observer; }
void NoteInput(InputEntry entry, int a, int b, int copy, const std::string& text) {
  if (!g_observer) return;
  InputNote note;
  note.entry = entry;
  note.a = a;
  note.b = b;
  note.copy = copy;
  note.text = text;
  g_observer(note);
}

void NoteDrop(const std::vector<std::string>& paths) {
  if (!g_observer) return;
  InputNote note;
  note.entry = InputEntry::Drop;
  note.paths = paths;
  g_observer(note);
}

}  // namespace plat
