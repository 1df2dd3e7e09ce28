#include "platform/ui/dialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/input/input_observer.h"
#include "platform/os/language.h"
#include "platform/os/window.h"
#include "platform/ui/picture_controls.h"
#include "platform/ui/widgets.h"
#include "resources/resources.h"

namespace plat {

struct ControlState {
  const res::DialogControl* def = nullptr;
  DialogState* owner = nullptr;
  Window window;
  // An edit's text as typed or set; a label's or button's as the program
  // gave it, shown in the interface's language of the moment.
  char text[EDIT_TEXT_MAX + 1] = {};
  std::string shown;
  Language shownIn = Language::Default;  // Default: `shown` is to be made again
  bool checked = false;
  // A drop-down list's or list's rows as the program added them (shown in the
  // interface's language of the moment) and the selected one, -1 for none.
  std::vector<std::string> items;
  int selection = -1;
  bool reload = false;  // the program changed the text while the user may be editing it
  // A bar's or plot's keys, the key being dragged and the pointer's last point.
  KeyStrip strip;
  int dragging = -1;
  float pointT = 0.0f, pointValue = 0.0f;
  float pendingTop = 0.0f;  // a plot's new top, kept back while a point is dragged so it does not jump
  ControlColor color;            // a swatch's
  std::vector<UiImage> images;   // a picture's, a grid's or a picture list's
  bool hidden = false;           // not drawn, takes no input
  int low = 0, high = 100, position = 0;  // a progress bar's
};

struct DialogState {
  const res::DialogResource* def = nullptr;
  Window window;
  DLGPROC proc = nullptr;
  int copy = 0;
  int serial = 0;
  bool visible = false;
  bool ended = false;
  bool placed = false;
  bool wantFocus = false;
  float clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0, unitX = 0, unitY = 0;  // as last drawn
  std::vector<std::unique_ptr<ControlState>> controls;
};

namespace {

// Dialog units to pixels: a quarter of the panels' font's average character
// width across, an eighth of its height down (about 1.5 and 1.625 pixels).
constexpr float DIALOG_FONT_SIZE = 13.0f;
float g_unitX = 1.5f;
float g_unitY = 1.625f;
constexpr float COPY_OFFSET = 28.0f;  // each further copy of a panel, up and inward
constexpr float PANEL_MARGIN = 8.0f;  // from the window's edges

const char* const DIALOG_FONTS[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

std::vector<std::unique_ptr<DialogState>> g_dialogs;
ActiveField g_activeField;  // the field being edited in the last frame
bool g_fieldRecorded = false;  // a replay names the field instead
ActiveField g_recordedField;
int g_serial = 0;
ImFont* g_font = nullptr;
int g_instance = 0;  // its address is the process instance

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* d = hwnd ? hwnd->dialog : nullptr;
  if (!d || !d->proc) return 0;
  return d->proc(hwnd, message, wParam, lParam);
}

ControlState* FindControl(HWND dialog, int id) {
  if (!dialog || !dialog->dialog) return nullptr;
  for (auto& c : dialog->dialog->controls)
    if (c->def->id == id && id != res::IDC_STATIC) return c.get();
  return nullptr;
}

WPARAM Notification(const ControlState& c, WORD code) { return MAKEWPARAM(static_cast<WORD>(c.def->id), code); }

// Sent at once, as the program's own changes are.
void SendNotification(ControlState& c, WORD code) {
  DialogState* d = c.owner;
  if (d->proc) d->proc(&d->window, WM_COMMAND, Notification(c, code), reinterpret_cast<LPARAM>(&c.window));
}

// A list, or a control whose keys or thumbnails are its rows.
bool IsList(const ControlState& c) {
  const res::ControlKind k = c.def->kind;
  return k == res::ControlKind::ListBox || k == res::ControlKind::KeyBar || k == res::ControlKind::CurvePlot ||
         k == res::ControlKind::PictureGrid || k == res::ControlKind::PictureList;
}

bool HasRows(const ControlState& c) { return c.def->kind == res::ControlKind::ComboBox || IsList(c); }

// What the user or a script did to a control: the field's whole text, a row chosen, or a click.
void NoteControl(const ControlState& c, WORD code) {
  const DialogState& d = *c.owner;
  if (c.def->kind == res::ControlKind::Edit && code == EN_CHANGE)
    NoteInput(InputEntry::Type, d.def->id, c.def->id, d.copy, c.text);
  else if (HasRows(c)) NoteInput(InputEntry::Select, d.def->id, c.def->id, d.copy, std::to_string(c.selection));
  else NoteInput(InputEntry::Click, d.def->id, c.def->id, d.copy);
}

// Posted, for changes the user makes in the interface while a frame is drawn.
// A drag, a new key or a colour from the editor is no script step of its own:
// scripts reach the same through the fields beside the control.
void PostNotification(ControlState& c, WORD code) {
  if (code != KN_MOVE && code != KN_ADD && code != CN_CHANGE) NoteControl(c, code);
  PostMessage(&c.owner->window, WM_COMMAND, Notification(c, code), reinterpret_cast<LPARAM>(&c.window));
}

void SetText(ControlState& c, const char* text) {
  std::snprintf(c.text, sizeof c.text, "%s", text ? text : "");
  c.shownIn = Language::Default;
  c.reload = true;
}

// What the control shows: an edit its text; a label or button its text in
// the language chosen now, so a panel opened before the tool settings (or
// the settings panel) chose the language follows it too.
const std::string& Shown(ControlState& c) {
  if (c.def->kind == res::ControlKind::Edit) {
    c.shown = c.text;
  } else if (c.shownIn != CurrentLanguage()) {
    c.shown = DisplayText(c.text);
    c.shownIn = CurrentLanguage();
  }
  return c.shown;
}

bool IsButton(const ControlState& c) {
  return c.def->kind == res::ControlKind::PushButton || c.def->kind == res::ControlKind::DefPushButton ||
         c.def->kind == res::ControlKind::AutoCheckBox;
}

// A row chosen by the user (posted) or a script (sent); the notification
// comes even when the row was selected already, as a click on it gives one.
void Choose(ControlState& c, int index, bool post) {
  c.selection = index;
  const WORD code = c.def->kind == res::ControlKind::ComboBox ? CBN_SELCHANGE : LBN_SELCHANGE;
  if (post) PostNotification(c, code);
  else SendNotification(c, code);
}

// The message for the pointer resting on the control just drawn.
void ShowTip(const ControlState& c) {
  if (c.def->tip && *c.def->tip && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", DisplayText(c.def->tip).c_str());
}

void Click(ControlState& c, bool post) {
  if (c.def->kind == res::ControlKind::AutoCheckBox) c.checked = !c.checked;
  if (post) PostNotification(c, BN_CLICKED);
  else SendNotification(c, BN_CLICKED);
}

std::string Name(const DialogState& d) {
  return "dialog " + std::to_string(d.def->id) + "." + std::to_string(d.copy);
}

bool CheckOpen(HWND dialog, std::string& error) {
  if (!dialog || !dialog->dialog) {
    error = "no such dialog";
    return false;
  }
  if (dialog->dialog->ended) {
    error = Name(*dialog->dialog) + " is closed";
    return false;
  }
  return true;
}

// A hidden control takes no input from a script, as from the user.
bool CheckShown(const ControlState& c, std::string& error) {
  if (!c.hidden) return true;
  error = Name(*c.owner) + " control " + std::to_string(c.def->id) + " is hidden";
  return false;
}

// --- drawing --------------------------------------------------------------

ImVec2 Px(int x, int y) { return ImVec2(std::round(x * g_unitX), std::round(y * g_unitY)); }

// Whether an earlier control covers this one entirely: then only the earlier
// one is seen and clicked.
bool Covered(const DialogState& d, std::size_t index) {
  const res::DialogControl& c = *d.controls[index]->def;
  for (std::size_t i = 0; i < index; ++i) {
    const res::DialogControl& o = *d.controls[i]->def;
    if (o.kind == res::ControlKind::Static) continue;
    if (o.x <= c.x && o.y <= c.y && o.x + o.cx >= c.x + c.cx && o.y + o.cy >= c.y + c.cy) return true;
  }
  return false;
}

// Where a new panel first appears: the emitter, particle and sky dome panels
// along the bottom of the scene, clear of the overlay's texture list and
// frame-time panel at the top right (the emitter panel at the right, the
// others from the left); the field and wall panels side by side at the top
// centre, between the overlay's texts, the clear colour panel below them,
// the tool settings in the middle. Every further copy a step down and inward
// so the ones before stay in sight.
ImVec2 FirstPosition(const DialogState& d, const ImVec2& size) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float step = COPY_OFFSET * static_cast<float>((d.copy - 1) % 10);
  const float top = ImGui::GetFrameHeight() + PANEL_MARGIN, centre = display.x * 0.5f;
  switch (d.def->id) {
    case res::IDD_MESH_FIELD: return ImVec2(centre - size.x - PANEL_MARGIN * 0.5f + step, top + step);
    case res::IDD_MESH_WALL: return ImVec2(centre + PANEL_MARGIN * 0.5f + step, top + step);
    case res::IDD_CLEAR_COLOR: {
      float below = top;
      if (const res::DialogResource* grid = res::FindDialog(res::IDD_MESH_FIELD))
        below += Px(grid->cx, grid->cy).y + ImGui::GetFrameHeight() + PANEL_MARGIN;
      return ImVec2(centre - size.x * 0.5f + step, below + step);
    }
    case res::IDD_TOOL_SETTINGS: return ImVec2(centre - size.x * 0.5f + step, (display.y - size.y) * 0.5f + step);
    default: break;
  }
  const float y = display.y - static_cast<float>(StatusBarHeight()) - size.y - PANEL_MARGIN - step;
  if (d.def->id == res::IDD_EMITTER_STATUS) return ImVec2(display.x - size.x - PANEL_MARGIN - step, y);
  float x = PANEL_MARGIN;
  if (d.def->id == res::IDD_SKY_DOME) {
    // Beside the particle status panel's place.
    if (const res::DialogResource* particle = res::FindDialog(res::IDD_PARTICLE_STATUS))
      x += Px(particle->cx, particle->cy).x + PANEL_MARGIN;
  }
  return ImVec2(x + step, y);
}

// A panel stays inside the main window, between its menu bar and its status line.
ImVec2 KeptInside(ImVec2 pos, const ImVec2& size) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float top = ImGui::GetFrameHeight();
  const float bottom = display.y - static_cast<float>(StatusBarHeight());
  pos.x = std::max(0.0f, std::min(pos.x, display.x - size.x));
  pos.y = std::max(top, std::min(pos.y, bottom - size.y));
  return pos;
}

// The controls that show the program's data, turning the pointer's gestures into notifications.
void DrawDataControl(ControlState& c, const ImVec2& pos, const ImVec2& size) {
  switch (c.def->kind) {
    case res::ControlKind::KeyBar:
    case res::ControlKind::CurvePlot: {
      const KeyGesture g =
          DrawKeyStrip(c.strip, c.def->kind == res::ControlKind::CurvePlot, c.selection, c.dragging, pos, size);
      // A drag is edited as a field is typed in: its changes make one undo step.
      if (ImGui::IsItemActive()) g_activeField = {&c.owner->window, c.def->id};
      if (c.dragging < 0 && c.pendingTop > 0.0f) {
        c.strip.top = c.pendingTop;
        c.pendingTop = 0.0f;
      }
      ShowTip(c);
      if (g.kind == KeyGesture::Select) {
        Choose(c, g.key, true);
      } else if (g.kind != KeyGesture::None) {
        c.pointT = g.t;
        c.pointValue = g.value;
        PostNotification(c, g.kind == KeyGesture::Move ? KN_MOVE : KN_ADD);
      }
      break;
    }
    case res::ControlKind::ColorSwatch: {
      bool editing = false;
      if (DrawColorSwatch(c.color, pos, size, editing)) PostNotification(c, CN_CHANGE);
      if (editing) g_activeField = {&c.owner->window, c.def->id};
      ShowTip(c);
      break;
    }
    case res::ControlKind::Picture:
      DrawPicture(c.images, pos, size);
      ImGui::SetCursorScreenPos(pos);
      ImGui::Dummy(size);
      ShowTip(c);
      break;
    case res::ControlKind::ProgressBar: {
      ImGui::SetCursorScreenPos(pos);
      const float span = static_cast<float>(c.high - c.low);
      const float done = span > 0.0f ? static_cast<float>(c.position - c.low) / span : 0.0f;
      ImGui::ProgressBar(std::clamp(done, 0.0f, 1.0f), size, "");
      ShowTip(c);
      break;
    }
    case res::ControlKind::PictureGrid: {
      const int clicked = DrawPictureGrid(c.images, c.selection, pos, size);
      if (clicked >= 0) Choose(c, clicked, true);
      break;
    }
    case res::ControlKind::PictureList: {
      const int clicked =
          DrawPictureList(c.images, c.selection, pos, size, std::round(res::LIST_ROW_UNITS * g_unitY));
      // Its rows are items of their own: the tip is for the pointer anywhere over the list.
      if (c.def->tip && *c.def->tip && ImGui::IsWindowHovered() &&
          ImGui::IsMouseHoveringRect(pos, ImVec2(pos.x + size.x, pos.y + size.y)))
        ImGui::SetTooltip("%s", DisplayText(c.def->tip).c_str());
      if (clicked >= 0) Choose(c, clicked, true);
      break;
    }
    default: break;
  }
}

void DrawControl(DialogState& d, ControlState& c, const ImVec2& origin) {
  const res::DialogControl& def = *c.def;
  const ImVec2 pos(origin.x + std::round(def.x * g_unitX), origin.y + std::round(def.y * g_unitY));
  const ImVec2 size = Px(def.cx, def.cy);
  const float fontSize = ImGui::GetFontSize();
  const float padY = std::max(0.0f, std::floor((size.y - fontSize) * 0.5f));
  ImGui::PushID(def.id);
  switch (def.kind) {
    case res::ControlKind::Static: {
      ImDrawList* list = ImGui::GetWindowDrawList();
      const ImVec2 end(pos.x + size.x, pos.y + size.y);
      list->PushClipRect(pos, ImVec2(end.x, std::max(end.y, pos.y + fontSize + 1.0f)), true);
      // A label tall enough for two lines wraps at its width, as a desktop label does.
      const float wrap = size.y >= 2.0f * fontSize ? size.x : 0.0f;
      const std::string& text = Shown(c);
      list->AddText(ImGui::GetFont(), fontSize, pos, ImGui::GetColorU32(ImGuiCol_Text), text.c_str(),
                    text.c_str() + text.size(), wrap);
      list->PopClipRect();
      break;
    }
    case res::ControlKind::Edit: {
      ImGui::SetCursorScreenPos(pos);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3.0f, padY));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
      ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
      const ImGuiID id = ImGui::GetID("##edit");
      // Text set by the program replaces what is being edited.
      if (c.reload && ImGui::GetActiveID() == id) ImGui::ClearActiveID();
      c.reload = false;
      ImGui::SetNextItemWidth(size.x);
      if (ImGui::InputText("##edit", c.text, sizeof c.text)) PostNotification(c, EN_CHANGE);
      if (ImGui::IsItemActive()) g_activeField = {&d.window, def.id};
      ImGui::PopStyleVar(3);
      break;
    }
    case res::ControlKind::PushButton:
    case res::ControlKind::DefPushButton:
      ImGui::SetCursorScreenPos(pos);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, padY));
      if (InterfaceButton(Shown(c).c_str(), size, def.kind == res::ControlKind::DefPushButton)) Click(c, true);
      ImGui::PopStyleVar();
      break;
    case res::ControlKind::AutoCheckBox: {
      ImGui::SetCursorScreenPos(pos);
      const float boxPad = std::max(0.0f, (size.y - fontSize) * 0.5f);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(boxPad, boxPad));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
      ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(4.0f, 0.0f));
      ImGui::PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), true);
      bool checked = c.checked;
      if (ImGui::Checkbox(Shown(c).c_str(), &checked)) Click(c, true);
      ImGui::PopClipRect();
      ImGui::PopStyleVar(3);
      break;
    }
    case res::ControlKind::ComboBox: {
      ImGui::SetCursorScreenPos(pos);
      // The rectangle of a drop-down list is its closed box and the open list below it.
      const float boxHeight = std::min(size.y, fontSize + 6.0f);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3.0f, std::max(0.0f, std::floor((boxHeight - fontSize) * 0.5f))));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
      ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
      ImGui::SetNextItemWidth(size.x);
      const bool valid = c.selection >= 0 && c.selection < static_cast<int>(c.items.size());
      const std::string preview = valid ? DisplayText(c.items[static_cast<std::size_t>(c.selection)]) : std::string();
      const bool open = ImGui::BeginCombo("##combo", preview.c_str(), ImGuiComboFlags_HeightLarge);
      ShowTip(c);
      if (open) {
        for (std::size_t i = 0; i < c.items.size(); ++i) {
          ImGui::PushID(static_cast<int>(i));
          if (ImGui::Selectable(DisplayText(c.items[i]).c_str(), static_cast<int>(i) == c.selection))
            Choose(c, static_cast<int>(i), true);
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
      ImGui::PopStyleVar(3);
      break;
    }
    case res::ControlKind::ListBox: {
      ImGui::SetCursorScreenPos(pos);
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3.0f, 2.0f));
      ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::GetColorU32(ImGuiCol_FrameBg));
      if (ImGui::BeginListBox("##list", size)) {
        for (std::size_t i = 0; i < c.items.size(); ++i) {
          ImGui::PushID(static_cast<int>(i));
          if (ImGui::Selectable(DisplayText(c.items[i]).c_str(), static_cast<int>(i) == c.selection))
            Choose(c, static_cast<int>(i), true);
          ImGui::PopID();
        }
        ImGui::EndListBox();
      }
      ShowTip(c);
      ImGui::PopStyleColor();
      ImGui::PopStyleVar(2);
      break;
    }
    default: break;
  }
  DrawDataControl(c, pos, size);
  if (def.kind == res::ControlKind::Edit || IsButton(c)) ShowTip(c);
  ImGui::PopID();
  (void)d;
}

