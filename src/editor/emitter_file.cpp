#include "editor/emitter_file.h"

// Filled in with the file format.
void OpenEmitterFile(plat::HWND) {}
void QuickSaveEmitter() {}
void LoadEmitterFromCommandLine(const char*) {}
void OnDropFiles(plat::HDROP) {}
