// Framing and saving the player's pictures the way the editor's export
// frames and saves its frames, so the two can be compared pixel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player {

// The view of a camera at `eye` looking at `at`, +Y up.
void CameraView(const float eye[3], const float at[3], float view[16]);

// The editor's projection for a picture of width x height: its camera's
// (vertical field of view `fovDegrees`, made for the 16:9 scene, depth 1..1000)
// with the same field of view spread over this picture's width.
void PictureProjection(float fovDegrees, int width, int height, float projection[16]);

// A picture drawn over a transparent background has its colours multiplied
// by the alpha gathered; this divides them back (rounded), as the export does.
void Unpremultiply(std::vector<std::uint8_t>& rgba);

// Writes rows top first as an RGBA PNG, through a temporary file beside it
// that takes the place of `path` only once it is whole.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace player