void DrawDialog(DialogState& d, bool& focused) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float titleHeight = ImGui::GetFontSize() + style.FramePadding.y * 2.0f;
  const ImVec2 client = Px(d.def->cx, d.def->cy);
  const ImVec2 size(client.x, client.y + titleHeight);
  if (!d.placed) {
    ImGui::SetNextWindowPos(KeptInside(FirstPosition(d, size), size));
    d.placed = true;
  }
  ImGui::SetNextWindowSize(size);
  if (d.wantFocus) {
    ImGui::SetNextWindowFocus();
    d.wantFocus = false;
  }
  const std::string title = DisplayText(d.def->caption) + "###panel" + std::to_string(d.serial);
  bool open = true;
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                 ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing;
  if (ImGui::Begin(title.c_str(), (d.def->style & res::WS_SYSMENU) ? &open : nullptr, flags)) {
    // Dragged by its title bar, or left outside by a smaller window: back inside.
    const ImVec2 pos = ImGui::GetWindowPos(), inside = KeptInside(pos, size);
    if (inside.x != pos.x || inside.y != pos.y) ImGui::SetWindowPos(inside);
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) focused = true;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    d.clientX = origin.x;
    d.clientY = origin.y;
    d.clientWidth = client.x;
    d.clientHeight = client.y;
    d.unitX = g_unitX;
    d.unitY = g_unitY;
    for (std::size_t i = 0; i < d.controls.size(); ++i)
      if (!d.controls[i]->hidden && !Covered(d, i)) DrawControl(d, *d.controls[i], origin);
  }
  ImGui::End();
  if (!open) PressCloseBox(&d.window);
}

}  // namespace

