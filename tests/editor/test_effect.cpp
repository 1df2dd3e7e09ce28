// The effect the editor holds, through a file and back: captured, written,
// the editor changed, read and put back, every value the same; a file whose
// texture is gone changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "editor/effect.h"
#include "editor/emitter_clipboard.h"
#include "editor/undo_history.h"
#include "particle/effect_instance.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/os/language.h"
#include "platform/os/os.h"
#include "platform/platform.h"
#include "frame/panel_refresh.h"
#include "frame/renderer.h"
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

// Steps are made as a person groups edits: while a key is held or one field
// is being edited the change grows; it becomes a step when the gesture ends
// or the edits move to another field; a change undone within the gesture
// makes no step.
TEST_F(EffectTest, EditsAreGroupedIntoStepsAsAPersonMakesThem) {
  InitUndoHistory(CaptureEffect(""));
  // Two fields of one panel copy (the history only compares them).
  const plat::HWND panel = reinterpret_cast<plat::HWND>(&dir);
  const plat::ActiveField a{panel, 1014}, b{panel, 1020};
  EMITTER& e = GetEmitter()[0];
  auto frame = [](EDIT_GESTURE g) { RecordEffectStep(CaptureEffect(""), g); };

  e.radius = 6.0f;  // typed into field a, over three frames
  frame({false, a});
  e.radius = 6.5f;
  frame({false, a});
  EXPECT_EQ(UndoSteps(), 0u);
  frame({false, b});  // the keyboard moves to field b: field a's edits are one step
  EXPECT_EQ(UndoSteps(), 1u);
  e.life = 50;
  frame({false, b});
  EXPECT_EQ(UndoSteps(), 1u);
  frame({false, {}});  // field b left
  EXPECT_EQ(UndoSteps(), 2u);

  e.color.g = 1.0f;  // a key held over frames, then released
  frame({true, {}});
  e.color.g = 2.0f;
  frame({true, {}});
  EXPECT_EQ(UndoSteps(), 2u);
  frame({false, {}});
  EXPECT_EQ(UndoSteps(), 3u);

  e.center.x = 4.0f;  // a drag that ends where it began: no step
  frame({true, {}});
  e.center.x = 0.0f;
  frame({true, {}});
  frame({false, {}});
  EXPECT_EQ(UndoSteps(), 3u);

  ASSERT_TRUE(UndoEffect());
  EXPECT_EQ(GetEmitter()[0].color.g, 0.2f);
  ASSERT_TRUE(UndoEffect());
  EXPECT_EQ(GetEmitter()[0].life, 100);
  EXPECT_EQ(GetEmitter()[0].radius, 6.5f);
  ASSERT_TRUE(UndoEffect());
  EXPECT_EQ(GetEmitter()[0].radius, 5.0f);
  EXPECT_FALSE(UndoEffect());
  EXPECT_EQ(RedoSteps(), 3u);
  ASSERT_TRUE(RedoEffect());
  EXPECT_EQ(GetEmitter()[0].radius, 6.5f);
}

// An undone drop takes its texture out of the table again; redone, it is back.
TEST_F(EffectTest, AnUndoneDropLeavesTheTextureTable) {
  InitUndoHistory(CaptureEffect(""));
  const int before = g_nTextureCount;
  AddParticleTexture((dir + "/fx/spark.png").c_str());
  RecordEffectStep(CaptureEffect(""), {});
  ASSERT_EQ(g_nTextureCount, before + 1);
  ASSERT_TRUE(UndoEffect());
  EXPECT_EQ(g_nTextureCount, before);
  ASSERT_TRUE(RedoEffect());
  EXPECT_EQ(g_nTextureCount, before + 1);
  EXPECT_EQ(fs::path(GetParticleTextureSource(before)).filename(), "spark.png");
}

// When an undo, a redo or a paste cannot be done, its box says which of them
// failed, in the interface's language: a step whose texture file is gone
// cannot be restored either way, and text that is no emitter is not pasted.
TEST_F(EffectTest, FailedUndoRedoAndPasteSayWhichInEitherLanguage) {
  InitUndoHistory(CaptureEffect(""));
  AddParticleTexture((dir + "/fx/spark.png").c_str());
  GetEmitter()[0].textureIndex = g_nTextureCount - 1;
  RecordEffectStep(CaptureEffect(""), {});  // the step that needs spark.png
  AddEmitter();
  RecordEffectStep(CaptureEffect(""), {});
  ASSERT_TRUE(UndoEffect());
  ASSERT_TRUE(UndoEffect());  // back to the start, without the texture
  fs::remove(dir + "/fx/spark.png");
  struct Case {
    plat::Language language;
    bool (*act)();
    const char* first;  // the box's first line
  };
  const Case cases[] = {
      {plat::Language::Japanese, RedoEffect, "やり直せませんでした"},
      {plat::Language::English, RedoEffect, "Could not redo"},
      {plat::Language::Japanese, PasteEmitter, "貼り付けできません"},
      {plat::Language::English, PasteEmitter, "Cannot paste"},
  };
  plat::SetClipboardText("garbage");
  for (const Case& c : cases) {
    plat::SetLanguage(c.language);
    const std::size_t boxes = plat::ShownMessages().size();
    EXPECT_FALSE(c.act()) << c.first;
    ASSERT_EQ(plat::ShownMessages().size(), boxes + 1) << c.first;
    const std::string text = plat::ShownMessages().back().text;
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first);
    EXPECT_NE(text.find("\n("), std::string::npos) << text;  // and why, after it
  }
  // An undo back to a step whose texture file is gone.
  plat::SetLanguage(plat::Language::English);
  fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png", dir + "/fx/spark.png");
  ASSERT_TRUE(RedoEffect());
  ASSERT_TRUE(RedoEffect());
  fs::remove(dir + "/fx/spark.png");
  const std::size_t boxes = plat::ShownMessages().size();
  EXPECT_FALSE(UndoEffect());
  ASSERT_EQ(plat::ShownMessages().size(), boxes + 1);
  EXPECT_EQ(plat::ShownMessages().back().text.rfind("Could not undo\n(", 0), 0u) << plat::ShownMessages().back().text;
  plat::SetLanguage(plat::Language::Japanese);
}

