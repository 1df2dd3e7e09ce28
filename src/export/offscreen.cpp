/*
 * Draws the effect into an offscreen render target of the setup's size, using the device the
 * editor already draws with, and reads it back as RGBA. Create releases any earlier texture and
 * keeps the setup that Draw and Read then follow. Draw saves the device's render target and
 * transforms, points them at the texture, clears and records the scene and particles, then
 * restores everything. Read runs after the frame has been presented, copies the target back and
 * fixes its alpha for the chosen background.
 */
#include "export/offscreen.h"

#include "particle/particle.h"
#include "frame/renderer.h"
#include "scene/mesh_field.h"
#include "scene/shadow.h"
#include "scene/sky_dome.h"
#include "view/camera.h"

namespace exporting {

Offscreen::~Offscreen() { Release(); }

bool Offscreen::Create(const PictureSetup& setup) {
  Release();
  m_setup = setup;
  GfxDevice* device = GetDevice();
  if (device == nullptr) return false;
  return SUCCEEDED(device->CreateTexture(static_cast<UINT>(setup.width), static_cast<UINT>(setup.height), 1,
                                         D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &m_texture,
                                         nullptr));
}

void Offscreen::Release() { SafeRelease(m_texture); }

void Offscreen::Draw() {
  GfxDevice* device = GetDevice();
  if (device == nullptr) return;
  PictureCamera camera;
  device->GetTransform(D3DTS_VIEW, &camera.view);
  device->GetTransform(D3DTS_PROJECTION, &camera.projection);
  camera.inverseView = GetInverseViewMatrix();
  Draw(camera, [] { DrawParticle(); });
}

void Offscreen::Draw(const PictureCamera& camera, const std::function<void()>& particles) {
  GfxDevice* device = GetDevice();
  if (device == nullptr || m_texture == nullptr) return;
  GfxSurface* back = nullptr;
  GfxSurface* surface = nullptr;
  device->GetRenderTarget(0, &back);
  m_texture->GetSurfaceLevel(0, &surface);
  device->SetRenderTarget(0, surface);

  // The camera's projection is made for the 16:9 back buffer: the same field
  // of view over this picture's width.
  D3DXMATRIX view, projection;
  // Saved so the editor's own frame, which keeps drawing after this picture, finds its view and
  // projection unchanged.
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMATRIX wide = camera.projection;
  // Horizontal scale becomes the vertical one divided by this picture's aspect: with m[1][1] 1.732
  // and a 256x128 picture, m[0][0] is 1.732 * 128 / 256 = 0.866, so a 2:1 picture keeps the
  // camera's vertical field of view.
  wide.m[0][0] = camera.projection.m[1][1] * static_cast<float>(m_setup.height) / static_cast<float>(m_setup.width);
  device->SetTransform(D3DTS_VIEW, &camera.view);
  device->SetTransform(D3DTS_PROJECTION, &wide);

  // A transparent picture starts from all-zero pixels, so what blending leaves is premultiplied
  // colour and coverage, which Read converts as the setup asks.
  const D3DCOLOR clear = m_setup.transparent ? 0x00000000u : m_setup.background;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
  device->SetCoverageAlpha(m_setup.transparent);
  if (SUCCEEDED(device->BeginScene())) {
    if (m_setup.scene) {
      DrawMeshField();
      DrawSkyDome();
      DrawShadow();
    }
    particles();
    device->EndScene();
  }
  device->SetCoverageAlpha(false);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  // GetRenderTarget and GetSurfaceLevel each hold a reference, given up by the two releases after
  // the back buffer is restored.
  device->SetRenderTarget(0, back);
  SafeRelease(surface);
  SafeRelease(back);
}

bool Offscreen::Read(std::vector<std::uint8_t>& rgba) {
  GfxDevice* device = GetDevice();
  if (device == nullptr || !device->ReadRenderTarget(m_texture, rgba)) return false;
  if (m_setup.transparent) {
    if (!m_setup.premultiplied) Unpremultiply(rgba);
  } else {
    // Draws write their own alpha (the shadow even subtracts from it); on an
    // opaque background the picture is opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0xFF;
  }
  return true;
}

void Unpremultiply(std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    unsigned a = rgba[i + 3];
    // Alpha rises to the brightest channel: a pixel (200, 100, 50) with alpha 80 gets alpha 200,
    // then becomes (255, 128, 64), since (100 * 255 + 100) / 200 = 128.
    for (int c = 0; c < 3; ++c) a = rgba[i + c] > a ? rgba[i + c] : a;
    rgba[i + 3] = static_cast<std::uint8_t>(a);
    if (a == 255) continue;
    if (a == 0) continue;  // nothing drawn, and no light: already clear black
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (rgba[i + c] * 255u + a / 2) / a;
      rgba[i + c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
  }
}

}  // namespace exporting
