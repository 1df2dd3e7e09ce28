// Emitter files: the 120-byte .bin record, and the four ways it moves between
// memory and disk (Open and Quick save from the menu, the command line, a
// dropped file). A dropped image becomes a particle texture instead.
#pragma once

#include "platform/os.h"

// Menu "開く": asks for a file and loads the record and the three vectors.
void OpenEmitterFile(plat::HWND hWnd);
// Menu "とりあえず保存(&Q)": writes the edited emitter and the vectors under a time-stamped name.
void QuickSaveEmitter();
// The emitter file named on the command line (the text without the program path).
void LoadEmitterFromCommandLine(const char* text);
// WM_DROPFILES: the first dropped file only.
void OnDropFiles(plat::HDROP hDrop);
