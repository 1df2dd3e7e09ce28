// Exports on a transparent background: blended draws onto a render target
// lay their coverage over its alpha, and the picture read back turns into
// straight alpha that gives the same colours when blended over anything.
#include <gtest/gtest.h>

#include <vector>

#include "export/offscreen.h"
#include "platform/gfx/gfx.h"
#include "tests/support/gl_context.h"

namespace {

struct ScreenVtx {
  float x, y, z, rhw;
  D3DCOLOR col;
  float u, v;
};

class StraightAlphaTest : public ::testing::Test {
 protected:
  testsupport::OffscreenGl gl;
  void SetUp() override { gl.Start(); }
  void TearDown() override { gl.Stop(); }
};

}  // namespace

TEST_F(StraightAlphaTest, HalfCoveredParticlesKeepTheirColourAndAddTheirCoverage) {
  GfxDevice* dev = gl.device();
  ASSERT_NE(dev, nullptr);
  GfxTexture* target = nullptr;
  ASSERT_EQ(dev->CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            S_OK);
  GfxSurface* surface = nullptr;
  target->GetSurfaceLevel(0, &surface);
  gl.SetBlendedVertexColour();
  dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  auto quad = [&](float x0, float x1) {
    const D3DCOLOR red = 0x80FF0000;  // half covered
    const ScreenVtx v[4] = {{x0, 0, 0, 1, red, 0, 0}, {x1, 0, 0, 1, red, 1, 0},
                            {x0, 8, 0, 1, red, 0, 1}, {x1, 8, 0, 1, red, 1, 1}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVtx));
  };

  dev->SetRenderTarget(0, surface);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
  dev->SetCoverageAlpha(true);
  dev->BeginScene();
  quad(0, 16);   // one layer on the left half
  quad(8, 16);   // a second over its right part
  dev->EndScene();
  dev->SetCoverageAlpha(false);
  dev->SetRenderTarget(0, nullptr);
  dev->Present(nullptr, nullptr, nullptr, nullptr);

  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(dev->ReadRenderTarget(target, rgba));
  ASSERT_EQ(rgba.size(), 32u * 16u * 4u);
  exporting::Unpremultiply(rgba);
  auto px = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * 32 + x) * 4]; };
  const struct {
    int x, y;
    int r, a;
  } cases[] = {
      {2, 2, 255, 128},   // one layer: red at half coverage
      {12, 2, 255, 192},  // two: still red, covered 1 - (1/2)^2
      {24, 2, 0, 0},      // nothing drawn: clear
      {2, 12, 0, 0},      // below the quads (rows top first)
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(px(c.x, c.y)[0], c.r, 2) << c.x << "," << c.y;
    EXPECT_EQ(px(c.x, c.y)[1], 0) << c.x << "," << c.y;
    EXPECT_NEAR(px(c.x, c.y)[3], c.a, 1) << c.x << "," << c.y;
  }
  SafeRelease(surface);
  SafeRelease(target);
}
