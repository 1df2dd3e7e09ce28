// The player's command line: the file to play and, for pictures, the same
// framing switches as the editor's export, with the same syntax and defaults.
#pragma once

#include <cstdint>
#include <string>

namespace player {

struct Options {
  std::string file;
  bool headless = false;
  bool help = false;
  long long frames = 0;       // headless: fixed 16 ms updates before the picture
  std::string screenshot;     // headless: where the picture goes (PNG)
  bool hasSeed = false;
  std::uint32_t seed = 0;
  bool hasSize = false;
  int width = 256, height = 256;  // the picture's size; a window's is 1280x720 unless given
  bool transparent = true;        // particles alone: transparent by default, as the export
  std::uint32_t backgroundRgb = 0x000000;
  bool hasCamera = false;
  float eye[3] = {0.0f, 12.0f, -50.0f};  // the editor's start camera
  float lookAt[3] = {0.0f, 0.0f, 0.0f};
  float fov = 60.0f;                     // degrees
};

// Reads argv[1..]; false with a message naming the switch when something is wrong.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);

std::string UsageText();

}  // namespace player
