// What DrawParticle leaves on the device and records, and the texture table.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "particle/effect_instance.h"
#include "tests/particle/particle_fixture.h"

namespace {

// Reads a render state back from the device; v starts at 0, so a failed read returns 0.
DWORD State(GfxDevice* dev, D3DRENDERSTATETYPE s) {
  DWORD v = 0;
  dev->GetRenderState(s, &v);
  return v;
}

// Draws one frame's particles into the recording device.
void RecordParticles(GfxDevice* dev) {
  // Scene brackets make the device record DrawParticle's draws as one frame, read through
  // Recorded().
  dev->BeginScene();
  DrawParticle();
  dev->EndScene();
}

}  // namespace

// For each flag combination, the state of the last recorded batch shows the blend used while
// drawing. Additive uses ADD/ONE; subtractive uses REVSUBTRACT/ONE and takes precedence when both
// are set; neither gives ordinary alpha. Source blend is always SRCALPHA, depth writes are off,
// and lighting follows g_bLighting.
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
    // The device starts each case in ordinary states, so the checks after the draw show
    // DrawParticle restores them. Even with lighting off for the draw, LIGHTING must be TRUE
    // again.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    Step();
    RecordParticles(device);
    const GfxFrame& f = device->Recorded();
    ASSERT_FALSE(f.commands.empty());
    // The batch's state is looked up through its index into the frame's state list.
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
    // Present between cases, so each case reads only its own recorded frame.
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

TEST_F(ParticleCoreTest, OneTextureDrawsInOneBatchInSlotOrder) {
  for (int frame = 0; frame < 120; ++frame) Step();
  RecordParticles(device);
  // 99 draw calls but one recorded command: draws with the same state are merged into one batch.
  EXPECT_EQ(device->Recorded().drawCalls, 99u);
  EXPECT_EQ(device->Recorded().commands.size(), 1u);
  const GfxDrawState& s = device->Recorded().states[device->Recorded().commands[0].state];
  ASSERT_GT(g_nTextureCount, 0);
  // The batch's texture is table entry 0, the emitter's default index.
  EXPECT_EQ(s.texture, g_apTexture[0]);
  // Slot 0 first: its square is the first one in the batch, turned to face the camera.
  const GfxVertex& v = device->Recorded().vertices[0];
  const PARTICLE& p = Particle(0);
  // The first corner lies 5 units from the particle's centre against the camera's right vector,
  // which is +x for the starting camera.
  EXPECT_NEAR(v.x, p.pos.x - 5.0f, 1e-3);  // camera at the start: its right is +x
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ParticleCoreTest, TextureIndexOutsideTheTableDrawsWithoutTexture) {
  // One emitter, with an index past the end and then a negative one; each Step adds one particle,
  // giving two draws, and neither draw gets a texture.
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
  // The built-in files load relative to the working directory, hence the message.
  ASSERT_EQ(g_nTextureCount, 14) << "run from the repository root, where data/ lives";
  EXPECT_STREQ(GetParticleTextureName()[0], "data\\TEXTURE\\shadow000.png");
  EXPECT_STREQ(GetParticleTextureName()[13], "data\\TEXTURE\\shine000.jpg");
  // The name table ends with a null entry after the last texture.
  EXPECT_EQ(GetParticleTextureName()[14], nullptr);
}

