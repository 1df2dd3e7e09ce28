// The main window's menu bar, built from menu 101, used as on the desktop:
// by the pointer (click a title, hover between titles once one is open,
// items highlighted under the pointer) and by the keyboard (Alt or F10 give
// the bar the keyboard, Alt+letter opens the popup of that mnemonic; in a
// popup the mnemonic letter chooses its item, the arrows move, Enter chooses,
// Escape closes). Items can be made unavailable: they are drawn grey and
// cannot be chosen.
#pragma once

#include <vector>

#include "platform/os/os.h"

namespace plat {

constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;

// MF_GRAYED or MF_DISABLED makes the item unavailable, MF_ENABLED available
// again. Returns the previous state (MF_ENABLED or MF_GRAYED), or -1 when
// menu 101 has no such item.
int EnableMenuItem(HWND window, UINT id, UINT flags);
bool IsMenuItemEnabled(UINT id);

// Where the menu bar's popups and the items of an open popup were last drawn,
// in window pixels: id is the item id, or 1, 2, ... for the popups in order.
struct MenuRect {
  int id = 0;
  float x = 0, y = 0, width = 0, height = 0;
};
std::vector<MenuRect> MenuLayout();

// Ctrl + a key chooses a menu item (Ctrl+Z: 元に戻す), as long as no text
// field has the keyboard and the item is available. The key is the menu's
// then: it does not also reach the scene.
struct MenuAccelerator {
  int keyCode = 0;  // DIK_Z, ...
  int id = 0;       // the item
};
void SetMenuAccelerators(const std::vector<MenuAccelerator>& accelerators);

// --- the interface's own --------------------------------------------------

// Menu 101 over the scene; a chosen item posts WM_COMMAND to the main window.
void DrawMenuBar();
// A key (our key code) reaching the interface: true when the menu takes it,
// so it reaches neither the scene nor a panel. Key releases are never taken.
// `textField`: a panel's text field has the keyboard, which then keeps Alt,
// F10 and the Ctrl chords to itself.
bool MenuBarKey(int keyCode, bool down, bool textField);
// The menu bar or one of its popups has the keyboard.
bool MenuBarHasKeyboard();
// The keyboard drove the menu since the pointer last moved: the pointer is
// not to hover anything until it moves.
bool MenuBarKeyboardDriven();
void PointerMoved();
// The window lost the keyboard: keys held until now count as released.
void MenuBarFocusLost();

}  // namespace plat
