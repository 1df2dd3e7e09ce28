// Image files decoded into 32-bit pixels for textures.
//
// JPEG, PNG, TGA and BMP go through stb_image; DDS (uncompressed RGB(A) and
// DXT1/3/5, top mip level) through our own reader. The format is told by the
// content, never by the file name. Every failure leaves a short English
// phrase in `error` and never reads outside the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Largest accepted side of an image, in pixels (the device's texture limit).
constexpr int MAX_IMAGE_SIDE = 8192;

// Rows top first, 4 bytes per pixel in the order B, G, R, A (the texture
// memory layout). Formats without alpha get A = 255.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bgra;
};

bool DecodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string& error);

// Reads a whole regular file; '\' in the path is opened as '/'.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// ReadFileBytes then DecodeImage.
bool LoadImageFile(const std::string& path, Image& out, std::string& error);

}  // namespace plat
