// Thick lines through the graphics device: a polyline in screen pixels of the
// current render target, each segment drawn as a solid quad of the set width
// (extended by half the width at both ends so bends leave no gaps).
#pragma once

#include <vector>

#include "platform/draw/overlay_draw.h"
#include "platform/gfx/gfx.h"

class GfxLine {
 public:
  GfxLine(const GfxLine&) = delete;
  GfxLine& operator=(const GfxLine&) = delete;
  unsigned AddRef() { return ++m_refs; }
  unsigned Release();

  HRESULT SetWidth(float width);
  float GetWidth() const { return m_width; }
  // Sets up the screen-space drawing states; End puts back what they replaced.
  // States set between the two stay in force for the draws (as a caller may
  // want another blend) and are put back too.
  HRESULT Begin();
  // Draws the polyline through `count` points; outside Begin/End it brackets itself.
  HRESULT Draw(const D3DXVECTOR2* pVertexList, DWORD count, D3DCOLOR color);
  HRESULT End();

 private:
  friend HRESULT D3DXCreateLine(LPDIRECT3DDEVICE9 pDevice, GfxLine** ppLine);
  explicit GfxLine(LPDIRECT3DDEVICE9 device) : m_device(device) {}
  ~GfxLine();
  unsigned m_refs = 1;
  LPDIRECT3DDEVICE9 m_device;
  float m_width = 1.0f;
  plat::OverlayStateScope* m_scope = nullptr;  // between Begin and End
  std::vector<plat::OverlayVertex> m_vertices;
};

using ID3DXLine = GfxLine;
using LPD3DXLINE = GfxLine*;

HRESULT D3DXCreateLine(LPDIRECT3DDEVICE9 pDevice, GfxLine** ppLine);
