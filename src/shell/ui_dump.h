// The menu bar and the panels in the state dump.
#pragma once

#include "platform/automation/json_writer.h"

// Writes the keys "menu" (menu 101 as shown: popups, items, separators) and
// "panels" (every panel copy created, in creation order, with its fields) and
// "layout" (where the menu bar's popups, the open popup's items and the
// panels were last drawn, in window pixels).
void WriteMenuAndPanels(plat::JsonWriter& json);
