// The OpenGL backend, on an offscreen context: what recorded frames look like.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_gl.h"
#include "tests/support/gl_context.h"

namespace {

// Pre-transformed vertex whose members follow FVF_SCREEN's order: position with rhw, diffuse
// colour, one texture coordinate pair. With rhw 1, x and y are pixel coordinates.
struct ScreenVtx {
  float x, y, z, rhw;
  D3DCOLOR col;
  float u, v;
};
constexpr DWORD FVF_SCREEN = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Untransformed vertex with a diffuse colour and no texture coordinates, laid out as FVF_WORLD
// describes; its position goes through the view and projection transforms.
struct WorldVtx {
  float x, y, z;
  D3DCOLOR col;
};
constexpr DWORD FVF_WORLD = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class GlBackendTest : public ::testing::Test {
 protected:
  testsupport::OffscreenGl gl;
  GfxDevice* dev = nullptr;

  // If no device comes back, the ASSERT ends SetUp with a fatal failure, and gtest then skips the
  // test body.
  void SetUp() override {
    gl.Start();
    dev = gl.device();
    ASSERT_NE(dev, nullptr);
    gl.SetBlendedVertexColour();
  }
  void TearDown() override { gl.Stop(); }

  // Corners in triangle-strip order (top-left, top-right, bottom-left, bottom-right) make two
  // triangles, with u and v running 0..1 across the quad.
  void ScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR col) {
    const ScreenVtx v[4] = {{x0, y0, 0, 1, col, 0, 0}, {x1, y0, 0, 1, col, 1, 0},
                            {x0, y1, 0, 1, col, 0, 1}, {x1, y1, 0, 1, col, 1, 1}};
    dev->SetFVF(FVF_SCREEN);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVtx)), S_OK);
  }

  // Clears colour and depth together, depth to 1.0 so any drawn z passes, then runs `draw` inside
  // one scene and returns the presented picture as RGBA bytes.
  std::vector<std::uint8_t> Frame(D3DCOLOR clear, const std::function<void()>& draw) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    dev->BeginScene();
    draw();
    dev->EndScene();
    return gl.PresentAndRead();
  }
  static const std::uint8_t* Px(const std::vector<std::uint8_t>& rgba, int x, int y) {
    return testsupport::OffscreenGl::Px(rgba, x, y);
  }
};

// The quad spans x 0..100 and y 0..50, so (99, 49) is its last covered pixel while (100, 20) and
// (20, 50) are not: edges are half-open and row 0 is the top of the picture.
TEST_F(GlBackendTest, ScreenQuadLandsTopLeftWithRowsTopFirst) {
  const auto img = Frame(D3DCOLOR_ARGB(0, 192, 192, 192), [&] { ScreenQuad(0, 0, 100, 50, 0xFFFF0000); });
  EXPECT_EQ(Px(img, 5, 5)[0], 255);
  EXPECT_EQ(Px(img, 5, 5)[1], 0);
  EXPECT_EQ(Px(img, 99, 49)[0], 255);
  EXPECT_EQ(Px(img, 100, 20)[0], 192);  // just right of the quad
  EXPECT_EQ(Px(img, 20, 50)[0], 192);   // just below it
  EXPECT_EQ(Px(img, 640, 700)[1], 192);
}

// Each case blends a source of 64 onto 100: ADD with dest ONE gives 64 + 100 = 164, REVSUBTRACT
// gives 100 - 64 = 36, and INVSRCALPHA with alpha 1 gives 64 + 100 * 0 = 64; the tolerance of 1
// allows for rounding.
TEST_F(GlBackendTest, BlendOperationsAddAndReverseSubtract) {
  struct Case {
    DWORD op, dest;
    int expected;
  };
  // Colour (64, 64, 64), alpha 1, over grey 100.
  for (const Case& c : {Case{D3DBLENDOP_ADD, D3DBLEND_ONE, 164}, Case{D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE, 36},
                        Case{D3DBLENDOP_ADD, D3DBLEND_INVSRCALPHA, 64}}) {
    dev->SetRenderState(D3DRS_BLENDOP, c.op);
    dev->SetRenderState(D3DRS_DESTBLEND, c.dest);
    const auto img = Frame(D3DCOLOR_ARGB(0, 100, 100, 100), [&] { ScreenQuad(0, 0, 64, 64, 0xFF404040); });
    EXPECT_NEAR(Px(img, 10, 10)[0], c.expected, 1) << "blend op " << c.op;
  }
}