HINSTANCE GetModuleInstance() { return &g_instance; }

LONG_PTR GetWindowLongA(HWND, int index) {
  if (index == GWL_HINSTANCE) return reinterpret_cast<LONG_PTR>(GetModuleInstance());
  return 0;
}

HWND CreateDialogParamA(HINSTANCE, int templateId, HWND, DLGPROC proc, LPARAM initParam) {
  const res::DialogResource* def = res::FindDialog(templateId);
  if (!def) return nullptr;
  auto d = std::make_unique<DialogState>();
  d->def = def;
  d->proc = proc;
  d->serial = ++g_serial;
  d->copy = 1 + static_cast<int>(std::count_if(g_dialogs.begin(), g_dialogs.end(),
                                               [&](const auto& o) { return o->def->id == templateId; }));
  d->window.dialog = d.get();
  d->window.proc = DialogWindowProc;
  d->window.show = [](Window* window, bool show) { ShowDialog(window, show); };
  d->window.clientWidth = static_cast<int>(Px(def->cx, def->cy).x);
  d->window.clientHeight = static_cast<int>(Px(def->cx, def->cy).y);
  for (std::size_t i = 0; i < def->count; ++i) {
    auto c = std::make_unique<ControlState>();
    c->def = &def->controls[i];
    c->owner = d.get();
    c->window.control = c.get();
    if (c->def->kind != res::ControlKind::Edit) SetText(*c, c->def->text);
    d->controls.push_back(std::move(c));
  }
  d->visible = (def->style & res::WS_VISIBLE) != 0;
  HWND hwnd = &d->window;
  g_dialogs.push_back(std::move(d));
  if (proc) proc(hwnd, WM_INITDIALOG, 0, initParam);
  return hwnd;
}

