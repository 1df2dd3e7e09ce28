// A script's events reach the window, the raw devices, the panels and the
// file browser as the matching user actions would, so a headless run drives
// exactly the path a user does.
#pragma once

#include <string>

#include "platform/automation/automation.h"

namespace plat {

// False with a reason when the event cannot act (a panel that is not open, a
// control that is no edit field, button or check box).
bool InjectScriptEvent(const ScriptEvent& event, std::string& error);

// A recording played back ("input raw" in its header): keys go to the raw
// keyboard without the menu bar seeing them, focus and field lines alone
// decide whether the editor has the input (from the start it has) and which
// panel field is being edited (none at first), and message boxes are
// answered, never shown.
void SetRawScriptInput(bool raw);

}  // namespace plat
