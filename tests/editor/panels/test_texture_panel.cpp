// The texture panel and its menu item on the dialog host, without a window:
// the table as thumbnails, a choice that gives the edited emitter its
// texture in one undo step, the edit index and the table followed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/effect.h"
#include "editor/menu.h"
#include "editor/panels/emitter_panel.h"
#include "editor/panels/texture_panel.h"
#include "editor/undo_history.h"
#include "platform/os/language.h"
#include "platform/ui/dialog.h"
#include "resources/resources.h"
#include "scene/sky_dome.h"
#include "tests/particle/particle_fixture.h"
#include "tests/support/menu_items.h"

namespace {

constexpr int GRID = 1001;

class TexturePanelTest : public ParticleCoreTest {
 protected:
  int tableAtStart = 0;
  void SetUp() override {
    ParticleCoreTest::SetUp();
    plat::DestroyAllDialogs();
    InitSkyDome();
    tableAtStart = g_nTextureCount;
    // At least three textures to choose from, whatever the built-in ones are.
    while (g_nTextureCount < 3) AddParticleTexture(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png");
  }
  void TearDown() override {
    TruncateParticleTextures(tableAtStart);
    UninitSkyDome();
    plat::DestroyAllDialogs();
    ParticleCoreTest::TearDown();
  }
  static plat::HWND Open() {
    OnMenuCommand(nullptr, 40101);
    return plat::ListDialogs().back().hwnd;
  }
  static void Select(plat::HWND dlg, int id, int row) {
    std::string error;
    ASSERT_TRUE(plat::SelectControlItem(dlg, id, row, error)) << error;
  }
  static std::string Text(plat::HWND dlg, int id) {
    char text[256];
    plat::GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
  }
  static int Selection(plat::HWND dlg) {
    return static_cast<int>(plat::SendMessageA(plat::GetDlgItem(dlg, GRID), plat::LB_GETCURSEL, 0, 0));
  }
  static std::vector<std::string> Rows(plat::HWND dlg) {
    for (const plat::DialogSnapshot& d : plat::ListDialogs())
      if (d.hwnd == dlg)
        for (const auto& [id, rows] : d.items)
          if (id == GRID) return rows;
    return {};
  }
};

// Every texture of the table is a thumbnail captioned with its index and
// file name; the edited emitter's texture is the one selected.
TEST_F(TexturePanelTest, ShowsTheTableAndTheEditedEmittersTexture) {
  Emitter(0).textureIndex = 1;
  AddParticleTexture(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png");
  plat::HWND dlg = Open();
  EXPECT_EQ(plat::ListDialogs().back().dialog, res::IDD_TEXTURES);
  const std::vector<std::string> rows = Rows(dlg);
  ASSERT_EQ(static_cast<int>(rows.size()), g_nTextureCount);
  EXPECT_EQ(rows.back(), std::to_string(g_nTextureCount - 1) + " picture.png");
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].rfind(std::to_string(i) + " ", 0), 0u) << rows[i];
  EXPECT_EQ(Selection(dlg), 1);
  EXPECT_EQ(Text(dlg, 1002), "EMITTER 0 のテクスチャ");
}

// A thumbnail chosen is the edited emitter's texture at once; the emitter
// panel shows the index; one undo takes it back.
TEST_F(TexturePanelTest, ChoosingAThumbnailSetsTheTextureInOneUndoStep) {
  SetEditEmitterIndex(2);
  Emitter(2).textureIndex = 0;
  OnMenuCommand(nullptr, 40025);  // the emitter panel
  RefreshEmitterPanel();
  plat::HWND emitterPanel = plat::ListDialogs().back().hwnd;
  plat::HWND dlg = Open();
  InitUndoHistory(CaptureEffect(""));
  Select(dlg, GRID, 2);
  EXPECT_EQ(Emitter(2).textureIndex, 2);
  EXPECT_EQ(Emitter(0).textureIndex, 0) << "only the edited emitter";
  RefreshEmitterPanel();
  RefreshTexturePanel();
  EXPECT_EQ(Text(emitterPanel, 1022), "2.000000");
  RecordEffectStep(CaptureEffect(""), EDIT_GESTURE{});
  EXPECT_EQ(UndoSteps(), 1u);
  ASSERT_TRUE(UndoEffect());
  RefreshEmitterPanel();
  RefreshTexturePanel();
  EXPECT_EQ(Emitter(2).textureIndex, 0);
  EXPECT_EQ(Selection(dlg), 0);
  EXPECT_EQ(Text(emitterPanel, 1022), "0.000000");
}

// The panel follows the edit index and the table: a texture added (a drop)
// shows at the end of the frame, one taken away (an undone drop) goes.
TEST_F(TexturePanelTest, FollowsTheEditIndexAndTheTable) {
  Emitter(4).textureIndex = 2;
  plat::HWND first = Open();
  plat::HWND second = Open();
  SetEditEmitterIndex(4);
  RefreshTexturePanel();
  for (plat::HWND dlg : {first, second}) {
    EXPECT_EQ(Selection(dlg), 2);
    EXPECT_EQ(Text(dlg, 1002), "EMITTER 4 のテクスチャ");
  }
  const int before = g_nTextureCount;
  AddParticleTexture(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.bmp");
  ASSERT_EQ(g_nTextureCount, before + 1);
  RefreshTexturePanel();
  EXPECT_EQ(Rows(first).size(), static_cast<std::size_t>(before + 1));
  EXPECT_EQ(Rows(second).back(), std::to_string(before) + " picture.bmp");
  Select(second, GRID, before);
  EXPECT_EQ(Emitter(4).textureIndex, before);
  EXPECT_EQ(Selection(first), before) << "every copy shows the choice";
  TruncateParticleTextures(before);
  Emitter(4).textureIndex = 1;
  RefreshTexturePanel();
  EXPECT_EQ(Rows(first).size(), static_cast<std::size_t>(before));
  EXPECT_EQ(Selection(first), 1);
  std::string error;
  EXPECT_FALSE(plat::SelectControlItem(first, GRID, before, error));
}

// Menu item 40101 opens the texture panel right after the extras panel's item
// in the object popup, and the emitter list's 40102 follows it; without the
// two the popup is exactly what it was.
TEST(Menu, TexturePanelItemFollowsTheExtrasPanelItem) {
  const std::vector<std::string> popup = PopupItems("オブジェクト(&X)");
  const std::vector<std::string> expected = {"40031 EMITTERの追加(&A)", "-", "40100 EMITTER_EXTRAパネル",
                                             "40101 TEXTUREパネル", "40102 EMITTER_LISTパネル"};
  EXPECT_EQ(popup, expected);
  std::vector<std::string> without = popup;
  std::erase(without, "40101 TEXTUREパネル");
  std::erase(without, "40102 EMITTER_LISTパネル");
  EXPECT_EQ(without, (std::vector<std::string>{"40031 EMITTERの追加(&A)", "-", "40100 EMITTER_EXTRAパネル"}));
  EXPECT_EQ(plat::EnglishText("TEXTUREパネル"), "Textures");
  EXPECT_EQ(plat::EnglishText("EMITTER 3 のテクスチャ"), "Texture of EMITTER 3");
}

}  // namespace