// With identity view and projection, the world coordinates are clip coordinates. Pixel (640, 400)
// is clip x 0, clip y 1 - 400/360 ≈ -0.11, which lies inside the triangle.
TEST_F(GlBackendTest, CounterClockwiseTrianglesAreCulled) {
  D3DXMATRIX identity;
  dev->SetTransform(D3DTS_VIEW, &identity);
  dev->SetTransform(D3DTS_PROJECTION, &identity);
  // Clockwise on screen: bottom-left, top, bottom-right (y up in clip space).
  const WorldVtx cw[3] = {{-0.5f, -0.5f, 0.5f, 0xFF00FF00}, {0.0f, 0.5f, 0.5f, 0xFF00FF00}, {0.5f, -0.5f, 0.5f, 0xFF00FF00}};
  // Swapping the last two vertices reverses the winding and leaves the same area covered.
  const WorldVtx ccw[3] = {cw[0], cw[2], cw[1]};
  dev->SetFVF(FVF_WORLD);
  auto img = Frame(D3DCOLOR_ARGB(0, 0, 0, 0), [&] { dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(WorldVtx)); });
  EXPECT_EQ(Px(img, 640, 400)[1], 255);
  img = Frame(D3DCOLOR_ARGB(0, 0, 0, 0), [&] { dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(WorldVtx)); });
  EXPECT_EQ(Px(img, 640, 400)[1], 0);
  // The apex at clip y 0.5 is in the upper half of the picture.
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // With culling off, the reversed triangle draws. Pixel (640, 200) is clip y ≈ 0.44, below the
  // apex, so it is covered; (640, 560) is clip y ≈ -0.56, under the base at -0.5, so it is not.
  img = Frame(D3DCOLOR_ARGB(0, 0, 0, 0), [&] { dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(WorldVtx)); });
  EXPECT_EQ(Px(img, 640, 200)[1], 255);
  EXPECT_EQ(Px(img, 640, 560)[1], 0);
}

TEST_F(GlBackendTest, TextureModulatesVertexColourAndMirrorsInU) {
  GfxTexture* tex = nullptr;
  // A 2x1 A8R8G8B8 texture stores each texel as bytes B, G, R, A, so the first four bytes below
  // make red and the next four make blue. One row means the pitch never matters to the memcpy.
  ASSERT_EQ(dev->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), S_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), S_OK);
  auto* p = static_cast<std::uint8_t*>(lr.pBits);
  const std::uint8_t texels[8] = {0, 0, 255, 255, /* red */ 255, 0, 0, 255 /* blue */};
  std::memcpy(p, texels, sizeof texels);
  tex->UnlockRect(0);
  // Point filtering keeps each texel's colour unmixed, so the mirror address mode shows as whole
  // texels.
  dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  dev->SetTexture(0, tex);
  // u runs 0..2 across the quad: red, blue, then mirrored blue, red.
  const ScreenVtx v[4] = {{0, 0, 0, 1, 0xFF808080, 0, 0}, {400, 0, 0, 1, 0xFF808080, 2, 0},
                          {0, 10, 0, 1, 0xFF808080, 0, 1}, {400, 10, 0, 1, 0xFF808080, 2, 1}};
  const auto img = Frame(D3DCOLOR_ARGB(0, 0, 0, 0), [&] {
    dev->SetFVF(FVF_SCREEN);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVtx));
  });
  // u 0..2 over 400 pixels puts u = x/200. x 50 gives 0.25 (red), 150 gives 0.75 (blue), 250 gives
  // 1.25, mirrored to 0.75 (blue), and 350 gives 1.75, mirrored to 0.25 (red); each texel is
  // scaled by grey 0x80, so 255 becomes 128.
  EXPECT_NEAR(Px(img, 50, 5)[0], 128, 1);  // red texel times grey
  EXPECT_EQ(Px(img, 50, 5)[2], 0);
  EXPECT_NEAR(Px(img, 150, 5)[2], 128, 1);
  EXPECT_NEAR(Px(img, 250, 5)[2], 128, 1);  // mirrored: blue again
  EXPECT_NEAR(Px(img, 350, 5)[0], 128, 1);
  // Unbinds the texture from stage 0 before dropping the test's reference to it.
  dev->SetTexture(0, nullptr);
  tex->Release();
}

}  // namespace