// Copy and paste carry every byte of an emitter, its texture found by its
// file; text that is no emitter, or names a texture this editor lacks,
// changes nothing and says why.
TEST_F(EffectTest, EmittersGoThroughTheClipboardIntactAndGarbageChangesNothing) {
  MakeEffect();
  SetEditEmitterIndex(2);  // the one with the dropped texture and a reserved byte
  const EMITTER copied = GetEmitter()[2];
  CopyEmitter();
  SetEditEmitterIndex(5);
  ASSERT_TRUE(PasteEmitter());
  EXPECT_EQ(std::memcmp(&GetEmitter()[5], &copied, sizeof copied), 0);

  const std::size_t boxes = plat::ShownMessages().size();
  const EFFECT before = CaptureEffect("");
  const char* bad[] = {
      "garbage",
      "[1, 2, 3]",
      "{\"format\": \"glimmerloom-effect\"}",
      "{\"inUse\": 1}",
  };
  for (const char* text : bad) {
    plat::SetClipboardText(text);
    EXPECT_FALSE(PasteEmitter()) << text;
  }
  std::string foreign = EncodeEmitterText(copied, {"/nowhere/else.png", "else.png"});
  plat::SetClipboardText(foreign);
  EXPECT_FALSE(PasteEmitter());
  EXPECT_TRUE(SameEffect(CaptureEffect(""), before));
  ASSERT_EQ(plat::ShownMessages().size(), boxes + 5);
  EXPECT_NE(plat::ShownMessages()[boxes + 3].text.find("center is missing"), std::string::npos)
      << plat::ShownMessages()[boxes + 3].text;  // the first field it lacks after inUse is named
  EXPECT_NE(plat::ShownMessages().back().text.find("else.png"), std::string::npos);

  CutEmitter();
  EXPECT_EQ(GetEmitter()[5].inUse, 0);
  SetEditEmitterIndex(6);
  ASSERT_TRUE(PasteEmitter());
  EXPECT_EQ(std::memcmp(&GetEmitter()[6], &copied, sizeof copied), 0);
}

// Copy and paste carry an emitter's extras into the slot pasted on, as one
// undo step with the record; an emitter without extras leaves the slot
// without any; Cut takes the extras away with the emitter.
TEST_F(EffectTest, ExtrasGoThroughTheClipboardWithTheirEmitter) {
  MakeEffect();
  glfx::EmitterExtras extras;
  extras.blend = glfx::EmitterBlend::Alpha;
  extras.hasRate = true;
  extras.rate = 240.0;
  extras.shape.kind = glfx::ShapeKind::Circle;
  extras.shape.radius = 4.0f;
  glfx::Effect& live = GetLiveEffect();
  live.aExtras[2] = extras;
  live.aExtras[5].drag = 0.5f;  // what the slot pasted on held
  InitUndoHistory(CaptureEffect(""));

  SetEditEmitterIndex(2);
  CopyEmitter();
  SetEditEmitterIndex(5);
  ASSERT_TRUE(PasteEmitter());
  RecordEffectStep(CaptureEffect(""), {});
  EXPECT_TRUE(live.aExtras[5] == extras);
  EXPECT_EQ(UndoSteps(), 1u);
  ASSERT_TRUE(UndoEffect());
  EXPECT_EQ(live.aExtras[5].drag, 0.5f) << "record and extras come back in one step";
  EXPECT_EQ(GetEmitter()[5].inUse, 0);
  ASSERT_TRUE(RedoEffect());
  EXPECT_TRUE(live.aExtras[5] == extras);

  SetEditEmitterIndex(0);
  CopyEmitter();
  EXPECT_EQ(plat::GetClipboardText().find("extras"), std::string::npos);
  SetEditEmitterIndex(5);
  ASSERT_TRUE(PasteEmitter());
  EXPECT_TRUE(live.aExtras[5] == glfx::EmitterExtras{});

  SetEditEmitterIndex(2);
  CutEmitter();
  EXPECT_TRUE(live.aExtras[2] == glfx::EmitterExtras{});
  SetEditEmitterIndex(7);
  ASSERT_TRUE(PasteEmitter());
  EXPECT_TRUE(live.aExtras[7] == extras);
}
