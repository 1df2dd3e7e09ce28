// Automation scripts, and the check of their outputs against --frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/automation/automation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plat::ScriptResult r = plat::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  if (r.ok != r.error.empty()) __builtin_trap();
  long long previous = 0;
  for (const plat::ScriptEvent& ev : r.events) {
    if (ev.frame < 1 || ev.frame < previous) __builtin_trap();  // sorted, from frame 1
    previous = ev.frame;
  }
  plat::CheckScriptOutputs(r.events, 5);
  return 0;
}
