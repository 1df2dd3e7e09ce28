/*
 * Appends the menu, the dialogs and the on-screen layout to a JSON object the caller already has
 * open. WriteMenu turns the flat menu resource into popups with their items, and WritePanels
 * writes each dialog snapshot's control values. WriteLayout writes screen rectangles for the
 * scene, the status bar, the menu and each dialog. The two dialog writers each ask for the dialog
 * list separately.
 */
#include "shell/ui_dump.h"

#include <string>

#include "editor/panels/clear_color_panel.h"
#include "editor/panels/dome_panel.h"
#include "editor/panels/emitter_panel.h"
#include "editor/panels/extras_panel.h"
#include "editor/panels/grid_panel.h"
#include "editor/panels/particle_panel.h"
#include "editor/panels/emitter_list_panel.h"
#include "editor/panels/texture_panel.h"
#include "export/export_panel.h"
#include "platform/os/language.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu_bar.h"
#include "resources/resources.h"

namespace {

void WriteMenu(plat::JsonWriter& json) {
  json.Key("menu");
  json.BeginArray();
  const res::MenuResource* menu = res::FindMenu(res::IDR_MENU_MAIN);
  // The resource is flat: a Popup entry starts a group, and the entries after it are its items
  // until the next Popup. inPopup says a group's object and items array are open. For example,
  // Popup A, item 1, separator, Popup B, item 2 gives [{A, items: [1, separator]}, {B, items:
  // [2]}].
  bool inPopup = false;
  // A missing menu resource leaves the array empty.
  for (std::size_t i = 0; menu && i < menu->count; ++i) {
    const res::MenuEntry& e = menu->entries[i];
    if (e.kind == res::MenuEntryKind::Popup) {
      if (inPopup) {
        json.EndArray();
        json.EndObject();
      }
      json.BeginObject();
      json.Key("text");
      json.Value(plat::DisplayText(e.text));
      json.Key("items");
      json.BeginArray();
      inPopup = true;
      continue;
    }
    json.BeginObject();
    if (e.kind == res::MenuEntryKind::Separator) {
      json.Key("separator");
      json.Value(true);
    } else {
      json.Key("id");
      json.Value(e.id);
      json.Key("text");
      json.Value(plat::DisplayText(e.text));
      json.Key("enabled");
      // The enabled state comes from the live menu, not from the resource.
      json.Value(plat::IsMenuItemEnabled(static_cast<UINT>(e.id)));
    }
    json.EndObject();
  }
  // Closes the last group, which no following Popup closed.
  if (inPopup) {
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

// Whether the panel's module fills and applies this copy (every open one).
bool RememberedPanel(int dialog, plat::HWND hwnd) {
  // Maps a dialog id to its panel module's test; an id not listed here gives false.
  switch (dialog) {
    case res::IDD_EMITTER_STATUS: return IsEmitterPanelCopy(hwnd);
    case res::IDD_PARTICLE_STATUS: return IsParticlePanelCopy(hwnd);
    case res::IDD_SKY_DOME: return IsDomePanelCopy(hwnd);
    case res::IDD_MESH_FIELD: return IsFieldPanelCopy(hwnd);
    case res::IDD_MESH_WALL: return IsWallPanelCopy(hwnd);
    case res::IDD_CLEAR_COLOR: return IsClearColorPanelCopy(hwnd);
    case res::IDD_EMITTER_EXTRAS: return IsExtrasPanelCopy(hwnd);
    case res::IDD_TEXTURES: return IsTexturePanelCopy(hwnd);
    case res::IDD_EMITTER_LIST: return IsEmitterListPanelCopy(hwnd);
    case res::IDD_EXPORT: return IsExportPanelCopy(hwnd);
    default: return false;
  }
}

void WritePanels(plat::JsonWriter& json) {
  json.Key("panels");
  json.BeginArray();
  // Every snapshot the list returns is written; "open" tells whether its dialog is open.
  for (const plat::DialogSnapshot& d : plat::ListDialogs()) {
    json.BeginObject();
    json.Key("dialog");
    json.Value(d.dialog);
    json.Key("copy");
    json.Value(d.copy);
    json.Key("open");
    json.Value(d.open);
    json.Key("remembered");
    json.Value(RememberedPanel(d.dialog, d.hwnd));
    json.Key("texts");
    json.BeginObject();
    for (const auto& [id, text] : d.texts) {
      // Control ids are written as strings because JSON keys must be strings.
      json.Key(std::to_string(id));
      json.Value(text);
    }
    json.EndObject();
    json.Key("checks");
    json.BeginObject();
    for (const auto& [id, checked] : d.checks) {
      json.Key(std::to_string(id));
      json.Value(checked);
    }
    json.EndObject();
    // Drop-down lists and lists: the selected row (-1: none) and the rows as shown.
    json.Key("selections");
    json.BeginObject();
    for (const auto& [id, row] : d.selections) {
      json.Key(std::to_string(id));
      json.Value(row);
    }
    json.EndObject();
    json.Key("items");
    json.BeginObject();
    for (const auto& [id, rows] : d.items) {
      json.Key(std::to_string(id));
      json.BeginArray();
      for (const std::string& row : rows) json.Value(row);
      json.EndArray();
    }
    json.EndObject();
    json.EndObject();
  }
  json.EndArray();
}

// Writes a rectangle as [x, y, width, height].
void Rect(plat::JsonWriter& json, float x, float y, float w, float h) {
  json.BeginArray();
  for (float v : {x, y, w, h}) json.Value(v);
  json.EndArray();
}

// Where the interface is on screen, for tools that drive the real window.
void WriteLayout(plat::JsonWriter& json) {
  json.Key("layout");
  json.BeginObject();
  json.Key("scene");
  const plat::SceneRect scene = plat::CurrentScene();
  Rect(json, static_cast<float>(scene.x), static_cast<float>(scene.y), static_cast<float>(scene.width),
       static_cast<float>(scene.height));
  // The edited emitter's marker, in window pixels (null when not drawn).
  json.Key("marker");
  // The marker is in scene units, so it is scaled and then offset by the scene origin: scene.x
  // 100, marker.x 50 and scale 2 give 200.
  if (const plat::SceneMarker& marker = plat::GetSceneMarker(); marker.shown) {
    const double scale = plat::SceneScale();
    json.BeginArray();
    json.Value(static_cast<float>(scene.x + marker.x * scale));
    json.Value(static_cast<float>(scene.y + marker.y * scale));
    json.EndArray();
  } else {
    json.Null();
  }
  json.Key("status");
  const plat::SceneRect status = plat::CurrentStatusBar();
  Rect(json, static_cast<float>(status.x), static_cast<float>(status.y), static_cast<float>(status.width),
       static_cast<float>(status.height));
  json.Key("menu");
  json.BeginArray();
  for (const plat::MenuRect& r : plat::MenuLayout()) {
    json.BeginObject();
    json.Key("id");
    json.Value(r.id);
    json.Key("rect");
    Rect(json, r.x, r.y, r.width, r.height);
    json.EndObject();
  }
  json.EndArray();
  json.Key("panels");
  json.BeginArray();
  // Each entry carries dialog and copy so it can be matched to its "panels" entry.
  for (const plat::DialogSnapshot& d : plat::ListDialogs()) {
    json.BeginObject();
    json.Key("dialog");
    json.Value(d.dialog);
    json.Key("copy");
    json.Value(d.copy);
    json.Key("client");
    Rect(json, d.clientX, d.clientY, d.clientWidth, d.clientHeight);
    json.Key("unit");
    json.BeginArray();
    json.Value(d.unitX);
    json.Value(d.unitY);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace

// The three keys are written in this order: menu, panels, layout.
void WriteMenuAndPanels(plat::JsonWriter& json) {
  WriteMenu(json);
  WritePanels(json);
  WriteLayout(json);
}
