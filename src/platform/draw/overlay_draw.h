// What text and line drawing share: a screen vertex, and a scope that sets
// the device up for flat screen-space drawing (ordinary alpha blending, no
// depth test, no culling, solid fill, texture times vertex colour) and puts
// back every state it changed when it ends, as a sprite pass does.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

namespace plat {

// Pre-transformed vertex: pixel position, reciprocal w, colour, texture coordinate.
struct OverlayVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(OverlayVertex) == 28);
constexpr DWORD OVERLAY_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class OverlayStateScope {
 public:
  // `texture` may be null (vertex colour only); `pointFilter` samples texels
  // as they are, for pixel-aligned glyphs.
  OverlayStateScope(LPDIRECT3DDEVICE9 device, LPDIRECT3DTEXTURE9 texture, bool pointFilter);
  ~OverlayStateScope();
  OverlayStateScope(const OverlayStateScope&) = delete;
  OverlayStateScope& operator=(const OverlayStateScope&) = delete;
  // Binds another texture for the next draws (restored at the end like the rest).
  void SetTexture(LPDIRECT3DTEXTURE9 texture);

 private:
  static constexpr int RENDER_COUNT = 8;
  static constexpr int SAMPLER_COUNT = 2;
  static constexpr int STAGE_COUNT = 6;
  LPDIRECT3DDEVICE9 m_device;
  DWORD m_render[RENDER_COUNT] = {};
  DWORD m_sampler[SAMPLER_COUNT] = {};
  DWORD m_stage[STAGE_COUNT] = {};
  DWORD m_fvf = 0;
  LPDIRECT3DTEXTURE9 m_texture = nullptr;  // held while another one is bound
};

}  // namespace plat
