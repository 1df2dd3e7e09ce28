// Controls the panels and the message boxes draw alike (Dear ImGui).
#pragma once

#include <imgui.h>

namespace plat {

// A push button; the default one carries the thick frame of a default button.
bool InterfaceButton(const char* label, const ImVec2& size, bool isDefault);

// A modal window's popup, opened on its first frame (`opened` remembers it)
// and kept in the middle of the window.
void CentreModalPopup(const char* id, bool& opened);

}  // namespace plat
