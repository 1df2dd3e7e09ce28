#include "editor/menu.h"

#include "editor/emitter_file.h"

// Filled in with the menu bar; the file commands are here already.
void OnMenuCommand(plat::HWND hWnd, plat::WPARAM wParam) {
  switch (wParam & 0xFFFF) {
    case 40002:
      OpenEmitterFile(hWnd);
      break;
    case 40032:
      QuickSaveEmitter();
      break;
    default:
      break;
  }
}
