// The drawing and pointer handling of the panels' picture-like controls: a
// gradient bar, a curve plot, a colour swatch, a picture and a thumbnail grid
// (see plat::KeyStrip and plat::ControlImage). The dialog host keeps their
// data and turns what the pointer did into notifications.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/control_data.h"

namespace plat {

// An image as a control keeps it: its own copy of the pixels, and the
// interface's texture made from them when it is first drawn.
struct UiImage {
  std::vector<std::uint8_t> pixels;  // B G R A, rows top first
  int width = 0, height = 0;
  float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  std::string caption;
  bool opaque = false;
  unsigned texture = 0;
};

UiImage MakeUiImage(const ControlImage& image);
// Gives the images' textures up; they are freed at the next frame drawn.
void ReleaseUiImages(std::vector<UiImage>& images);
// Frees the textures given up, while the interface's context is current.
void FlushReleasedImages();

// What the pointer did on a bar or a plot in this frame.
struct KeyGesture {
  enum Kind { None, Select, Move, Add } kind = None;
  int key = -1;      // Select: the key clicked
  float t = 0.0f;    // Move, Add: where
  float value = 0.0f;
};
// `dragging` is the key being dragged (-1: none), kept by the caller across frames.
KeyGesture DrawKeyStrip(const KeyStrip& strip, bool plot, int selection, int& dragging, const ImVec2& pos,
                        const ImVec2& size);
// True when the colour editor changed `color`; `editing` while the pointer holds one of its parts.
bool DrawColorSwatch(ControlColor& color, const ImVec2& pos, const ImVec2& size, bool& editing);
void DrawPicture(std::vector<UiImage>& images, const ImVec2& pos, const ImVec2& size);
// The thumbnail clicked, -1 for none.
int DrawPictureGrid(std::vector<UiImage>& images, int selection, const ImVec2& pos, const ImVec2& size);
// Rows of `rowHeight` pixels, each a thumbnail and its caption's
// tab-separated parts as columns; the row clicked, -1 for none.
int DrawPictureList(std::vector<UiImage>& images, int selection, const ImVec2& pos, const ImVec2& size,
                    float rowHeight);

}  // namespace plat
