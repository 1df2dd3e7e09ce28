/*
 * Implements the reference-counted thick-line drawer. Begin opens an overlay state scope on the
 * device, Draw turns each segment into two triangles and sends all of them in one call, and End
 * deletes the scope, which puts the states back. Draw opens and closes its own scope when none is
 * open. Release deletes the object at a count of zero, and the destructor closes a scope still
 * open.
 */
#include "platform/draw/line.h"

#include <cmath>

GfxLine::~GfxLine() { delete m_scope; }

unsigned GfxLine::Release() {
  const unsigned left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT GfxLine::SetWidth(float width) {
  // The negated test also refuses NaN.
  if (!(width > 0.0f)) return D3DERR_INVALIDCALL;
  m_width = width;
  return S_OK;
}

HRESULT GfxLine::Begin() {
  if (m_scope) return D3DERR_INVALIDCALL;
  m_scope = new plat::OverlayStateScope(m_device, nullptr, false);
  return S_OK;
}

HRESULT GfxLine::End() {
  if (!m_scope) return D3DERR_INVALIDCALL;
  delete m_scope;
  m_scope = nullptr;
  return S_OK;
}

HRESULT GfxLine::Draw(const D3DXVECTOR2* pVertexList, DWORD count, D3DCOLOR color) {
  if (!pVertexList || count < 2) return D3DERR_INVALIDCALL;
  const bool own = m_scope == nullptr;
  if (own) Begin();
  const float half = m_width * 0.5f;
  m_vertices.clear();
  m_vertices.reserve(static_cast<std::size_t>(count - 1) * 6);
  for (DWORD i = 0; i + 1 < count; ++i) {
    const D3DXVECTOR2 a = pVertexList[i], b = pVertexList[i + 1];
    float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Zero-length and non-finite segments are skipped while the others are still drawn; if all are
    // skipped, nothing is drawn and S_OK comes back.
    if (!(length > 0.0f) || !std::isfinite(length)) continue;
    dx = dx / length * half;  // along the segment, half the width long
    dy = dy / length * half;
    // Corners: back and forth along the segment, out to both sides across it.
    auto at = [&](const D3DXVECTOR2& p, float along, float side) {
      return plat::OverlayVertex{p.x + along * dx - side * dy, p.y + along * dy + side * dx, 0, 1, color, 0, 0};
    };
    const plat::OverlayVertex v0 = at(a, -1, -1), v1 = at(a, -1, 1), v2 = at(b, 1, -1), v3 = at(b, 1, 1);
    // The two triangles share the v1-v2 diagonal. Example: (0,0) to (10,0) at width 2 gives the
    // corners (-1,-1), (-1,1), (11,-1) and (11,1).
    m_vertices.insert(m_vertices.end(), {v0, v1, v2, v2, v1, v3});
  }
  HRESULT hr = S_OK;
  if (!m_vertices.empty()) {
    hr = m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_vertices.size() / 3), m_vertices.data(),
                                   sizeof(plat::OverlayVertex));
  }
  if (own) End();
  return hr;
}

HRESULT D3DXCreateLine(LPDIRECT3DDEVICE9 pDevice, GfxLine** ppLine) {
  if (!ppLine) return D3DERR_INVALIDCALL;
  *ppLine = nullptr;
  if (!pDevice) return D3DERR_INVALIDCALL;
  *ppLine = new GfxLine(pDevice);
  return S_OK;
}
