/*
 * Draws a push button that can carry a default button's frame, and opens a modal popup once and
 * keeps it centred on the main viewport each frame.
 */
#include "platform/ui/widgets.h"

namespace plat {

bool InterfaceButton(const char* label, const ImVec2& size, bool isDefault) {
  const bool pressed = ImGui::Button(label, size);
  if (isDefault) {
    // The default button's thick dark frame, drawn inside its rectangle.
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    // Inset by one pixel so the 2-pixel line stays inside the button; drawn after the button, so
    // it lies on top.
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x + 1.0f, a.y + 1.0f), ImVec2(b.x - 1.0f, b.y - 1.0f),
                                        IM_COL32(0, 84, 153, 255), 0.0f, 0, 2.0f);
  }
  return pressed;
}

void CentreModalPopup(const char* id, bool& opened) {
  if (!opened) {
    ImGui::OpenPopup(id);
    opened = true;
  }
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
}

}  // namespace plat
