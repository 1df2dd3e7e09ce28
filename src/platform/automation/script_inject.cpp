/*
 * Turns each parsed script event into the effect the matching user action would have. Keys,
 * pointer and wheel go to the raw device calls, and menus, Escape and closing become posted window
 * messages. Message-box and file-browser answers are queued, and panel events act on controls.
 * InjectScriptEvent dispatches on the verb and sends every panel verb through InjectDialogEvent,
 * which first looks up the panel copy. SetRawScriptInput sets the shared flag g_rawInput, which
 * each later key and focus event reads, so it has to be set before those events are injected.
 */
#include "platform/automation/script_inject.h"

#include <cstdint>
#include <cstdlib>

#include "platform/input/input.h"
#include "platform/input/input_device.h"
#include "platform/input/input_observer.h"
#include "platform/input/keycodes.h"
#include "platform/os/os.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"

namespace plat {

namespace {

bool g_rawInput = false;  // a recording's "input raw"

// A script's type, click or close aimed at a panel.
bool InjectDialogEvent(const ScriptEvent& ev, std::string& error) {
  // FindDialogCopy is given `error`, so when no panel is found this returns false with whatever
  // reason the lookup left there.
  const HWND dialog = FindDialogCopy(ev.a, ev.copy, error);
  if (!dialog) return false;
  switch (ev.verb) {
    case ScriptVerb::Type: return TypeIntoControl(dialog, ev.b, ev.text, error);
    case ScriptVerb::Click: return ClickControl(dialog, ev.b, error);
    // The item index travels as text, and atoi gives 0 for text that is no number, so such a line
    // selects index 0.
    case ScriptVerb::Select: return SelectControlItem(dialog, ev.b, std::atoi(ev.text.c_str()), error);
    case ScriptVerb::Close:
      PressCloseBox(dialog);
      return true;
    case ScriptVerb::Field: {
      // The field is only recorded as the one being edited; the panel's own focus is not moved.
      const ActiveField field{dialog, ev.b};
      SetRecordedActiveField(&field);
      return true;
    }
    default:
      error = "not a panel command";
      return false;
  }
}

}  // namespace

void SetRawScriptInput(bool raw) {
  g_rawInput = raw;
  // Turning raw input on starts with the editor holding the input (1) and an empty field, meaning
  // none is edited; turning it off sets focus to -1 and the field to null.
  SetRecordedInputFocus(raw ? 1 : -1);
  SetMessageBoxesScripted(raw);
  const ActiveField none;
  SetRecordedActiveField(raw ? &none : nullptr);
}

bool InjectScriptEvent(const ScriptEvent& ev, std::string& error) {
  const HWND w = GetMainWindow();
  switch (ev.verb) {
    case ScriptVerb::KeyDown:
    case ScriptVerb::KeyUp: {
      // Outside raw mode the interface may claim the key, and then it never reaches the raw
      // keyboard.
      if (!g_rawInput && InterfaceTakesKey(ev.a, ev.verb == ScriptVerb::KeyDown)) return true;
      RawKeyEvent(ev.a, ev.verb == ScriptVerb::KeyDown);
      // A window in the background, or one whose panel or menu has the
      // keyboard, receives no Escape of its own.
      const bool windowHasKeys = g_rawInput ? HasInput(InputDeviceKind::Keyboard) : MainWindowHasFocus();
      // Escape is posted only on key down, so one press gives one WM_KEYDOWN even though its key
      // up is injected as well.
      if (w && ev.verb == ScriptVerb::KeyDown && ev.a == DIK_ESCAPE && windowHasKeys)
        PostMessage(w, WM_KEYDOWN, VK_ESCAPE, 0);
      return true;
    }
    case ScriptVerb::MouseMove:
      SetCursorScripted();
      RawCursor(ev.a, ev.b);
      return true;
    case ScriptVerb::FocusLost:
    case ScriptVerb::FocusGained:
      // Keys and buttons stay as they are physically: a key held through the
      // switch is still down when the window comes back.
      if (g_rawInput) SetRecordedInputFocus(ev.verb == ScriptVerb::FocusLost ? 0 : 1);
      else SetScriptFocusLost(ev.verb == ScriptVerb::FocusLost);
      return true;
    case ScriptVerb::MouseDown:
    case ScriptVerb::MouseUp:
      RawMouseButton(ev.a, ev.verb == ScriptVerb::MouseDown);
      return true;
    case ScriptVerb::Wheel:
      RawMouseWheel(ev.a);
      return true;
    case ScriptVerb::Menu:
      NoteInput(InputEntry::Menu, ev.a);
      // The id is widened through uint32, so a negative ev.a keeps its 32-bit pattern, for example
      // -1 becomes 0xFFFFFFFF rather than a sign-extended WPARAM.
      if (w) PostMessage(w, WM_COMMAND, static_cast<WPARAM>(static_cast<std::uint32_t>(ev.a)), 0);
      return true;
    case ScriptVerb::Drop:
      PostDropFiles(ev.paths);
      return true;
    case ScriptVerb::Close:
      if (ev.a != 0) return InjectDialogEvent(ev, error);  // a panel's close box
      NoteInput(InputEntry::Close);
      if (w) PostMessage(w, WM_CLOSE, 0, 0);
      return true;
    case ScriptVerb::File:
      // Both answers are only queued, so within a step they have to come before whatever opens the
      // browser.
      if (ev.a == FILE_ANSWER_CANCEL) QueueFileDialogCancel();
      else QueueFileDialogAnswer(ev.text);
      return true;
    case ScriptVerb::Answer:
      QueueMessageBoxAnswer(static_cast<Answer>(ev.a));
      return true;
    case ScriptVerb::Clipboard:
      // Text from outside, as another program's would be: a recording keeps it.
      NoteInput(InputEntry::Clipboard, 0, 0, 0, ev.text);
      SetClipboardText(ev.text);
      return true;
    case ScriptVerb::Type:
    case ScriptVerb::Click:
    case ScriptVerb::Select:
      return InjectDialogEvent(ev, error);
    case ScriptVerb::Field: {
      // A panel of 0 is the written `field none`, which records an empty field so that no panel
      // field counts as being edited.
      if (ev.a != 0) return InjectDialogEvent(ev, error);
      const ActiveField none;
      SetRecordedActiveField(&none);
      return true;
    }
    case ScriptVerb::Screenshot:
    case ScriptVerb::Dump:
      // These need the drawn frame, so the caller must handle them before it calls here.
      error = "screenshots and dumps are taken by the main loop";
      return false;
  }
  // Reached only for a verb value outside the enumeration.
  return false;
}

}  // namespace plat