BOOL EndDialog(HWND dialog, INT_PTR) {
  if (!dialog || !dialog->dialog) return FALSE;
  dialog->dialog->ended = true;
  dialog->dialog->visible = false;
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd || !hwnd->dialog) return FALSE;
  return !hwnd->dialog->ended;
}

HWND GetDlgItem(HWND dialog, int controlId) {
  ControlState* c = FindControl(dialog, controlId);
  return c ? &c->window : nullptr;
}

BOOL SetDlgItemTextA(HWND dialog, int controlId, const char* text) {
  ControlState* c = FindControl(dialog, controlId);
  if (!c) return FALSE;
  if (c->def->kind == res::ControlKind::Edit) {
    SetText(*c, text);
    SendNotification(*c, EN_CHANGE);
  } else {
    // Labels and buttons show the program's texts in the interface's language, as their template texts.
    SetText(*c, text);
  }
  return TRUE;
}

UINT GetDlgItemTextA(HWND dialog, int controlId, char* buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  buffer[0] = '\0';
  ControlState* c = FindControl(dialog, controlId);
  if (!c) return 0;
  const std::string& text = Shown(*c);
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return 0;
  if (ControlState* c = hwnd->control) {
    const bool checkBox = c->def->kind == res::ControlKind::AutoCheckBox;
    switch (message) {
      case BM_GETCHECK: return checkBox && c->checked ? BST_CHECKED : BST_UNCHECKED;
      case BM_SETCHECK:
        if (checkBox) c->checked = wParam == static_cast<WPARAM>(BST_CHECKED);
        return 0;
      case BM_CLICK:
        if (IsButton(*c)) Click(*c, false);
        return 0;
      default: break;
    }
    if (c->def->kind == res::ControlKind::ProgressBar) {
      if (message == PBM_SETRANGE32) {
        c->low = static_cast<int>(wParam);
        c->high = static_cast<int>(lParam);
      }
      if (message == PBM_SETPOS) c->position = std::clamp(static_cast<int>(wParam), c->low, std::max(c->low, c->high));
      return message == PBM_GETPOS ? c->position : 0;
    }
    const bool combo = c->def->kind == res::ControlKind::ComboBox, list = IsList(*c);
    const LRESULT count = static_cast<LRESULT>(c->items.size());
    if ((combo && message == CB_ADDSTRING) || (list && message == LB_ADDSTRING)) {
      const char* text = reinterpret_cast<const char*>(lParam);
      c->items.emplace_back(text ? text : "");
      return count;
    }
    if ((combo && message == CB_RESETCONTENT) || (list && message == LB_RESETCONTENT)) {
      c->items.clear();
      c->selection = -1;
      return 0;
    }
    if ((combo && message == CB_GETCOUNT) || (list && message == LB_GETCOUNT)) return count;
    if ((combo && message == CB_GETCURSEL) || (list && message == LB_GETCURSEL)) return c->selection;
    if ((combo && message == CB_SETCURSEL) || (list && message == LB_SETCURSEL)) {
      const LRESULT index = static_cast<LRESULT>(static_cast<std::intptr_t>(wParam));
      c->selection = index >= 0 && index < count ? static_cast<int>(index) : -1;
      return c->selection;
    }
    return 0;
  }
  return hwnd->proc ? hwnd->proc(hwnd, message, wParam, lParam) : 0;
}

