/*
 * Frames and saves pictures the way the editor does: a +Y-up look-at view, the editor's 16:9
 * perspective widened to the picture's aspect, premultiplied colours divided back, and a PNG
 * written to a temporary file that is renamed into place.
 */
#include "picture.h"

#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <glimmerloom/glfx.h>

namespace player {
namespace {

// The editor's constants: degrees to radians in single precision, and the aspect of its 1280x720 scene.
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float SCENE_ASPECT = 1.7777778f;
constexpr float NEAR_Z = 1.0f;
constexpr float FAR_Z = 1000.0f;

}  // namespace

void CameraView(const float eye[3], const float at[3], float view[16]) {
  const float up[3] = {0.0f, 1.0f, 0.0f};
  glfx_look_at(eye, at, up, view);
}

void PictureProjection(float fovDegrees, int width, int height, float projection[16]) {
  glfx_perspective(fovDegrees * DEG_TO_RAD, SCENE_ASPECT, NEAR_Z, FAR_Z, projection);
  // Element 0 is replaced by element 5 scaled by height over width, so a 512x256 picture gets half
  // of element 5 there and a square one the same value.
  projection[0] = projection[5] * static_cast<float>(height) / static_cast<float>(width);
}

void Unpremultiply(std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // Light without coverage raises the alpha to the brightest channel, as the editor's export does.
    unsigned a = rgba[i + 3];
    // Example: channels 100, 50, 20 with alpha 80 raise the alpha to 100 and divide back to 255,
    // 128, 51.
    for (int c = 0; c < 3; ++c) a = rgba[i + c] > a ? rgba[i + c] : a;
    rgba[i + 3] = static_cast<std::uint8_t>(a);
    // Alpha 255 needs no division, and alpha 0 here means all three channels are 0 too.
    if (a == 255 || a == 0) continue;
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (rgba[i + c] * 255u + a / 2) / a;
      rgba[i + c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
  }
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
  if (rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    error = "the picture has the wrong size";
    return false;
  }
  // The process id keeps two players writing the same picture from sharing a temporary.
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  if (!stbi_write_png(temporary.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = "cannot write " + temporary;
    ::unlink(temporary.c_str());
    return false;
  }
  // On failure the temporary is removed and path keeps whatever it held before.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot put the picture in place of " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace player
