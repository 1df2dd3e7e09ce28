// Image files of every kind the texture loader takes (stb formats and DDS).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/draw/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::Image image;
  std::string error;
  if (plat::DecodeImage(data, size, image, error)) {
    // A decoded image holds exactly its pixels.
    if (image.width <= 0 || image.height <= 0 ||
        image.bgra.size() != static_cast<std::size_t>(image.width) * image.height * 4)
      __builtin_trap();
  }
  return 0;
}