void SetKeyStrip(HWND control, const KeyStrip& strip) {
  ControlState* c = control ? control->control : nullptr;
  if (!c) return;
  const float top = c->strip.top;
  c->strip = strip;
  if (c->dragging >= 0) {
    c->pendingTop = strip.top;
    c->strip.top = top;
  }
  c->items.clear();
  char row[32];
  for (const ControlKey& k : strip.keys) {
    std::snprintf(row, sizeof row, "%.3f", static_cast<double>(k.t));
    c->items.emplace_back(row);
  }
  if (c->selection >= static_cast<int>(c->items.size())) c->selection = -1;
  if (c->dragging >= static_cast<int>(strip.keys.size())) c->dragging = -1;
}

bool GetControlPoint(HWND control, float& t, float& value) {
  const ControlState* c = control ? control->control : nullptr;
  if (!c) return false;
  t = c->pointT;
  value = c->pointValue;
  return true;
}

void SetControlColor(HWND control, const ControlColor& color) {
  if (ControlState* c = control ? control->control : nullptr) c->color = color;
}

ControlColor GetControlColor(HWND control) {
  const ControlState* c = control ? control->control : nullptr;
  return c ? c->color : ControlColor{};
}

void SetControlImages(HWND control, const std::vector<ControlImage>& images) {
  ControlState* c = control ? control->control : nullptr;
  if (!c) return;
  ReleaseUiImages(c->images);
  for (const ControlImage& image : images) c->images.push_back(MakeUiImage(image));
  if (c->def->kind == res::ControlKind::PictureGrid || c->def->kind == res::ControlKind::PictureList) {
    c->items.clear();
    for (const ControlImage& image : images) c->items.push_back(image.caption);
    if (c->selection >= static_cast<int>(c->items.size())) c->selection = -1;
  }
}

