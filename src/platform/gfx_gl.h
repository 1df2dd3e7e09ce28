// OpenGL 3.3 core backend of the graphics device: replays recorded frames
// into an offscreen 1280x720 back buffer through one shader that emulates
// the fixed-function subset the editor uses.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"

struct GlInfo {
  std::string renderer;
  std::string version;
  bool software = false;  // a software rasteriser: no hardware vertex processing
};

// Reads what the current context is. Needs a current OpenGL context.
GlInfo QueryGlInfo();

// True when the renderer string names a software rasteriser.
bool IsSoftwareRenderer(const std::string& renderer);

class GlBackend;

// Creates the backend on the current context; null with a reason on failure.
std::unique_ptr<GlBackend> CreateGlBackend(std::string& error);

class GlBackend final : public GfxBackend {
 public:
  GlBackend();
  ~GlBackend() override;
  bool Initialise(std::string& error);
  void Replay(const GfxFrame& frame, GfxStats& stats) override;
  bool ReadBackBuffer(std::vector<std::uint8_t>& rgba) override;
  void DestroyTexture(GfxTexture& texture) override;
  // Copies the back buffer 1:1 into the window's framebuffer with its top
  // edge `top` pixels below the window's top edge.
  void ShowBackBuffer(int windowWidth, int windowHeight, int top);

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};
