#include "platform/ui/widgets.h"

namespace plat {

bool InterfaceButton(const char* label, const ImVec2& size, bool isDefault) {
  const bool pressed = ImGui::Button(label, size);
  if (isDefault) {
    // The default button's thick dark frame, drawn inside its rectangle.
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x + 1.0f, a.y + 1.0f), ImVec2(b.x - 1.0f, b.y - 1.0f),
                                        IM_COL32(0, 84, 153, 255), 0.0f, 0, 2.0f);
  }
  return pressed;
}

}  // namespace plat
