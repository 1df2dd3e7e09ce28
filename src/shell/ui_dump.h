// The menu bar and the panels in the state dump.
#pragma once

#include "platform/json_writer.h"

// Writes the keys "menu" (menu 101 as shown: popups, items, separators) and
// "panels" (every panel copy created, in creation order, with its fields).
void WriteMenuAndPanels(plat::JsonWriter& json);
