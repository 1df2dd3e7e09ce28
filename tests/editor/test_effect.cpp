// The effect the editor holds, through a file and back: captured, written,
// the editor changed, read and put back, every value the same; a file whose
// texture is gone changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "editor/effect.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/platform.h"
#include "runtime/panel_refresh.h"
#include "runtime/renderer.h"
#include "scene/mesh_field.h"
#include "scene/mesh_wall.h"
#include "scene/sky_dome.h"
#include "shell/modules.h"
#include "tests/support/headless_input.h"

namespace {

namespace fs = std::filesystem;

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Options options;
    options.headless = true;
    options.hasSeed = true;
    options.answer = plat::Answer::Ok;
    ASSERT_TRUE(plat::Startup(options));
    dev = new GfxDevice();
    SetDeviceForTesting(dev);
    SetDefaultRenderStates(dev);
    InitModules(testsupport::StandInWindow());
    dir = (fs::temp_directory_path() / ("glimmerloom-effect-state-" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir + "/fx");
    fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png", dir + "/fx/spark.png");
  }
  void TearDown() override {
    UninitModules();
    SetDeviceForTesting(nullptr);
    dev->Release();
    plat::Shutdown();
    fs::remove_all(dir);
  }

  // An effect unlike the start: three emitters, a dropped texture in use,
  // vectors, switches, dome, field, wall and clear colour.
  void MakeEffect() {
    AddEmitter();
    AddEmitter();
    AddParticleTexture((dir + "/fx/spark.png").c_str());
    EMITTER* e = GetEmitter();
    e[1].life = 33;
    e[1].color.r = 9.5f;
    e[2].textureIndex = g_nTextureCount - 1;
    e[2].reserved[1] = 0x77;
    SetEditEmitterIndex(2);
    g_vecGravity = D3DXVECTOR3(0.0f, -0.02f, 0.0f);
    SetParticleSub(true);
    SetParticleAdd(false);
    SetParticleLighting(true);
    RebuildSkyDome(0.0f, 5.0f, 0.0f, 320.0f, 14);
    RebuildMeshFieldGrid(D3DXVECTOR3(-100.0f, 0.0f, 100.0f), 20, 30, 8.0f);
    RebuildMeshWallGrid(D3DXVECTOR3(-50.0f, 0.0f, 60.0f), 5, 6, 12.0f);
    SetClearColor(D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.0f));
  }

  GfxDevice* dev = nullptr;
  std::string dir;
};

std::string Text(const EFFECT& e) {
  std::string text, error;
  EXPECT_TRUE(EncodeEffect(e, text, error)) << error;
  return text;
}

}  // namespace

TEST_F(EffectTest, AnEffectSavedAndOpenedAgainIsTheSame) {
  MakeEffect();
  const std::string path = dir + "/fx/three.glfx";
  const EFFECT saved = CaptureEffect(path);
  EXPECT_EQ(saved.textures.back().file, "spark.png") << "relative to the effect file";
  std::string error;
  ASSERT_TRUE(WriteEffectFile(path, saved, error)) << error;

  // The editor back at its start (the texture table keeps what it has).
  InitEmitter();
  g_vecGravity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  SetParticleSub(false);
  RebuildSkyDome(0.0f, 0.0f, 0.0f, 200.0f, 10);
  SetClearColor(D3DXCOLOR(0.5f, 0.5f, 0.5f, 0.0f));

  EFFECT read;
  ASSERT_TRUE(ReadEffectFile(path, read, error)) << error;
  ASSERT_TRUE(ApplyEffect(read, path, error)) << error;
  EXPECT_EQ(Text(CaptureEffect(path)), Text(saved));
  EXPECT_EQ(GetEmitter()[2].reserved[1], 0x77);
  EXPECT_TRUE(IsEmitterPanelRefreshPending());
}

TEST_F(EffectTest, AMissingTextureChangesNothing) {
  MakeEffect();
  const std::string path = dir + "/fx/gone.glfx";
  EFFECT saved = CaptureEffect(path);
  saved.textures.back() = {"nowhere/else.png", "else.png"};
  const int textures = g_nTextureCount;
  InitEmitter();
  const std::string before = Text(CaptureEffect(path));
  std::string error;
  EXPECT_FALSE(ApplyEffect(saved, path, error));
  EXPECT_NE(error.find("textures[" + std::to_string(saved.textures.size() - 1) + "]"), std::string::npos) << error;
  EXPECT_EQ(Text(CaptureEffect(path)), before);
  EXPECT_EQ(g_nTextureCount, textures);
}
