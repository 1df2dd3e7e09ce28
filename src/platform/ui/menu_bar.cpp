// The main window's menu bar, built from menu 101. "&" marks a mnemonic: the
// "&" is not shown and the letter after it is underlined.
#include "platform/ui/menu_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/input/input_observer.h"
#include "platform/input/keycodes.h"
#include "platform/os/language.h"
#include "platform/ui/menu_text.h"
#include "resources/resources.h"

namespace plat {
namespace {

struct Item {
  int id = 0;  // 0: a separator
  std::string text;  // as shown, "&" included
  char letter = 0;  // the mnemonic, upper case; 0 for none
};

struct Popup {
  std::string text;
  char letter = 0;
  std::vector<Item> items;
};

// The keyboard's share of the menu; the pointer's is ImGui's own.
struct State {
  bool bar = false;       // the bar has the keyboard, no popup open
  int barPopup = 0;       // the title highlighted in the bar
  int open = -1;          // the popup open, by keyboard or pointer
  int item = -1;          // the item highlighted by the keyboard in the open popup
  int requestOpen = -1;   // a popup the keyboard opened, for the next frame
  bool requestClose = false;
  bool altDown = false;
  bool leftCtrl = false, rightCtrl = false;  // held, for the accelerators
  bool sceneHadKeys = true;  // the scene had the keyboard before the menu was opened
  bool altAlone = false;  // Alt went down and no other key since
  bool keyboardDriven = false;
} g;

std::set<int> g_disabled;     // ids of unavailable items
std::vector<MenuRect> g_layout;  // the popups and open items as last drawn
std::vector<MenuAccelerator> g_accelerators;

char Mnemonic(const std::string& text) {
  const MenuLabel label = ParseMenuLabel(text.c_str());
  if (label.mnemonic < 0) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(label.text[label.mnemonic])));
}

// The menu's texts in each language, made when first shown in it, so a
// change of language reaches the menu at once.
const std::vector<Popup>& Popups() {
  static std::vector<Popup> byLanguage[2];
  static bool made[2] = {false, false};
  const int language = CurrentLanguage() == Language::English ? 1 : 0;
  if (made[language]) return byLanguage[language];
  made[language] = true;
  std::vector<Popup>& popups = byLanguage[language];
  popups = [] {
    std::vector<Popup> out;
    const res::MenuResource* menu = res::FindMenu(res::IDR_MENU_MAIN);
    for (std::size_t i = 0; menu && i < menu->count; ++i) {
      const res::MenuEntry& e = menu->entries[i];
      const std::string text = DisplayText(e.text);
      if (e.kind == res::MenuEntryKind::Popup) {
        out.push_back({text, Mnemonic(text), {}});
      } else if (!out.empty()) {
        out.back().items.push_back({e.kind == res::MenuEntryKind::Item ? e.id : 0, text,
                                    e.kind == res::MenuEntryKind::Item ? Mnemonic(text) : '\0'});
      }
    }
    return out;
  }();
  return popups;
}

