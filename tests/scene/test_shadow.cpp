/*
 * Draws the shadow on a real offscreen GL device and checks both the recorded draw state and the
 * pixels read back. SetUp starts the platform headless, starts the GL context, applies default
 * render states and sets up the camera, calling Init then Update so the view exists before
 * InitShadow and any draw. TearDown undoes this in reverse order.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "frame/renderer.h"
#include "scene/shadow.h"
#include "scene/vertex_3d.h"
#include "tests/support/gl_context.h"
#include "view/camera.h"

namespace {

// Reads one render state back from the device, which is enough to check that DrawShadow restored
// it.
DWORD State(GfxDevice* dev, D3DRENDERSTATETYPE s) {
  DWORD v = 0;
  dev->GetRenderState(s, &v);
  return v;
}

class ShadowTest : public ::testing::Test {
 protected:
  testsupport::OffscreenGl gl;
  GfxDevice* dev = nullptr;
  void SetUp() override {
    plat::Options options;
    options.headless = true;
    ASSERT_TRUE(plat::Startup(options));
    gl.Start();
    dev = gl.device();
    ASSERT_NE(dev, nullptr);
    SetDeviceForTesting(dev);
    SetDefaultRenderStates(dev);
    InitCamera();
    UpdateCamera();
    InitShadow();
  }
  void TearDown() override {
    UninitShadow();
    SetDeviceForTesting(nullptr);
    gl.Stop();
    plat::Shutdown();
  }
};

TEST_F(ShadowTest, SubtractsUnderneathAndSetsTheStatesBack) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 255, 255, 255), 1.0f, 0);
  dev->BeginScene();
  DrawShadow();
  dev->EndScene();
  const GfxFrame& f = dev->Recorded();
  // Exactly two commands: the shadow is a single draw after the clear.
  ASSERT_EQ(f.commands.size(), 2u);  // the clear and one draw
  const GfxDrawState& s = f.states[f.commands[1].state];
  EXPECT_EQ(s.blendOp, static_cast<DWORD>(D3DBLENDOP_REVSUBTRACT));
  EXPECT_EQ(s.destBlend, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(s.lighting, 0u);
  EXPECT_NE(s.texture, nullptr);
  // The shadow's first vertex sits a tiny distance above y = 0.
  EXPECT_FLOAT_EQ(f.vertices[0].y, 0.0000001f);
  EXPECT_EQ(f.vertices[0].color, 0xFFC0C09Bu);

  // After the draw, blending, lighting and depth bias are back at the values the default render
  // states give.
  for (const auto& [state, value] : {std::pair{D3DRS_BLENDOP, DWORD{D3DBLENDOP_ADD}},
                                     std::pair{D3DRS_SRCBLEND, DWORD{D3DBLEND_SRCALPHA}},
                                     std::pair{D3DRS_DESTBLEND, DWORD{D3DBLEND_INVSRCALPHA}},
                                     std::pair{D3DRS_LIGHTING, DWORD{TRUE}}, std::pair{D3DRS_DEPTHBIAS, DWORD{0}}}) {
    EXPECT_EQ(State(dev, state), value) << state;
  }

  const auto img = gl.PresentAndRead();
  // The origin, under the white middle of the texture: white minus (192, 192, 155).
  const std::uint8_t* centre = testsupport::OffscreenGl::Px(img, 640, 360);
  EXPECT_NEAR(centre[0], 63, 1);
  EXPECT_NEAR(centre[1], 63, 1);
  EXPECT_NEAR(centre[2], 100, 1);
  // Near the square's edge the texture is black and the picture stays as it was.
  EXPECT_GE(testsupport::OffscreenGl::Px(img, 804, 360)[0], 250);
  // A corner far from the shadow keeps the clear's full white.
  EXPECT_EQ(testsupport::OffscreenGl::Px(img, 20, 20)[0], 255);
}

}  // namespace
