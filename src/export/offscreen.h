// Pictures of the effect drawn with the editor's own device into an
// offscreen target of any size, without the overlay: the particles alone, or
// the whole scene (field, dome, shadow and particles). Exports and the scene
// screenshot read them back from here.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/gfx.h"

namespace exporting {

// What a picture shows and what lies behind it.
struct PictureSetup {
  int width = 256, height = 256;
  bool scene = false;        // the whole scene, not the particles alone
  bool transparent = true;   // else opaque, on `background`
  bool premultiplied = false;  // transparent pictures keep colour premultiplied by alpha
  D3DCOLOR background = 0xFF000000u;
};

// The camera a picture is taken with: its view and projection (made for the
// window's 16:9) and the view's inverse rotation the squares face along.
struct PictureCamera {
  D3DXMATRIX view, projection, inverseView;
};

// A render target of one size, kept between pictures.
class Offscreen {
 public:
  Offscreen() = default;
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  // Makes the target on the shell's device; false when it cannot be made.
  bool Create(const PictureSetup& setup);
  void Release();

  // Records the picture's draws into the device's current frame, leaving the
  // back buffer as the target again. Call before the frame's Present.
  // The editor's camera and particles as they are now:
  void Draw();
  // Another camera, and the particles `particles` draws (with the squares
  // facing that camera); the device's transforms are put back after.
  void Draw(const PictureCamera& camera, const std::function<void()>& particles);
  // After the frame's Present: the picture as RGBA rows, top first; on a
  // transparent background straight alpha (see Unpremultiply), or the
  // premultiplied colour and coverage as drawn.
  bool Read(std::vector<std::uint8_t>& rgba);

 private:
  PictureSetup m_setup;
  GfxTexture* m_texture = nullptr;
};

// Premultiplied RGBA (as blending onto a transparent target leaves it) to
// straight alpha, in place. Added light has no coverage, so a pixel may hold
// more colour than alpha: its alpha rises to its brightest channel, which
// keeps colour x alpha (the picture over black) as drawn, and a pixel only
// light reached is as transparent as it is dark.
void Unpremultiply(std::vector<std::uint8_t>& rgba);

}  // namespace exporting
