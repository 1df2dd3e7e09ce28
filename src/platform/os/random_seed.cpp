#include "platform/os/random_seed.h"

#include <ctime>

#include "platform/os/os.h"

namespace plat {
std::uint32_t RandomSeed() {
  const Options& options = CurrentOptions();
  if (options.hasSeed) return options.seed;
  return static_cast<std::uint32_t>(std::time(nullptr));
}
}  // namespace plat
