// The command line: the input is split into arguments at NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation/automation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = {"glimmerloom"};
  std::string current;
  // Each NUL closes an argument, so adjacent NULs give empty ones: "a\0\0b" yields "a", "", "b".
  // Splitting stops once 64 arguments, the program name included, are gathered.
  for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  // The count passed excludes this terminating null, as with main's argv.
  argv.push_back(nullptr);
  const plat::OptionsResult r = plat::ParseCommandLine(static_cast<int>(args.size()), argv.data());
  // Exactly one of success and a message must hold.
  if (r.ok == !r.error.empty()) __builtin_trap();
  if (r.ok && !r.options.help && r.options.frames == 0) __builtin_trap();  // frames is -1 or at least 1
  return 0;
}
