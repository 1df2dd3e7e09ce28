// For image tests: an offscreen OpenGL 3.3 context and a device that replays
// recorded frames on it.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_gl.h"

namespace testsupport {

class OffscreenGl {
 public:
  // Fails the calling test (and leaves device() null) when no context can be made.
  void Start() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    m_window = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(m_window, nullptr) << SDL_GetError();
    m_context = SDL_GL_CreateContext(m_window);
    ASSERT_NE(m_context, nullptr) << SDL_GetError();
    std::string error;
    std::unique_ptr<GlBackend> backend = CreateGlBackend(error);
    ASSERT_NE(backend, nullptr) << error;
    m_device = new GfxDevice();
    m_device->AttachBackend(std::move(backend));
  }
  void Stop() {
    if (m_device) m_device->Release();
    m_device = nullptr;
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    m_context = nullptr;
    m_window = nullptr;
    SDL_Quit();
  }
  GfxDevice* device() const { return m_device; }

  // Unlit draws blended by their alpha, colour and alpha from the vertices:
  // what the image tests start from.
  void SetBlendedVertexColour() {
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }

  // Presents what was recorded and reads the back buffer (RGBA, rows top first).
  std::vector<std::uint8_t> PresentAndRead() {
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    std::vector<std::uint8_t> rgba;
    UINT w = 0, h = 0;
    EXPECT_TRUE(m_device->ReadBackBuffer(rgba, w, h));
    return rgba;
  }
  static const std::uint8_t* Px(const std::vector<std::uint8_t>& rgba, int x, int y) {
    return &rgba[(static_cast<std::size_t>(y) * GfxDevice::BACK_BUFFER_WIDTH + x) * 4];
  }

 private:
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  GfxDevice* m_device = nullptr;
};

}  // namespace testsupport
