// Particles on the real OpenGL backend: what the blend modes do to the picture.
#include <gtest/gtest.h>

#include "particle/particle.h"
#include "frame/renderer.h"
#include "tests/support/gl_context.h"
#include "view/camera.h"

namespace {

class ParticleImageTest : public ::testing::Test {
 protected:
  testsupport::OffscreenGl gl;
  void SetUp() override {
    gl.Start();
    ASSERT_NE(gl.device(), nullptr);
    SetDeviceForTesting(gl.device());
    SetDefaultRenderStates(gl.device());
    InitCamera();
    UpdateCamera();
    InitParticle();
  }
  void TearDown() override {
    UninitParticle();
    SetDeviceForTesting(nullptr);
    gl.Stop();
  }
  // One particle at the origin, straight in front of the camera, then a frame over grey 192.
  std::vector<std::uint8_t> DrawOne(const D3DXCOLOR& colour, int textureIndex) {
    InitParticle();
    const D3DXVECTOR3 origin(0, 0, 0), still(0, 0, 0), one(1, 1, 1);
    SetParticle(&origin, &still, &one, &colour, 5.0f, 1, 157, 1, -157, 100, textureIndex);
    UpdateParticle();
    GfxDevice* dev = gl.device();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 192, 192, 192), 1.0f, 0);
    dev->BeginScene();
    DrawParticle();
    dev->EndScene();
    return gl.PresentAndRead();
  }
};

TEST_F(ParticleImageTest, AdditiveBrightensSubtractiveDarkens) {
  // After one update the colour is 0.198 (50 of 255) and alpha 0.999 (255); untextured squares are white.
  struct Case {
    bool add, sub;
    int centre;
  };
  for (const Case& c : {Case{true, false, 192 + 50}, Case{false, true, 192 - 50}, Case{false, false, 50}}) {
    g_bAdd = c.add;
    g_bSub = c.sub;
    const auto img = DrawOne(D3DXCOLOR(0.2f, 0.2f, 0.2f, 1.0f), 999);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(testsupport::OffscreenGl::Px(img, 640, 360)[ch], c.centre, 1) << c.add << c.sub;
    EXPECT_EQ(testsupport::OffscreenGl::Px(img, 20, 20)[0], 192) << "away from the particle";
  }
  g_bAdd = true;
  g_bSub = false;
}

TEST_F(ParticleImageTest, TexturedSquareFacesTheCameraAndFadesToItsEdges) {
  g_bAdd = true;
  g_bSub = false;
  const auto img = DrawOne(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f), 0);  // the soft round glow
  const std::uint8_t* centre = testsupport::OffscreenGl::Px(img, 640, 360);
  EXPECT_EQ(centre[0], 255);
  // The square is about 120 px across at this distance; its corners add (almost) nothing.
  EXPECT_NEAR(testsupport::OffscreenGl::Px(img, 640 - 55, 360 - 55)[0], 192, 3);
  EXPECT_GT(testsupport::OffscreenGl::Px(img, 640 - 20, 360)[0], 200);
  EXPECT_NEAR(testsupport::OffscreenGl::Px(img, 640 + 20, 360)[0], testsupport::OffscreenGl::Px(img, 640 - 20, 360)[0], 3);
}

}  // namespace