// The letter or digit of a key, 0 for other keys.
char KeyLetter(int code) {
  static const int LETTERS[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                                  DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                                  DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
  static const int DIGITS[10] = {DIK_0, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9};
  for (int i = 0; i < 26; ++i)
    if (LETTERS[i] == code) return static_cast<char>('A' + i);
  for (int i = 0; i < 10; ++i)
    if (DIGITS[i] == code) return static_cast<char>('0' + i);
  return 0;
}

bool Active() { return g.bar || g.open >= 0; }

void CloseAll() {
  if (g.open >= 0) g.requestClose = true;
  g.bar = false;
  g.open = -1;
  g.item = -1;
  g.requestOpen = -1;
}

// The next item from `from` in direction `step` that is no separator, -1 when none.
int NextItem(const Popup& p, int from, int step) {
  const int n = static_cast<int>(p.items.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    if (p.items[i].id != 0) return i;
  }
  return -1;
}

void OpenByKeyboard(int popup) {
  const int n = static_cast<int>(Popups().size());
  if (n == 0) return;
  popup = (popup % n + n) % n;
  g.bar = false;
  g.open = popup;
  g.barPopup = popup;
  g.requestOpen = popup;
  g.item = NextItem(Popups()[popup], -1, 1);
}

// The user's choice, by the pointer, the keyboard or a Ctrl chord.
void PostChoice(int id) {
  NoteInput(InputEntry::Menu, id);
  PostMessage(GetMainWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void Choose(const Item& item) {
  CloseAll();
  if (IsMenuItemEnabled(static_cast<UINT>(item.id))) PostChoice(item.id);
}

int PopupWithLetter(char letter) {
  const auto& popups = Popups();
  for (std::size_t i = 0; i < popups.size(); ++i)
    if (letter && popups[i].letter == letter) return static_cast<int>(i);
  return -1;
}

// A key while the bar or a popup has the keyboard: every press is the menu's.
void ActiveKey(int code) {
  const auto& popups = Popups();
  const int n = static_cast<int>(popups.size());
  const char letter = KeyLetter(code);
  if (code == DIK_ESCAPE || code == DIK_F10) {
    CloseAll();
  } else if (code == DIK_LMENU || code == DIK_RMENU) {
    g.altDown = true;
    g.altAlone = true;
  } else if (code == DIK_LEFT || code == DIK_RIGHT) {
    const int step = code == DIK_LEFT ? -1 : 1;
    if (g.open >= 0) OpenByKeyboard(g.open + step);
    else g.barPopup = ((g.barPopup + step) % n + n) % n;
  } else if (code == DIK_UP || code == DIK_DOWN) {
    if (g.open >= 0) {
      const int next = NextItem(popups[g.open], g.item < 0 ? (code == DIK_UP ? 0 : -1) : g.item, code == DIK_UP ? -1 : 1);
      g.item = next;
    } else {
      OpenByKeyboard(g.barPopup);
    }
  } else if (code == DIK_RETURN || code == DIK_NUMPADENTER) {
    if (g.open < 0) OpenByKeyboard(g.barPopup);
    else if (g.item >= 0) Choose(popups[g.open].items[g.item]);
  } else if (letter) {
    if (g.open >= 0) {
      for (const Item& item : popups[g.open].items) {
        if (item.id != 0 && item.letter == letter) {
          Choose(item);
          break;
        }
      }
    } else if (const int p = PopupWithLetter(letter); p >= 0) {
      OpenByKeyboard(p);
    }
  }
}

void Record(int id) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  g_layout.push_back({id, a.x, a.y, b.x - a.x, b.y - a.y});
}

// Underlines the mnemonic letter of a label drawn at `textPos`.
void Underline(ImDrawList* list, const ImVec2& textPos, const MenuLabel& label, ImU32 colour) {
  if (label.mnemonic < 0) return;
  const std::string& t = label.text;
  const float x0 = ImGui::CalcTextSize(t.c_str(), t.c_str() + label.mnemonic).x;
  const float x1 = ImGui::CalcTextSize(t.c_str(), t.c_str() + label.mnemonic + 1).x;
  const float y = textPos.y + ImGui::GetFontSize() - 1.0f;
  list->AddLine(ImVec2(textPos.x + x0, y), ImVec2(textPos.x + x1, y), colour, 1.0f);
}

void DrawItems(int popupIndex) {
  const Popup& popup = Popups()[popupIndex];
  for (std::size_t i = 0; i < popup.items.size(); ++i) {
    const Item& e = popup.items[i];
    if (e.id == 0) {
      ImGui::Separator();
      continue;
    }
    const MenuLabel label = ParseMenuLabel(e.text.c_str());
    const bool enabled = IsMenuItemEnabled(static_cast<UINT>(e.id));
    const bool highlighted = g.open == popupIndex && g.item == static_cast<int>(i);
    const ImVec2 textPos = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const std::string id = label.text + "##" + std::to_string(e.id);
    // As a menu item: chosen on release, so press on a title, drag, release works.
    const ImGuiSelectableFlags flags = ImGuiSelectableFlags_SelectOnRelease | ImGuiSelectableFlags_SetNavIdOnHover |
                                       (enabled ? 0 : ImGuiSelectableFlags_Disabled);
    if (ImGui::Selectable(id.c_str(), highlighted, flags)) Choose(e);
    if (ImGui::IsItemHovered() && !g.keyboardDriven) g.item = static_cast<int>(i);
    Record(e.id);
    Underline(list, textPos, label, ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled));
  }
}

}  // namespace

int EnableMenuItem(HWND, UINT id, UINT flags) {
  bool known = false;
  for (const Popup& p : Popups())
    for (const Item& item : p.items) known = known || (item.id != 0 && item.id == static_cast<int>(id));
  if (!known) return -1;
  const int previous = g_disabled.count(static_cast<int>(id)) ? static_cast<int>(MF_GRAYED) : static_cast<int>(MF_ENABLED);
  if (flags & (MF_GRAYED | MF_DISABLED)) g_disabled.insert(static_cast<int>(id));
  else g_disabled.erase(static_cast<int>(id));
  return previous;
}

