// The emitter list (dialog 112): every emitter in use as a row, in slot
// order, with its slot, name, texture thumbnail and blend; the edited
// emitter's row is the one selected, and a click on a row edits that emitter.
// Below the commands, the selected emitter's name (1 to 64 characters; a name
// that is empty or too long is refused with a message and the old one kept).
//
// Add fills the lowest free slot and selects the new emitter; Delete frees
// the selected one as Cut does and selects the next row (the previous one
// when it was the last); Duplicate copies the record, extras and name ("X
// copy") into the lowest free slot and selects the copy; Move up / Move down
// exchange the selected emitter's slot with the previous / next row's, and
// the selection follows it. Each is one undo step, as a rename is.
//
// Beside each row, its hide (1100 + row) and solo (1140 + row) check boxes:
// how the editor shows the emitters, never saved and never undone.
#pragma once

#include "platform/ui/dialog.h"

plat::INT_PTR EmitterListPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM lParam);
bool IsEmitterListPanelCopy(plat::HWND hDlg);
// Once a frame, after the other panels' refreshes: every open copy shows the
// emitters as they are now.
void RefreshEmitterListPanel();
