/*
 * Saves, overrides and later restores the device state that overlay drawing touches. The
 * constructor first reads each listed render state, sampler-0 state and stage-0 state into the
 * member arrays, then writes the overlay values. The destructor writes the saved values back in
 * the same table order. The tables are parallel arrays, so RENDER_STATES[i] takes RENDER_VALUES[i]
 * and STAGE_STATES[i] takes STAGE_VALUES[i]. The texture that was bound before is held by an extra
 * reference for the scope's lifetime and released only after it has been rebound.
 */
#include "platform/draw/overlay_draw.h"

namespace plat {

namespace {

// Paired by position with RENDER_VALUES, so reordering one array without the other sets the wrong
// value on a state.
const D3DRENDERSTATETYPE RENDER_STATES[] = {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND,
                                            D3DRS_BLENDOP,          D3DRS_ALPHATESTENABLE, D3DRS_ZENABLE,
                                            D3DRS_CULLMODE,         D3DRS_FILLMODE};
const DWORD RENDER_VALUES[] = {TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD,
                               FALSE, FALSE, D3DCULL_NONE, D3DFILL_SOLID};
const D3DSAMPLERSTATETYPE SAMPLER_STATES[] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER};
const D3DTEXTURESTAGESTATETYPE STAGE_STATES[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                 D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
const DWORD STAGE_VALUES[] = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                              D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE};

}  // namespace

OverlayStateScope::OverlayStateScope(LPDIRECT3DDEVICE9 device, LPDIRECT3DTEXTURE9 texture, bool pointFilter)
    : m_device(device) {
  // Ties the table lengths to the header's counts, which size m_render and m_stage, so a table of
  // another length fails to compile instead of overrunning those arrays.
  static_assert(sizeof RENDER_STATES / sizeof RENDER_STATES[0] == RENDER_COUNT);
  static_assert(sizeof STAGE_STATES / sizeof STAGE_STATES[0] == STAGE_COUNT);
  for (int i = 0; i < RENDER_COUNT; ++i) {
    device->GetRenderState(RENDER_STATES[i], &m_render[i]);
    device->SetRenderState(RENDER_STATES[i], RENDER_VALUES[i]);
  }
  for (int i = 0; i < SAMPLER_COUNT; ++i) {
    device->GetSamplerState(0, SAMPLER_STATES[i], &m_sampler[i]);
    // Both filters are saved even when pointFilter is false, because the destructor restores them
    // unconditionally and so writes back the same values.
    if (pointFilter) device->SetSamplerState(0, SAMPLER_STATES[i], D3DTEXF_POINT);
  }
  for (int i = 0; i < STAGE_COUNT; ++i) {
    device->GetTextureStageState(0, STAGE_STATES[i], &m_stage[i]);
    device->SetTextureStageState(0, STAGE_STATES[i], STAGE_VALUES[i]);
  }
  device->GetFVF(&m_fvf);
  device->SetFVF(OVERLAY_FVF);
  // The bound texture may have no owner but the binding: keep it alive until it is bound again.
  m_texture = device->GetTexture(0);
  if (m_texture) m_texture->AddRef();
  device->SetTexture(0, texture);
}

void OverlayStateScope::SetTexture(LPDIRECT3DTEXTURE9 texture) { m_device->SetTexture(0, texture); }

// Restores in the constructor's order. The old texture is rebound before the Release, so the extra
// reference is dropped only once the binding holds it again.
OverlayStateScope::~OverlayStateScope() {
  for (int i = 0; i < RENDER_COUNT; ++i) m_device->SetRenderState(RENDER_STATES[i], m_render[i]);
  for (int i = 0; i < SAMPLER_COUNT; ++i) m_device->SetSamplerState(0, SAMPLER_STATES[i], m_sampler[i]);
  for (int i = 0; i < STAGE_COUNT; ++i) m_device->SetTextureStageState(0, STAGE_STATES[i], m_stage[i]);
  m_device->SetFVF(m_fvf);
  m_device->SetTexture(0, m_texture);
  if (m_texture) m_texture->Release();
}

}  // namespace plat