bool IsMenuItemEnabled(UINT id) { return !g_disabled.count(static_cast<int>(id)); }

bool MenuBarKey(int code, bool down, bool textField) {
  const bool alt = code == DIK_LMENU || code == DIK_RMENU;
  if (code == DIK_LCONTROL || code == DIK_RCONTROL) (code == DIK_LCONTROL ? g.leftCtrl : g.rightCtrl) = down;
  if (!down) {
    if (alt) {
      g.altDown = false;
      // Alt pressed and released alone gives the bar the keyboard, or takes it back.
      if (g.altAlone && !textField) {
        if (Active()) {
          CloseAll();
        } else {
          g.bar = true;
          g.barPopup = 0;
          g.keyboardDriven = true;
        }
      }
      g.altAlone = false;
    }
    return false;
  }
  if (Active()) {
    g.keyboardDriven = true;
    ActiveKey(code);
    return true;
  }
  if (alt) {
    g.altDown = true;
    g.altAlone = true;
    return false;
  }
  g.altAlone = false;
  if (textField) return false;
  if ((g.leftCtrl || g.rightCtrl) && !g.altDown) {
    for (const MenuAccelerator& a : g_accelerators) {
      if (a.keyCode != code) continue;
      if (IsMenuItemEnabled(static_cast<UINT>(a.id))) PostChoice(a.id);
      return true;
    }
  }
  if (code == DIK_F10) {
    g.bar = true;
    g.barPopup = 0;
    g.keyboardDriven = true;
    return true;
  }
  if (g.altDown) {
    if (const int p = PopupWithLetter(KeyLetter(code)); p >= 0) {
      g.keyboardDriven = true;
      OpenByKeyboard(p);
      return true;
    }
  }
  return false;
}

bool MenuBarHasKeyboard() { return Active(); }
bool MenuBarKeyboardDriven() { return g.keyboardDriven; }

void MenuBarFocusLost() {
  g.leftCtrl = g.rightCtrl = false;
  g.altDown = g.altAlone = false;
}

void SetMenuAccelerators(const std::vector<MenuAccelerator>& accelerators) { g_accelerators = accelerators; }
void PointerMoved() { g.keyboardDriven = false; }

void DrawMenuBar() {
  g_layout.clear();
  if (!Active() && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
    g.sceneHadKeys = !ImGui::GetIO().WantCaptureKeyboard;
  if (!ImGui::BeginMainMenuBar()) return;
  const auto& popups = Popups();
  const int requested = g.requestOpen;
  int openNow = -1;
  for (std::size_t i = 0; i < popups.size(); ++i) {
    const int index = static_cast<int>(i);
    const MenuLabel label = ParseMenuLabel(popups[i].text.c_str());
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 textPos(cursor.x + static_cast<float>(static_cast<int>(style.ItemSpacing.x * 0.5f)),
                         cursor.y + style.FramePadding.y);
    const float width = ImGui::CalcTextSize(label.text.c_str()).x + style.ItemSpacing.x;
    ImDrawList* barList = ImGui::GetWindowDrawList();
    const std::string id = label.text + "##popup" + std::to_string(i);
    g_layout.push_back({index + 1, cursor.x, cursor.y, width, ImGui::GetFrameHeight()});
    if (g.bar && g.barPopup == index) {
      // The title the keyboard is on, as the pointer would highlight it.
      barList->AddRectFilled(cursor, ImVec2(cursor.x + width, cursor.y + ImGui::GetFrameHeight()),
                             ImGui::GetColorU32(ImGuiCol_HeaderHovered));
    }
    if (requested == index) ImGui::OpenPopup(id.c_str());
    if (ImGui::BeginMenu(id.c_str())) {
      openNow = index;
      if (g.requestClose) ImGui::CloseCurrentPopup();
      DrawItems(index);
      ImGui::EndMenu();
    }
    Underline(barList, textPos, label, ImGui::GetColorU32(ImGuiCol_Text));
  }
  ImGui::EndMainMenuBar();
  // The pointer may have opened, switched or closed a popup.
  if (openNow != g.open && requested < 0 && !g.requestClose) {
    if (openNow >= 0 && openNow != g.open) g.item = -1;
    g.open = openNow;
    if (openNow >= 0) g.bar = false;
  }
  // A popup closed by a choice or Escape hands the keyboard back to whoever
  // had it: the interface would give it to the panel on top, not the scene.
  if (g.requestClose && g.sceneHadKeys) ImGui::FocusWindow(nullptr);
  g.requestClose = false;
  g.requestOpen = -1;
}

std::vector<MenuRect> MenuLayout() { return g_layout; }

}  // namespace plat