void ShowControl(HWND control, bool show) {
  if (ControlState* c = control ? control->control : nullptr) c->hidden = !show;
}

void SetControlImageView(HWND control, int index, const float uv[4], const std::string& caption) {
  ControlState* c = control ? control->control : nullptr;
  if (!c || index < 0 || index >= static_cast<int>(c->images.size())) return;
  std::copy(uv, uv + 4, c->images[static_cast<std::size_t>(index)].uv);
  c->images[static_cast<std::size_t>(index)].caption = caption;
}

HWND FindDialogCopy(int templateId, int copy, std::string& error) {
  if (!res::FindDialog(templateId)) {
    error = "there is no dialog " + std::to_string(templateId);
    return nullptr;
  }
  DialogState* found = nullptr;
  for (auto& d : g_dialogs) {
    if (d->def->id != templateId) continue;
    if (copy == 0 && !d->ended) found = d.get();
    if (copy != 0 && d->copy == copy) found = d.get();
  }
  if (!found) {
    error = copy == 0 ? "no copy of dialog " + std::to_string(templateId) + " is open"
                      : "dialog " + std::to_string(templateId) + " has no copy " + std::to_string(copy);
    return nullptr;
  }
  if (found->ended) {
    error = Name(*found) + " is closed";
    return nullptr;
  }
  return &found->window;
}

