// Particles on the real OpenGL backend: what the blend modes do to the picture.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include "particle/effect_instance.h"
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
    return DrawnOverGrey();
  }
  // The particles drawn over grey 192, read back.
  std::vector<std::uint8_t> DrawnOverGrey() {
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

// Emitters with a blend of their own draw after the effect's pass, in slot
// order, each as its blend equation says: straight alpha over what is there,
// or added to it.
TEST_F(ParticleImageTest, OwnBlendEmittersOverEachOtherFollowTheirEquations) {
  glfx::Effect& effect = GetLiveEffect();
  const glfx::Effect saved = effect;
  const D3DXCOLOR alphaColour(0.2f, 0.4f, 0.6f, 0.5f), addColour(0.2f, 0.2f, 0.2f, 1.0f);
  struct Case {
    const char* what;
    glfx::EmitterBlend first, second;
  };
  const Case cases[] = {{"alpha, then additive", glfx::EmitterBlend::Alpha, glfx::EmitterBlend::Additive},
                        {"additive, then alpha", glfx::EmitterBlend::Additive, glfx::EmitterBlend::Alpha}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int s = 0; s < glfx::EMITTER_MAX; ++s) {
      effect.aEmitter[s].inUse = 0;
      effect.aExtras[s] = glfx::EmitterExtras{};
    }
    // One untextured particle each, at the origin, still: a burst of one and no rate.
    for (int s = 0; s < 2; ++s) {
      glfx::EmitterRecord& e = effect.aEmitter[s];
      e = glfx::DefaultEmitter();
      e.speed = D3DXVECTOR3(0, 0, 0);
      e.textureIndex = 999;
      const glfx::EmitterBlend blend = s == 0 ? c.first : c.second;
      e.color = blend == glfx::EmitterBlend::Alpha ? alphaColour : addColour;
      glfx::EmitterExtras& x = effect.aExtras[s];
      x.blend = blend;
      x.hasRate = true;
      x.burstCount = 1;
      x.bursts[0].count = 1;
    }
    InitParticle();
    EmitParticles();
    UpdateParticle();
    ASSERT_EQ(GetLiveParticleCount(), 2);
    const auto img = DrawnOverGrey();
    // After one update of a life of 100: colours at 0.99, alpha down a thousandth.
    const float a = alphaColour.a * (1.0f - 0.001f);
    for (int ch = 0; ch < 3; ++ch) {
      const float alphaSrc = (ch == 0 ? alphaColour.r : ch == 1 ? alphaColour.g : alphaColour.b) * 0.99f * 255.0f;
      const float addSrc = addColour.r * 0.99f * 255.0f * (1.0f - 0.001f);
      auto over = [&](float dst) { return alphaSrc * a + dst * (1.0f - a); };
      const float expected = c.first == glfx::EmitterBlend::Alpha ? over(192.0f) + addSrc : over(192.0f + addSrc);
      EXPECT_NEAR(testsupport::OffscreenGl::Px(img, 640, 360)[ch], expected, 2.0f) << "channel " << ch;
    }
  }
  effect = saved;
  InitParticle();
}

// A particle's look over its life, on the picture: one untextured or
// textured particle of emitter 0, still, life 100, straight alpha over grey.
class ParticleLookImageTest : public ParticleImageTest {
 protected:
  glfx::Effect saved;
  void SetUp() override {
    ParticleImageTest::SetUp();
    saved = GetLiveEffect();
    glfx::Effect& effect = GetLiveEffect();
    for (int s = 0; s < glfx::EMITTER_MAX; ++s) {
      effect.aEmitter[s].inUse = 0;
      effect.aExtras[s] = glfx::EmitterExtras{};
    }
    glfx::EmitterRecord& e = effect.aEmitter[0];
    e = glfx::DefaultEmitter();
    e.speed = D3DXVECTOR3(0, 0, 0);
    e.color = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    e.life = 100;
    glfx::EmitterExtras& x = effect.aExtras[0];
    x.blend = glfx::EmitterBlend::Alpha;
    x.hasRate = true;  // a burst of one, no rate
    x.burstCount = 1;
    x.bursts[0].count = 1;
  }
  void TearDown() override {
    GetLiveEffect() = saved;
    ParticleImageTest::TearDown();
  }
  // The picture after update `update` (counted from the first).
  std::vector<std::uint8_t> After(int update) {
    GetLiveInstance().Restart(1);  // the pool emptied, the texture table kept
    for (int k = 0; k < update; ++k) {
      EmitParticles();
      UpdateParticle();
    }
    EXPECT_EQ(GetLiveParticleCount(), 1);
    return DrawnOverGrey();
  }
};

TEST_F(ParticleLookImageTest, AWhiteToRedGradientTurnsTheParticleRedByItsEnd) {
  glfx::EmitterExtras& x = GetLiveEffect().aExtras[0];
  GetLiveEffect().aEmitter[0].textureIndex = 999;  // untextured: white
  x.colorKeyCount = 2;
  x.colorKeys[0] = {0.0f, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f)};
  x.colorKeys[1] = {1.0f, D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f)};
  const auto start = After(1);
  const std::uint8_t* c = testsupport::OffscreenGl::Px(start, 640, 360);
  EXPECT_GE(c[1], 250) << "white at first";
  const auto end = After(99);
  c = testsupport::OffscreenGl::Px(end, 640, 360);
  EXPECT_EQ(c[0], 255);
  EXPECT_LE(c[1], 4);
  EXPECT_LE(c[2], 4);
}

TEST_F(ParticleLookImageTest, AFlipbookOfFourColouredQuadrantsShowsEachInTurn) {
  // A 2 x 2 flipbook: red, green (top), blue, yellow (bottom).
  const std::string file =
      (std::filesystem::temp_directory_path() / ("glfx-quadrants-" + std::to_string(::getpid()) + ".png")).string();
  constexpr int N = 64;
  std::vector<std::uint8_t> rgb(N * N * 3);
  const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int y = 0; y < N; ++y)
    for (int xx = 0; xx < N; ++xx)
      for (int ch = 0; ch < 3; ++ch) rgb[(y * N + xx) * 3 + ch] = colours[(y >= N / 2) * 2 + (xx >= N / 2)][ch];
  ASSERT_TRUE(stbi_write_png(file.c_str(), N, N, 3, rgb.data(), N * 3));
  const int before = g_nTextureCount;
  AddParticleTexture(file.c_str());
  std::filesystem::remove(file);
  ASSERT_EQ(g_nTextureCount, before + 1);

  glfx::EmitterExtras& x = GetLiveEffect().aExtras[0];
  GetLiveEffect().aEmitter[0].textureIndex = before;
  x.hasFlipbook = true;
  x.flipbook.columns = 2;
  x.flipbook.rows = 2;
  // A constant white gradient keeps the colour from fading.
  x.colorKeyCount = 2;
  x.colorKeys[1].t = 1.0f;
  struct Case {
    int update;
    int frame;
  };
  for (const Case& c : {Case{1, 0}, Case{25, 1}, Case{50, 2}, Case{75, 3}, Case{99, 3}}) {
    const auto img = After(c.update);
    const std::uint8_t* px = testsupport::OffscreenGl::Px(img, 640, 360);
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(px[ch], colours[c.frame][ch], 2) << "after update " << c.update << ", channel " << ch;
  }
}

}  // namespace

