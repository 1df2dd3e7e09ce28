// Where input enters the editor, told to whoever records the session. Each
// service of the platform notes the input it takes in at the point it takes
// it (the raw devices here, the window's messages and boxes in os/, the menu
// bar, panels and file browser in ui/, scripted events in automation/); the
// recorder in automation/ observes. It lives in the lowest service that
// notes, so every one of them can reach it. Without an observer a note costs
// nothing.
#pragma once

#include <string>
#include <vector>

namespace plat {

enum class InputEntry {
  // What the program takes at its next step or message:
  KeyDown, KeyUp,        // a: key code, as the raw keyboard changes
  ButtonDown, ButtonUp,  // a: mouse button, as the raw mouse changes
  Wheel,                 // a: raw delta
  Menu,                  // a: item id, from the menu bar (pointer, keys, Ctrl chords) or a script
  Type,                  // a: dialog id, copy, b: control id, text: the field's whole text
  Click,                 // a: dialog id, copy, b: control id
  Select,                // a: dialog id, copy, b: control id, text: the row's index
  Close,                 // a: dialog id and copy of a panel's close box; a = 0: the main window's
  Drop,                  // paths: the files of one drop
  // Answers, taken at once by the box or browser that asks:
  File,                  // text: the file chosen in a file browser
  FileCancel,            // a file browser cancelled
  Answer,                // a: the message box's answer (IDYES, IDNO, IDOK, IDCANCEL)
  Clipboard,             // text: what the system's clipboard held when the editor read it
};

struct InputNote {
  InputEntry entry{};
  int a = 0, b = 0;
  int copy = 0;
  std::string text;
  std::vector<std::string> paths;
};

using InputObserver = void (*)(const InputNote& note);
// One observer at a time; null stops observing.
void SetInputObserver(InputObserver observer);
// Tells the observer, if any.
void NoteInput(InputEntry entry, int a = 0, int b = 0, int copy = 0, const std::string& text = {});
void NoteDrop(const std::vector<std::string>& paths);

}  // namespace plat