bool TypeIntoControl(HWND dialog, int controlId, const std::string& text, std::string& error) {
  if (!CheckOpen(dialog, error)) return false;
  ControlState* c = FindControl(dialog, controlId);
  if (!c || c->def->kind != res::ControlKind::Edit) {
    error = Name(*dialog->dialog) + " has no edit field " + std::to_string(controlId);
    return false;
  }
  if (!CheckShown(*c, error)) return false;
  NoteInput(InputEntry::Type, dialog->dialog->def->id, controlId, dialog->dialog->copy, text);
  // The whole text is selected first, so the first character replaces it.
  if (text.empty()) {
    SetText(*c, "");
    SendNotification(*c, EN_CHANGE);
    return true;
  }
  std::string typed;
  for (char ch : text) {
    if (typed.size() >= static_cast<std::size_t>(EDIT_TEXT_MAX)) break;  // a full field takes no more
    typed += ch;
    SetText(*c, typed.c_str());
    SendNotification(*c, EN_CHANGE);
  }
  return true;
}

bool ClickControl(HWND dialog, int controlId, std::string& error) {
  if (!CheckOpen(dialog, error)) return false;
  ControlState* c = FindControl(dialog, controlId);
  if (!c || !IsButton(*c)) {
    error = Name(*dialog->dialog) + " has no button or check box " + std::to_string(controlId);
    return false;
  }
  if (!CheckShown(*c, error)) return false;
  NoteControl(*c, BN_CLICKED);
  Click(*c, false);
  return true;
}

bool SelectControlItem(HWND dialog, int controlId, int index, std::string& error) {
  if (!CheckOpen(dialog, error)) return false;
  ControlState* c = FindControl(dialog, controlId);
  if (!c || !HasRows(*c)) {
    error = Name(*dialog->dialog) + " has no drop-down list or list " + std::to_string(controlId);
    return false;
  }
  if (!CheckShown(*c, error)) return false;
  if (index < 0 || index >= static_cast<int>(c->items.size())) {
    error = Name(*dialog->dialog) + " control " + std::to_string(controlId) + " has no row " + std::to_string(index) +
            " (it has " + std::to_string(c->items.size()) + ")";
    return false;
  }
  c->selection = index;
  NoteControl(*c, 0);
  Choose(*c, index, false);
  return true;
}

void PressCloseBox(HWND dialog) {
  if (!dialog || !dialog->dialog) return;
  NoteInput(InputEntry::Close, dialog->dialog->def->id, 0, dialog->dialog->copy);
  PostMessage(dialog, WM_CLOSE, 0, 0);
}

