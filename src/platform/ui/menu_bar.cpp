// The main window's menu bar, built from menu 101. "&" marks a mnemonic: the
// "&" is not shown and the letter after it is underlined.
#include <imgui.h>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

#include "platform/ui/interface.h"
#include "platform/ui/menu_text.h"
#include "resources/resources.h"

namespace plat {
namespace {

std::vector<MenuRect> g_layout;  // the popups and open items as last drawn

void Record(int id) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  g_layout.push_back({id, a.x, a.y, b.x - a.x, b.y - a.y});
}

// Underlines the mnemonic letter of a label drawn at `textPos`.
void Underline(ImDrawList* list, const ImVec2& textPos, const MenuLabel& label) {
  if (label.mnemonic < 0) return;
  const std::string& t = label.text;
  const float x0 = ImGui::CalcTextSize(t.c_str(), t.c_str() + label.mnemonic).x;
  const float x1 = ImGui::CalcTextSize(t.c_str(), t.c_str() + label.mnemonic + 1).x;
  const float y = textPos.y + ImGui::GetFontSize() - 1.0f;
  list->AddLine(ImVec2(textPos.x + x0, y), ImVec2(textPos.x + x1, y), ImGui::GetColorU32(ImGuiCol_Text), 1.0f);
}

void DrawItems(const res::MenuResource& menu, std::size_t& i) {
  for (; i < menu.count && menu.entries[i].kind != res::MenuEntryKind::Popup; ++i) {
    const res::MenuEntry& e = menu.entries[i];
    if (e.kind == res::MenuEntryKind::Separator) {
      ImGui::Separator();
      continue;
    }
    const MenuLabel label = ParseMenuLabel(e.text);
    const ImVec2 textPos = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const std::string id = label.text + "##" + std::to_string(e.id);
    if (ImGui::MenuItem(id.c_str())) PostMessage(GetMainWindow(), WM_COMMAND, static_cast<WPARAM>(e.id), 0);
    Record(e.id);
    Underline(list, textPos, label);
  }
}

}  // namespace

void DrawMenuBar() {
  const res::MenuResource* menu = res::FindMenu(res::IDR_MENU_MAIN);
  g_layout.clear();
  if (!menu || !ImGui::BeginMainMenuBar()) return;
  std::size_t i = 0;
  int popupNumber = 0;
  while (i < menu->count) {
    const res::MenuEntry& popup = menu->entries[i];
    const std::size_t first = ++i;
    if (popup.kind != res::MenuEntryKind::Popup) continue;
    const MenuLabel label = ParseMenuLabel(popup.text);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 textPos(cursor.x + static_cast<float>(static_cast<int>(style.ItemSpacing.x * 0.5f)),
                         cursor.y + style.FramePadding.y);
    ImDrawList* barList = ImGui::GetWindowDrawList();
    const std::string id = label.text + "##popup" + std::to_string(first);
    g_layout.push_back({++popupNumber, cursor.x, cursor.y,
                        ImGui::CalcTextSize(label.text.c_str()).x + style.ItemSpacing.x, ImGui::GetFrameHeight()});
    if (ImGui::BeginMenu(id.c_str())) {
      DrawItems(*menu, i);
      ImGui::EndMenu();
    } else {
      while (i < menu->count && menu->entries[i].kind != res::MenuEntryKind::Popup) ++i;
    }
    Underline(barList, textPos, label);
  }
  ImGui::EndMainMenuBar();
}

std::vector<MenuRect> MenuLayout() { return g_layout; }

}  // namespace plat
