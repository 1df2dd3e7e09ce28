#include "editor/menu.h"

// Filled in with the menu bar.
void OnMenuCommand(plat::HWND, plat::WPARAM) {}
