// Scripts written out: the inverse of ParseScript (automation.h), so that
// what is written reads back as the same header and events. Paths and texts
// are quoted as the verbs read them; a text or path holding a line break
// cannot stand in a line and is left out, said in a comment.
#pragma once

#include <string>
#include <vector>

#include "platform/automation/automation.h"

namespace plat {

// One event as its line, "@12 key down W".
std::string ScriptLine(const ScriptEvent& event);
// The header's lines, then the events' lines in the order given.
std::string ScriptText(const ScriptHeader& header, const std::vector<ScriptEvent>& events);

}  // namespace plat
