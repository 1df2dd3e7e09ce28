#include "platform/os/random_seed.h"

#include <ctime>

#include "platform/os/os.h"

namespace plat {
std::uint32_t RandomSeed() {
  const Options& options = CurrentOptions();
  if (options.hasSeed) return options.seed;
  // Drawn once, so a recording can name the seed the run used.
  static const std::uint32_t drawn = static_cast<std::uint32_t>(std::time(nullptr));
  return drawn;
}
}  // namespace plat