std::vector<DialogSnapshot> ListDialogs() {
  std::vector<DialogSnapshot> out;
  for (auto& d : g_dialogs) {
    DialogSnapshot s;
    s.hwnd = &d->window;
    s.dialog = d->def->id;
    s.copy = d->copy;
    s.open = !d->ended;
    s.clientX = d->clientX;
    s.clientY = d->clientY;
    s.clientWidth = d->clientWidth;
    s.clientHeight = d->clientHeight;
    s.unitX = d->unitX;
    s.unitY = d->unitY;
    for (auto& c : d->controls) {
      // Edits, and labels the program writes to (those with an id of their own).
      const bool label = c->def->kind == res::ControlKind::Static && c->def->id != res::IDC_STATIC;
      if (c->def->kind == res::ControlKind::Edit || label) s.texts.emplace_back(c->def->id, Shown(*c));
      if (c->def->kind == res::ControlKind::AutoCheckBox) s.checks.emplace_back(c->def->id, c->checked);
      if (HasRows(*c)) {
        s.selections.emplace_back(c->def->id, c->selection);
        std::vector<std::string> rows;
        for (const std::string& row : c->items) rows.push_back(DisplayText(row));
        s.items.emplace_back(c->def->id, std::move(rows));
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

void DestroyAllDialogs() {
  // Handles that modules still remember stay valid (ended, unlisted), so a
  // late refresh or a queued notification reaches a record, not freed memory.
  static std::vector<std::unique_ptr<DialogState>> forgotten;
  for (auto& d : g_dialogs) {
    d->ended = true;
    d->visible = false;
    d->proc = nullptr;
    forgotten.push_back(std::move(d));
  }
  g_dialogs.clear();
}

// --- interface --------------------------------------------------------------

void InitDialogInterface() {
  ImGuiIO& io = ImGui::GetIO();
  // Panels move by their caption only, as desktop windows do.
  io.ConfigWindowsMoveFromTitleBarOnly = true;
  for (const char* path : DIALOG_FONTS) {
    if (FILE* f = std::fopen(path, "rb")) {
      std::fclose(f);
      g_font = io.Fonts->AddFontFromFileTTF(path, DIALOG_FONT_SIZE, nullptr, io.Fonts->GetGlyphRangesJapanese());
      if (g_font) return;
    }
  }
  ImFontConfig config;
  config.SizePixels = DIALOG_FONT_SIZE;
  g_font = io.Fonts->AddFontDefault(&config);
}

void ShowDialog(HWND dialog, bool show) {
  if (!dialog || !dialog->dialog) return;
  DialogState& d = *dialog->dialog;
  d.visible = show;
  if (show) {
    // A panel opened while the editor is on screen takes the keyboard, as a new window does.
    const HWND main = GetMainWindow();
    d.wantFocus = main && main->shown;
  }
}

// The dialog base units of the panels' font, measured as the desktop does:
// the average width of the 52 letters, and the font's height.
void MeasureUnits() {
  static bool measured = false;
  if (measured || !g_font) return;
  measured = true;
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const float width = ImGui::CalcTextSize(letters).x;
  const float baseX = std::floor((width / 26.0f + 1.0f) / 2.0f);
  if (baseX > 0.0f) g_unitX = baseX / 4.0f;
  g_unitY = ImGui::GetFontSize() / 8.0f;
}

std::string InterfaceLibraryVersion() { return std::string("Dear ImGui ") + IMGUI_VERSION; }

ActiveField ActiveTextField() { return g_fieldRecorded ? g_recordedField : g_activeField; }

void SetRecordedActiveField(const ActiveField* field) {
  g_fieldRecorded = field != nullptr;
  g_recordedField = field ? *field : ActiveField{};
}

void DrawDialogs() {
  bool focused = false;
  FlushReleasedImages();
  g_activeField = {};
  if (g_font) ImGui::PushFont(g_font);
  MeasureUnits();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  for (std::size_t i = 0; i < g_dialogs.size(); ++i)
    if (g_dialogs[i]->visible) DrawDialog(*g_dialogs[i], focused);
  ImGui::PopStyleVar(3);
  if (g_font) ImGui::PopFont();
  // A panel with the focus holds the keyboard (even with no field active)
  // until the scene is clicked, as a window of its own would.
  if (focused) ImGui::CaptureKeyboardFromApp(true);
}

}  // namespace plat
