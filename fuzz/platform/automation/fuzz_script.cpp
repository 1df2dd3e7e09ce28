// Automation scripts, the check of their outputs against --frames, and the
// script writer: whatever parses is written back as the same header and events.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/automation/script_writer.h"

namespace {

bool Same(const plat::ScriptEvent& x, const plat::ScriptEvent& y) {
  return x.frame == y.frame && x.verb == y.verb && x.a == y.a && x.b == y.b && x.copy == y.copy && x.text == y.text &&
         x.paths == y.paths;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

bool HasLineBreak(const plat::ScriptEvent& ev) {
  bool found = HasLineBreak(ev.text);
  for (const std::string& p : ev.paths) found = found || HasLineBreak(p);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plat::ScriptResult r = plat::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  if (r.ok != r.error.empty()) __builtin_trap();
  long long previous = 0;
  for (const plat::ScriptEvent& ev : r.events) {
    if (ev.frame < 1 || ev.frame < previous) __builtin_trap();  // sorted, from frame 1
    previous = ev.frame;
  }
  plat::CheckScriptOutputs(r.events, 5);
  if (!r.ok) return 0;

  // Written back (what cannot stand on a line left out), read again.
  plat::ScriptHeader h = r.header;
  if (HasLineBreak(h.open)) {
    h.hasOpen = false;
    h.open.clear();
  }
  std::vector<plat::ScriptEvent> kept;
  for (const plat::ScriptEvent& ev : r.events)
    if (!HasLineBreak(ev)) kept.push_back(ev);
  const plat::ScriptResult again = plat::ParseScript(plat::ScriptText(h, kept));
  if (!again.ok || again.events.size() != kept.size()) __builtin_trap();
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (!Same(again.events[i], kept[i])) __builtin_trap();
  const plat::ScriptHeader& g = again.header;
  if (h.hasSeed != g.hasSeed || h.seed != g.seed || h.frames != g.frames || h.hasOpen != g.hasOpen ||
      h.open != g.open || h.language != g.language || h.rawInput != g.rawInput)
    __builtin_trap();
  return 0;
}