TEST_F(ParticleCoreTest, AddedTexturesAreNamedByTheirFileNames) {
  // The process id keeps parallel runs from sharing the directory.
  const std::string dir = std::filesystem::temp_directory_path() / ("glimmerloom-tex-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file("data/TEXTURE/effect001.jpg", dir + "/spark.jpg",
                             std::filesystem::copy_options::overwrite_existing);
  // The PNG signature followed by junk makes this a file that exists but fails to load.
  std::ofstream(dir + "/broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";

  // Messages are counted from here, so only this test's messages are checked.
  const std::size_t messages = plat::ShownMessages().size();
  AddParticleTexture((dir + "/spark.jpg").c_str());
  ASSERT_EQ(g_nTextureCount, 15);
  // An added texture is named by its file name alone, without the directory.
  EXPECT_STREQ(GetParticleTextureName()[14], "spark.jpg");
  // Only a leading drive is cut at a colon: a colon inside a local name stays.
  std::filesystem::copy_file(dir + "/spark.jpg", dir + "/a:b.jpg", std::filesystem::copy_options::overwrite_existing);
  AddParticleTexture((dir + "/a:b.jpg").c_str());
  ASSERT_EQ(g_nTextureCount, 16);
  EXPECT_STREQ(GetParticleTextureName()[15], "a:b.jpg");
  // Both the broken file and the missing file are refused: no entry is added and one message is
  // shown per failure.
  AddParticleTexture((dir + "/broken.png").c_str());
  AddParticleTexture((dir + "/missing.png").c_str());
  EXPECT_EQ(g_nTextureCount, 16);
  ASSERT_EQ(plat::ShownMessages().size(), messages + 2);
  EXPECT_EQ(plat::ShownMessages().back().text, "テクスチャファイルの読み込みに失敗しました!");
  EXPECT_EQ(plat::ShownMessages().back().caption, "TEXTURE LOAD ERROR!!");

  // The table holds 256; the next one is refused with a message and changes nothing.
  while (g_nTextureCount < TEXTURE_MAX) AddParticleTexture((dir + "/spark.jpg").c_str());
  // Kept to show that the refused add does not overwrite the last slot.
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
  // A copy of the data tree without one file, so InitParticle run there finds 13 of the 14.
  std::filesystem::copy("data/TEXTURE", dir + "/data/TEXTURE", std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir + "/data/TEXTURE/effect003.jpg");
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // Uninit first, so the Init below reloads the table from the changed directory.
  UninitParticle();
  const std::size_t messages = plat::ShownMessages().size();
  InitParticle();
  // The working directory is restored right after the load, so later tests read the real data
  // again.
  std::filesystem::current_path(home);
  EXPECT_EQ(g_nTextureCount, 13);
  // effect002 keeps index 2 and effect004 drops into index 3, leaving no gap for the missing file.
  // The load shows one message.
  EXPECT_STREQ(GetParticleTextureName()[2], "data\\TEXTURE\\effect002.jpg");
  EXPECT_STREQ(GetParticleTextureName()[3], "data\\TEXTURE\\effect004.jpg");
  EXPECT_EQ(plat::ShownMessages().size(), messages + 1);
  std::filesystem::remove_all(dir);
}

namespace {

// One frame of DrawParticle recorded, kept past its Present.
GfxFrame RecordedParticles(GfxDevice* dev, bool runs, const bool (&shown)[glfx::EMITTER_MAX]) {
  // false draws one call per particle, true draws in runs; the setting is put back to true
  // afterwards, so later draws use runs.
  SetParticleDrawRuns(runs);
  dev->BeginScene();
  DrawParticlesOf(GetLiveInstance(), GetParticleVertexBuffer(), GetInverseViewMatrix(), shown);
  dev->EndScene();
  // Copied before Present, so the frame outlives the next recording.
  GfxFrame f = dev->Recorded();
  dev->Present(nullptr, nullptr, nullptr, nullptr);
  SetParticleDrawRuns(true);
  return f;
}

}  // namespace

// Particles of emitters with extras are drawn a run of one texture and one
// blend at a time, the record's own a draw each between the runs. The frame
// holds the very corners, colours, texture coordinates, normals, triangles,
// states and batches that a draw per particle gives, so the pictures are the
// same; only the count of draws falls.
TEST_F(ParticleCoreTest, ExtrasParticlesDrawnInRunsRecordWhatADrawEachRecords) {
  // The live effect is edited in place and restored from this copy at the end.
  glfx::Effect& effect = GetLiveEffect();
  const glfx::Effect saved = effect;
  auto burst = [](glfx::EmitterExtras& x, int count) {
    x.hasRate = true;  // no rate: the burst alone
    x.burstCount = 1;
    x.bursts[0].count = count;
  };
  auto gradient = [](glfx::EmitterExtras& x) {
    // A two-key colour gradient, used here as a look that counts as extras.
    x.colorKeyCount = 2;
    x.colorKeys[0] = {0.0f, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f)};
    x.colorKeys[1] = {1.0f, D3DXCOLOR(1.0f, 0.2f, 0.0f, 0.3f)};
  };
  struct Case {
    const char* what;
    int emitters;
    std::function<void(glfx::Effect&)> set;
    bool lit, autoRotation;
    int hidden;         // an emitter left out (-1: none)
    std::uint32_t draws;  // with runs (0: fewer than a draw each, however many)
  };
  const Case cases[] = {
      {"one additive emitter with a gradient", 1,
       [&](glfx::Effect& fx) {
         // 3000 additive particles of one texture are expected to draw in one run.
         fx.aExtras[0].blend = glfx::EmitterBlend::Additive;
         burst(fx.aExtras[0], 3000);
         gradient(fx.aExtras[0]);
       },
       false, false, -1, 1},
      {"alpha sorted back to front, two textures, spin, flipbook and size curve, lit and turning", 2,
       [&](glfx::Effect& fx) {
         // Two alpha-blended, back-to-front emitters with textures 1 and 2, expected to draw in
         // two runs.
         for (int s = 0; s < 2; ++s) {
           glfx::EmitterExtras& x = fx.aExtras[s];
           x.blend = glfx::EmitterBlend::Alpha;
           x.sort = glfx::EmitterSort::BackToFront;
           burst(x, 400);
           x.hasRotation = true;
           x.rotation.start[1] = 360.0;
           x.rotation.spin[0] = -90.0;
           x.rotation.spin[1] = 180.0;
           x.hasFlipbook = true;
           x.flipbook.columns = 4;
           x.flipbook.rows = 2;
           x.sizeKeyCount = 2;
           x.sizeKeys[1] = {1.0f, 0.25f};
           fx.aEmitter[s].textureIndex = 1 + s;
         }
       },
       true, true, -1, 2},
      {"the record's particles between runs, runs of two textures, one emitter hidden, two own blends", 6,
       [&](glfx::Effect& fx) {
         // Six emitters mix slots without extras, a hidden slot, an out-of-table texture and
         // different blends. No exact count is given, only that runs beat a draw each.
         fx.aEmitter[0].textureIndex = 0;  // no extras: a draw each
         gradient(fx.aExtras[1]);         // the effect's blend, a look
         fx.aEmitter[1].textureIndex = 2;
         fx.aExtras[2].hasRate = true;    // extras without a look, left out
         fx.aExtras[2].rate = 125.0;
         fx.aEmitter[2].textureIndex = 999;  // outside the table: no texture
         fx.aExtras[4].hasRate = true;       // next to slot 1's in the effect's pass
         fx.aExtras[4].rate = 62.5;
         fx.aEmitter[4].textureIndex = 3;
         fx.aExtras[3].blend = glfx::EmitterBlend::Subtractive;  // the same texture, another blend
         gradient(fx.aExtras[3]);
         fx.aExtras[5].blend = glfx::EmitterBlend::Additive;
       },
       false, false, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every slot is cleared first, so no emitter or extras from the previous case remain.
    for (int s = 0; s < glfx::EMITTER_MAX; ++s) {
      effect.aEmitter[s].inUse = 0;
      effect.aExtras[s] = glfx::EmitterExtras{};
    }
    for (int s = 0; s < c.emitters; ++s) {
      effect.aEmitter[s] = glfx::DefaultEmitter();
      // The centres differ per slot, so the emitters' particles differ in position and depth.
      effect.aEmitter[s].center = D3DXVECTOR3(-20.0f + 12.0f * s, 5.0f * s, 3.0f * s);
      effect.aEmitter[s].speed = D3DXVECTOR3(0.8f, 1.1f, 0.6f);
    }
    c.set(effect);
    g_bLighting = c.lit;
    g_bAutoRotation = c.autoRotation;
    g_vecRotation = c.autoRotation ? D3DXVECTOR3(0.03f, -0.05f, 0.02f) : D3DXVECTOR3(0, 0, 0);
    // Restarts the pool with the case's effect and flags.
    InitParticle();
    // An oblique camera, so the billboarding is not axis-aligned.
    PlaceCamera(D3DXVECTOR3(-120.0f, 90.0f, -160.0f), D3DXVECTOR3(5.0f, 10.0f, 0.0f), 45.0f);
    for (int k = 0; k < 40; ++k) Step();
    bool shown[glfx::EMITTER_MAX];
    for (int s = 0; s < glfx::EMITTER_MAX; ++s) shown[s] = s != c.hidden;

    // Both modes record the same pool, since no Step runs between them.
    const GfxFrame each = RecordedParticles(device, false, shown);
    const GfxFrame runs = RecordedParticles(device, true, shown);
    // More than 100 quads, so the comparison covers many particles.
    ASSERT_GT(each.vertices.size(), 400u);
    ASSERT_EQ(runs.vertices.size(), each.vertices.size());
    for (std::size_t i = 0; i < each.vertices.size(); ++i) {
      const GfxVertex &a = each.vertices[i], &b = runs.vertices[i];
      // Exact float equality: runs must give the same bits as a draw each.
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "corner " << i;
      ASSERT_TRUE(a.nx == b.nx && a.ny == b.ny && a.nz == b.nz) << "normal " << i;
      ASSERT_TRUE(a.color == b.color && a.u == b.u && a.v == b.v) << "corner " << i;
    }
    EXPECT_EQ(runs.indices, each.indices);
    ASSERT_EQ(runs.states.size(), each.states.size());
    for (std::size_t i = 0; i < each.states.size(); ++i)
      EXPECT_EQ(std::memcmp(&runs.states[i], &each.states[i], sizeof(GfxDrawState)), 0) << "state " << i;
    ASSERT_EQ(runs.commands.size(), each.commands.size());
    for (std::size_t i = 0; i < each.commands.size(); ++i) {
      EXPECT_EQ(runs.commands[i].state, each.commands[i].state) << "batch " << i;
      EXPECT_EQ(runs.commands[i].firstIndex, each.commands[i].firstIndex) << "batch " << i;
      EXPECT_EQ(runs.commands[i].indexCount, each.commands[i].indexCount) << "batch " << i;
    }
    // Without runs, each quad of four vertices is one draw call.
    EXPECT_EQ(each.drawCalls, each.vertices.size() / 4);
    if (c.draws > 0) EXPECT_EQ(runs.drawCalls, c.draws);
    EXPECT_LT(runs.drawCalls, each.drawCalls);
  }
  // The effect and flags are restored, then the pool is rebuilt, before teardown.
  effect = saved;
  g_bLighting = g_bAutoRotation = false;
  InitParticle();
}
