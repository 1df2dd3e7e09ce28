// What DrawParticle leaves on the device and records, and the texture table.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/particle/particle_fixture.h"

namespace {

DWORD State(GfxDevice* dev, D3DRENDERSTATETYPE s) {
  DWORD v = 0;
  dev->GetRenderState(s, &v);
  return v;
}

// Draws one frame's particles into the recording device.
void RecordParticles(GfxDevice* dev) {
  dev->BeginScene();
  DrawParticle();
  dev->EndScene();
}

}  // namespace

TEST_F(ParticleCoreTest, BlendModesWhileDrawingAndStatesAfterwards) {
  struct Case {
    bool add, sub, lighting;
    DWORD op, dest;
  };
  for (const Case& c : {Case{true, false, false, D3DBLENDOP_ADD, D3DBLEND_ONE},
                        Case{false, true, false, D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE},
                        Case{true, true, true, D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE},  // subtractive wins
                        Case{false, false, true, D3DBLENDOP_ADD, D3DBLEND_INVSRCALPHA}}) {
    g_bAdd = c.add;
    g_bSub = c.sub;
    g_bLighting = c.lighting;
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    Step();
    RecordParticles(device);
    const GfxFrame& f = device->Recorded();
    ASSERT_FALSE(f.commands.empty());
    const GfxDrawState& s = f.states[f.commands.back().state];
    EXPECT_EQ(s.blendOp, c.op);
    EXPECT_EQ(s.destBlend, c.dest);
    EXPECT_EQ(s.srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(s.zWrite, 0u);
    EXPECT_EQ(s.lighting, c.lighting ? 1u : 0u);
    // Afterwards: ordinary transparency, depth writes and lighting on.
    EXPECT_EQ(State(device, D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    EXPECT_EQ(State(device, D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(State(device, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(State(device, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(State(device, D3DRS_BLENDOP), static_cast<DWORD>(D3DBLENDOP_ADD));
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

TEST_F(ParticleCoreTest, OneTextureDrawsInOneBatchInSlotOrder) {
  for (int frame = 0; frame < 120; ++frame) Step();
  RecordParticles(device);
  EXPECT_EQ(device->Recorded().drawCalls, 99u);
  EXPECT_EQ(device->Recorded().commands.size(), 1u);
  const GfxDrawState& s = device->Recorded().states[device->Recorded().commands[0].state];
  ASSERT_GT(g_nTextureCount, 0);
  EXPECT_EQ(s.texture, g_apTexture[0]);
  // Slot 0 first: its square is the first one in the batch, turned to face the camera.
  const GfxVertex& v = device->Recorded().vertices[0];
  const PARTICLE& p = Particle(0);
  EXPECT_NEAR(v.x, p.pos.x - 5.0f, 1e-3);  // camera at the start: its right is +x
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ParticleCoreTest, TextureIndexOutsideTheTableDrawsWithoutTexture) {
  OnlyEmitter0([](EMITTER& e) { e.textureIndex = 100000; });
  Step();
  Emitter(0).textureIndex = -3;
  Step();
  RecordParticles(device);
  const GfxFrame& f = device->Recorded();
  ASSERT_EQ(f.drawCalls, 2u);
  for (const GfxCommand& c : f.commands) EXPECT_EQ(f.states[c.state].texture, nullptr);
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ParticleCoreTest, BuiltInTexturesAreNamedByTheirPaths) {
  ASSERT_EQ(g_nTextureCount, 14) << "run from the repository root, where data/ lives";
  EXPECT_STREQ(GetParticleTextureName()[0], "data\\TEXTURE\\shadow000.png");
  EXPECT_STREQ(GetParticleTextureName()[13], "data\\TEXTURE\\shine000.jpg");
  EXPECT_EQ(GetParticleTextureName()[14], nullptr);
}

TEST_F(ParticleCoreTest, AddedTexturesAreNamedByTheirFileNames) {
  const std::string dir = std::filesystem::temp_directory_path() / ("glimmerloom-tex-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file("data/TEXTURE/effect001.jpg", dir + "/spark.jpg",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir + "/broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";

  const std::size_t messages = plat::ShownMessages().size();
  AddParticleTexture((dir + "/spark.jpg").c_str());
  ASSERT_EQ(g_nTextureCount, 15);
  EXPECT_STREQ(GetParticleTextureName()[14], "spark.jpg");
  // Only a leading drive is cut at a colon: a colon inside a local name stays.
  std::filesystem::copy_file(dir + "/spark.jpg", dir + "/a:b.jpg", std::filesystem::copy_options::overwrite_existing);
  AddParticleTexture((dir + "/a:b.jpg").c_str());
  ASSERT_EQ(g_nTextureCount, 16);
  EXPECT_STREQ(GetParticleTextureName()[15], "a:b.jpg");
  AddParticleTexture((dir + "/broken.png").c_str());
  AddParticleTexture((dir + "/missing.png").c_str());
  EXPECT_EQ(g_nTextureCount, 16);
  ASSERT_EQ(plat::ShownMessages().size(), messages + 2);
  EXPECT_EQ(plat::ShownMessages().back().text, "テクスチャファイルの読み込みに失敗しました!");
  EXPECT_EQ(plat::ShownMessages().back().caption, "TEXTURE LOAD ERROR!!");

  // The table holds 256; the next one is refused with a message and changes nothing.
  while (g_nTextureCount < TEXTURE_MAX) AddParticleTexture((dir + "/spark.jpg").c_str());
  LPDIRECT3DTEXTURE9 last = g_apTexture[TEXTURE_MAX - 1];
  AddParticleTexture((dir + "/spark.jpg").c_str());
  EXPECT_EQ(g_nTextureCount, TEXTURE_MAX);
  EXPECT_EQ(g_apTexture[TEXTURE_MAX - 1], last);
  EXPECT_NE(plat::ShownMessages().back().text.find("256"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(ParticleCoreTest, MissingBuiltInFileShiftsTheLaterIndicesDown) {
  const std::string dir = std::filesystem::temp_directory_path() / ("glimmerloom-data-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir + "/data");
  std::filesystem::copy("data/TEXTURE", dir + "/data/TEXTURE", std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir + "/data/TEXTURE/effect003.jpg");
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  UninitParticle();
  const std::size_t messages = plat::ShownMessages().size();
  InitParticle();
  std::filesystem::current_path(home);
  EXPECT_EQ(g_nTextureCount, 13);
  EXPECT_STREQ(GetParticleTextureName()[2], "data\\TEXTURE\\effect002.jpg");
  EXPECT_STREQ(GetParticleTextureName()[3], "data\\TEXTURE\\effect004.jpg");
  EXPECT_EQ(plat::ShownMessages().size(), messages + 1);
  std::filesystem::remove_all(dir);
}
