// OpenGL 3.3 core backend of the graphics device: replays recorded frames
// into an offscreen 1280x720 back buffer through shaders that emulate the
// fixed-function subset the editor uses. Each combination of fixed-function
// state gets its own fragment program, built on first use.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/gfx.h"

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

// Which programs the backend draws with.
enum class GlPrograms {
  // One fragment program per state combination, the state compiled in; draws
  // whose blending cannot change a pixel go without it. The default.
  Specialised,
  // One program that reads the state from uniforms at run time, and blending
  // exactly as recorded: the reference the specialised pictures must equal.
  // GLIMMERLOOM_GL_PROGRAMS=generic in the environment starts with it.
  Generic,
  // Texel times vertex colour and nothing else, with the same fixed-function
  // GL state: wrong pictures, but the speed bound for the same quads.
  Bound,
};

// Creates the backend on the current context; null with a reason on failure.
std::unique_ptr<GlBackend> CreateGlBackend(std::string& error);

class GlBackend final : public GfxBackend {
 public:
  GlBackend();
  ~GlBackend() override;
  bool Initialise(std::string& error);
  void Replay(const GfxFrame& frame, GfxStats& stats) override;
  bool ReadBackBuffer(std::vector<std::uint8_t>& rgba) override;
  bool ReadRenderTarget(GfxTexture& target, std::vector<std::uint8_t>& rgba) override;
  void DestroyTexture(GfxTexture& texture) override;
  double TimedSpanMilliseconds() const override;
  // Copies the back buffer 1:1 into the window's framebuffer with its top
  // edge `top` pixels below the window's top edge.
  // Copies the back buffer into the window's rectangle (x, y from the
  // top-left, window pixels), scaled when the sizes differ.
  void ShowBackBuffer(int windowWidth, int windowHeight, int x, int y, int width, int height);

  void SetPrograms(GlPrograms choice);
  GlPrograms Programs() const;
  // Specialised fragment programs built so far.
  std::size_t SpecialisedProgramCount() const;
  // Draws of the last replay that were recorded with blending and went without it.
  std::uint32_t UnblendedDraws() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};
