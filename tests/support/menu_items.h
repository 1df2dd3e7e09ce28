// The items of one popup of the main menu as "id text", separators as "-".
#pragma once

#include <string>
#include <vector>

#include "resources/resources.h"

inline std::vector<std::string> PopupItems(const std::string& title) {
  const res::MenuResource* menu = res::FindMenu(res::IDR_MENU_MAIN);
  std::vector<std::string> items;
  bool inside = false;
  for (std::size_t i = 0; menu && i < menu->count; ++i) {
    const res::MenuEntry& e = menu->entries[i];
    if (e.kind == res::MenuEntryKind::Popup) {
      inside = title == e.text;
      continue;
    }
    if (inside) items.push_back(e.kind == res::MenuEntryKind::Separator ? "-" : std::to_string(e.id) + " " + e.text);
  }
  return items;
}
