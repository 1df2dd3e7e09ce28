// The edited emitter on the system clipboard, as text (the effect file's
// emitter object with its texture), so it can be pasted into another slot or
// another running editor: コピー (Copy), 切り取り (Cut) and 貼り付け (Paste).
#pragma once

// Copies the emitter at the edit index.
void CopyEmitter();
// Copies it, then frees its slot (inUse 0).
void CutEmitter();
// Replaces the emitter at the edit index with the clipboard's. Text that is
// no emitter, or one whose texture this editor does not have, changes
// nothing and says why in a box. True when something was pasted.
bool PasteEmitter();
