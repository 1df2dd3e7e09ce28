// The field, wall and clear colour panels on the dialog host, without a
// window: every change applies at once, refused values keep the scene and say
// why in the message line, copies follow, and refreshes show what changed
// behind the panels' backs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/effect.h"
#include "editor/panels/clear_color_panel.h"
#include "editor/panels/grid_panel.h"
#include "platform/os/language.h"
#include "platform/ui/dialog.h"
#include "resources/resources.h"
#include "frame/renderer.h"
#include "scene/mesh_field.h"
#include "scene/mesh_wall.h"
#include "scene/sky_dome.h"
#include "tests/particle/particle_fixture.h"

namespace {

constexpr int CORNER_X = 1001, CORNER_Y = 1002, CORNER_Z = 1003, ROWS = 1004, COLUMNS = 1005, BLOCK_SIZE = 1006;
constexpr int RED = 1001, GREEN = 1002, BLUE = 1003, ALPHA = 1004;
constexpr int MESSAGE = 1010;
constexpr int IDCANCEL = 2;

// What the field and wall panels have in common, to run one case on both.
struct Grid {
  const char* name;
  int dialog;
  plat::DLGPROC proc;
  void (*setRefresh)(bool);
  void (*refresh)();
  bool (*rebuild)(const D3DXVECTOR3&, unsigned int, unsigned int, float);
  const scene::GridMesh& (*mesh)();
  bool (*isCopy)(plat::HWND);
};
const Grid GRIDS[] = {
    {"field", res::IDD_MESH_FIELD, FieldPanelProc, SetFieldPanelRefresh, RefreshFieldPanel, RebuildMeshFieldGrid,
     GetMeshField, IsFieldPanelCopy},
    {"wall", res::IDD_MESH_WALL, WallPanelProc, SetWallPanelRefresh, RefreshWallPanel, RebuildMeshWallGrid, GetMeshWall,
     IsWallPanelCopy},
};

class ScenePanelTest : public ParticleCoreTest {
 protected:
  void SetUp() override {
    ParticleCoreTest::SetUp();
    plat::DestroyAllDialogs();
    InitSkyDome();
    InitMeshField();
    InitMeshWall();
    ASSERT_TRUE(RebuildMeshFieldGrid(D3DXVECTOR3(-20.0f, 0.0f, 20.0f), 4, 5, 10.0f));
    ASSERT_TRUE(RebuildMeshWallGrid(D3DXVECTOR3(-15.0f, 30.0f, 0.0f), 4, 5, 10.0f));
    clearColor = GetClearColor();
    SetFieldPanelRefresh(false);
    SetWallPanelRefresh(false);
    SetClearColorPanelRefresh(false);
  }
  void TearDown() override {
    plat::SetLanguage(plat::Language::Japanese);
    SetClearColor(clearColor);
    UninitMeshWall();
    UninitMeshField();
    UninitSkyDome();
    plat::DestroyAllDialogs();
    ParticleCoreTest::TearDown();
  }

  // As the menu opens a panel, then the shell's refresh at the end of the next update.
  static plat::HWND Open(int dialog, plat::DLGPROC proc, void (*setRefresh)(bool), void (*refresh)()) {
    plat::HWND dlg = plat::CreateDialogParamA(nullptr, dialog, nullptr, proc, 0);
    setRefresh(true);
    refresh();
    return dlg;
  }
  static plat::HWND Open(const Grid& g) { return Open(g.dialog, g.proc, g.setRefresh, g.refresh); }
  static plat::HWND OpenClearColor() {
    return Open(res::IDD_CLEAR_COLOR, ClearColorPanelProc, SetClearColorPanelRefresh, RefreshClearColorPanel);
  }
  static void Type(plat::HWND dlg, int id, const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::TypeIntoControl(dlg, id, text, error)) << error;
  }
  static std::string Text(plat::HWND dlg, int id) {
    char text[256];
    plat::GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
  }
  // The whole mesh as it stands, buffers included, to see that a refusal kept it.
  static std::string Snapshot(const scene::GridMesh& m) {
    char text[256];
    std::snprintf(text, sizeof text, "%g %g %g %u %u %g %p %p", m.corner.x, m.corner.y, m.corner.z, m.rows, m.columns,
                  m.blockSize, static_cast<void*>(m.pVtxBuff), static_cast<void*>(m.pIdxBuff));
    return text;
  }

  D3DXCOLOR clearColor;
};

// Field and wall ---------------------------------------------------------------

TEST_F(ScenePanelTest, GridPanelsShowTheMeshAndRebuildItOnEveryChange) {
  for (const Grid& g : GRIDS) {
    SCOPED_TRACE(g.name);
    ASSERT_TRUE(g.rebuild(D3DXVECTOR3(-20.0f, 5.0f, 20.0f), 4, 5, 10.0f));
    plat::HWND dlg = Open(g);
    EXPECT_TRUE(g.isCopy(dlg));
    EXPECT_EQ(Text(dlg, CORNER_X), "-20.000000");
    EXPECT_EQ(Text(dlg, CORNER_Y), "5.000000");
    EXPECT_EQ(Text(dlg, CORNER_Z), "20.000000");
    EXPECT_EQ(Text(dlg, ROWS), "4");
    EXPECT_EQ(Text(dlg, COLUMNS), "5");
    EXPECT_EQ(Text(dlg, BLOCK_SIZE), "10.000000");
    EXPECT_EQ(Text(dlg, MESSAGE), "");

    // Each keystroke rebuilds: "12" passes through 1 row on its way.
    Type(dlg, ROWS, "12");
    EXPECT_EQ(g.mesh().rows, 12u);
    EXPECT_EQ(g.mesh().VertexCount(), 13u * 6u);
    Type(dlg, COLUMNS, " 7 ");
    EXPECT_EQ(g.mesh().columns, 7u);
    Type(dlg, BLOCK_SIZE, "2.5");
    EXPECT_FLOAT_EQ(g.mesh().blockSize, 2.5f);
    Type(dlg, CORNER_X, "-1e1");
    Type(dlg, CORNER_Z, "3");
    EXPECT_FLOAT_EQ(g.mesh().corner.x, -10.0f);
    EXPECT_FLOAT_EQ(g.mesh().corner.y, 5.0f);
    EXPECT_FLOAT_EQ(g.mesh().corner.z, 3.0f);
    EXPECT_NE(g.mesh().pVtxBuff, nullptr);
    EXPECT_EQ(Text(dlg, MESSAGE), "");
    EXPECT_EQ(Text(dlg, ROWS), "12") << "the copy typed into keeps its text";
  }
  // Each panel edits its own grid only.
  EXPECT_EQ(GetMeshField().rows, 12u);
  EXPECT_EQ(GetMeshWall().rows, 12u);
  std::string error;
  plat::HWND field = plat::FindDialogCopy(res::IDD_MESH_FIELD, 0, error);
  Type(field, ROWS, "2");
  EXPECT_EQ(GetMeshField().rows, 2u);
  EXPECT_EQ(GetMeshWall().rows, 12u);
  EXPECT_FALSE(IsWallPanelCopy(field));
}

TEST_F(ScenePanelTest, ARefusedGridValueKeepsTheMeshAndSaysWhy) {
  struct Case {
    int id;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {ROWS, "0", "この値では作れません (ブロックがありません)"},
      {COLUMNS, "-3", "この値では作れません (ブロックがありません)"},
      {ROWS, "", "この値では作れません (rows が数ではありません)"},
      {ROWS, "12abc", "この値では作れません (rows が数ではありません)"},
      {COLUMNS, "-", "この値では作れません (columns が数ではありません)"},
      {ROWS, "2.5", "この値では作れません (rows が整数ではありません)"},
      {ROWS, "nan", "この値では作れません (rows が有限の数ではありません)"},
      // (rows + 1) x (columns + 1) beyond what 16-bit indices reach; 10921 rows (65532) is accepted.
      {ROWS, "10922", "この値では作れません (頂点が 65538 個で、65536 個を超えます)"},
      {ROWS, "65535", "この値では作れません (頂点が 393216 個で、65536 個を超えます)"},
      {ROWS, "4294967297", "この値では作れません (頂点が 25769803788 個で、65536 個を超えます)"},
      {BLOCK_SIZE, "0", "この値では作れません (block size は 0.000001 から 1000000 までです)"},
      {BLOCK_SIZE, "-10", "この値では作れません (block size は 0.000001 から 1000000 までです)"},
      {BLOCK_SIZE, "2e6", "この値では作れません (block size は 0.000001 から 1000000 までです)"},
      {BLOCK_SIZE, "inf", "この値では作れません (block size が有限の数ではありません)"},
      {CORNER_X, "1e39", "この値では作れません (corner x が有限の数ではありません)"},
      {CORNER_Y, "-infinity", "この値では作れません (corner y が有限の数ではありません)"},
      {CORNER_Z, "NaN", "この値では作れません (corner z が有限の数ではありません)"},
  };
  for (const Grid& g : GRIDS) {
    plat::HWND dlg = Open(g);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(g.name) + " " + std::to_string(c.id) + " \"" + c.text + "\"");
      const std::string good = Text(dlg, c.id);
      const std::string kept = Snapshot(g.mesh());
      plat::SetDlgItemTextA(dlg, c.id, c.text);  // one change, as a paste
      EXPECT_EQ(Snapshot(g.mesh()), kept);
      EXPECT_EQ(Text(dlg, MESSAGE), c.message);
      EXPECT_EQ(Text(dlg, c.id), c.text) << "the refused text stays to be corrected";
      // An accepted value clears the message.
      Type(dlg, c.id, good);
      EXPECT_EQ(Text(dlg, MESSAGE), "");
    }
    // The largest grids still accepted, one vertex short of and at the limit.
    Type(dlg, ROWS, "10921");
    EXPECT_EQ(g.mesh().VertexCount(), 65532u);
    Type(dlg, COLUMNS, "255");
    Type(dlg, ROWS, "255");
    EXPECT_EQ(g.mesh().VertexCount(), 65536u);
    EXPECT_EQ(Text(dlg, MESSAGE), "");
    Type(dlg, BLOCK_SIZE, "0.000001");
    EXPECT_FLOAT_EQ(g.mesh().blockSize, 1e-6f);
  }
}

TEST_F(ScenePanelTest, AnotherGridCopyFollowsAndKeepsNoMessageOfItsOwn) {
  for (const Grid& g : GRIDS) {
    SCOPED_TRACE(g.name);
    plat::HWND older = Open(g);
    plat::HWND newer = Open(g);
    EXPECT_TRUE(g.isCopy(older));
    EXPECT_TRUE(g.isCopy(newer));
    Type(newer, ROWS, "6");
    EXPECT_EQ(Text(older, ROWS), "6");
    Type(older, BLOCK_SIZE, "4");
    EXPECT_EQ(Text(newer, BLOCK_SIZE), "4.000000");
    EXPECT_EQ(g.mesh().rows, 6u) << "the older copy's change took the newer copy's rows along";
    // A refusal shows in the copy it came from; the other shows the mesh as kept.
    Type(older, COLUMNS, "0");
    EXPECT_NE(Text(older, MESSAGE), "");
    EXPECT_EQ(Text(newer, MESSAGE), "");
    EXPECT_EQ(Text(newer, COLUMNS), std::to_string(g.mesh().columns));
    // A closed copy is left as it was.
    plat::SendMessageA(newer, plat::WM_CLOSE, 0, 0);
    EXPECT_FALSE(g.isCopy(newer));
    Type(older, COLUMNS, "9");
    EXPECT_EQ(g.mesh().columns, 9u);
    EXPECT_NE(Text(newer, COLUMNS), "9");
  }
}

TEST_F(ScenePanelTest, ARefreshShowsGridsChangedBehindThePanelsBacks) {
  for (const Grid& g : GRIDS) {
    SCOPED_TRACE(g.name);
    plat::HWND dlg = Open(g);
    Type(dlg, ROWS, "0");
    ASSERT_NE(Text(dlg, MESSAGE), "");
    ASSERT_TRUE(g.rebuild(D3DXVECTOR3(1.0f, 2.0f, 3.0f), 8, 9, 0.5f));
    // While the request is pending, typing applies nothing and the refresh's own writes neither.
    g.setRefresh(true);
    Type(dlg, ROWS, "3");
    EXPECT_EQ(g.mesh().rows, 8u);
    g.refresh();
    EXPECT_EQ(g.mesh().rows, 8u);
    EXPECT_EQ(Text(dlg, CORNER_X), "1.000000");
    EXPECT_EQ(Text(dlg, CORNER_Y), "2.000000");
    EXPECT_EQ(Text(dlg, CORNER_Z), "3.000000");
    EXPECT_EQ(Text(dlg, ROWS), "8");
    EXPECT_EQ(Text(dlg, COLUMNS), "9");
    EXPECT_EQ(Text(dlg, BLOCK_SIZE), "0.500000");
    EXPECT_EQ(Text(dlg, MESSAGE), "") << "the fields say what is built";
  }
}

// An opened effect asks every scene panel to show it.
TEST_F(ScenePanelTest, AnAppliedEffectRefreshesTheScenePanels) {
  plat::HWND field = Open(GRIDS[0]);
  plat::HWND wall = Open(GRIDS[1]);
  plat::HWND color = OpenClearColor();
  EFFECT effect = CaptureEffect("");
  effect.textures.clear();
  effect.field = {D3DXVECTOR3(-7.0f, 0.0f, 7.0f), 14, 15, 1.0f};
  effect.wall = {D3DXVECTOR3(0.0f, 9.0f, -1.0f), 2, 3, 4.5f};
  effect.clearColor = D3DXCOLOR(0.25f, 0.5f, 0.75f, 1.0f);
  std::string error;
  ASSERT_TRUE(ApplyEffect(effect, "", error)) << error;
  EXPECT_TRUE(IsFieldPanelRefreshPending());
  EXPECT_TRUE(IsWallPanelRefreshPending());
  EXPECT_TRUE(IsClearColorPanelRefreshPending());
  RefreshFieldPanel();
  RefreshWallPanel();
  RefreshClearColorPanel();
  EXPECT_EQ(Text(field, ROWS), "14");
  EXPECT_EQ(Text(field, CORNER_X), "-7.000000");
  EXPECT_EQ(Text(wall, BLOCK_SIZE), "4.500000");
  EXPECT_EQ(Text(wall, CORNER_Y), "9.000000");
  EXPECT_EQ(Text(color, BLUE), "0.750000");
  EXPECT_EQ(Text(color, ALPHA), "1.000000");
}

// Clear colour ---------------------------------------------------------------

TEST_F(ScenePanelTest, ClearColorPanelAppliesEachComponentAtOnce) {
  SetClearColor(D3DXCOLOR(D3DCOLOR_ARGB(0, 192, 192, 192)));
  plat::HWND dlg = OpenClearColor();
  EXPECT_EQ(Text(dlg, RED), "0.752941");
  EXPECT_EQ(Text(dlg, GREEN), "0.752941");
  EXPECT_EQ(Text(dlg, BLUE), "0.752941");
  EXPECT_EQ(Text(dlg, ALPHA), "0.000000");
  // Each keystroke applies: "-0.25" passes through text that is no number and through -0.
  Type(dlg, RED, "-0.25");
  EXPECT_EQ(GetClearColor().r, 0.0f);
  Type(dlg, RED, "0.25");
  Type(dlg, ALPHA, "1");
  // The whole copy applies: green and blue as their fields read.
  EXPECT_EQ(GetClearColor(), D3DXCOLOR(0.25f, 0.752941f, 0.752941f, 1.0f));
  EXPECT_EQ(Text(dlg, MESSAGE), "");
  // What the shell clears the back buffer with.
  EXPECT_EQ(static_cast<D3DCOLOR>(GetClearColor()), D3DCOLOR_ARGB(255, 64, 192, 192));
}

// Beyond 0..1 a component is taken at the nearer end (it would be cleared so
// anyway, and an effect file keeps nothing else); text that is no finite
// number changes nothing. Either way the message line says so, and the other
// copy shows the colour as it is.
TEST_F(ScenePanelTest, ClearColorOutOfRangeIsClampedAndNonNumbersRefused) {
  struct Case {
    int id;
    const char* text;
    D3DXCOLOR color;
    const char* message;
  };
  const D3DXCOLOR start(0.5f, 0.5f, 0.5f, 0.5f);
  const Case cases[] = {
      {RED, "1.5", {1.0f, 0.5f, 0.5f, 0.5f}, "red は 0 から 1 までなので 1 にしました"},
      {GREEN, "-0.2", {0.5f, 0.0f, 0.5f, 0.5f}, "green は 0 から 1 までなので 0 にしました"},
      {ALPHA, "255", {0.5f, 0.5f, 0.5f, 1.0f}, "alpha は 0 から 1 までなので 1 にしました"},
      {BLUE, "1", {0.5f, 0.5f, 1.0f, 0.5f}, ""},
      {BLUE, "0", {0.5f, 0.5f, 0.0f, 0.5f}, ""},
      {BLUE, "abc", start, "この色にはできません (blue が数ではありません)"},
      {BLUE, "0.3x", start, "この色にはできません (blue が数ではありません)"},
      {RED, "", start, "この色にはできません (red が数ではありません)"},
      {ALPHA, "nan", start, "この色にはできません (alpha が有限の数ではありません)"},
      {GREEN, "inf", start, "この色にはできません (green が有限の数ではありません)"},
  };
  SetClearColor(start);
  plat::HWND dlg = OpenClearColor();
  plat::HWND other = OpenClearColor();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
    SetClearColor(start);
    SetClearColorPanelRefresh(true);
    RefreshClearColorPanel();
    plat::SetDlgItemTextA(dlg, c.id, c.text);  // one change, as a paste
    EXPECT_EQ(GetClearColor(), c.color);
    EXPECT_EQ(Text(dlg, MESSAGE), c.message);
    EXPECT_EQ(Text(other, MESSAGE), "");
    const float component[] = {c.color.r, c.color.g, c.color.b, c.color.a};
    char shown[32];
    std::snprintf(shown, sizeof shown, "%f", static_cast<double>(component[c.id - RED]));
    EXPECT_EQ(Text(other, c.id), shown);
  }
}

// The interface in English --------------------------------------------------

TEST_F(ScenePanelTest, MessagesShowInTheInterfacesLanguage) {
  plat::SetLanguage(plat::Language::English);
  plat::HWND field = Open(GRIDS[0]);
  plat::HWND color = OpenClearColor();
  struct Case {
    plat::HWND dlg;
    int id;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {field, ROWS, "x", "This value cannot be built (rows is not a number)"},
      {field, ROWS, "inf", "This value cannot be built (rows is not a finite number)"},
      {field, ROWS, "1.5", "This value cannot be built (rows is not a whole number)"},
      {field, ROWS, "0", "This value cannot be built (there are no blocks)"},
      {field, ROWS, "65535", "This value cannot be built (393216 vertices, more than 65536)"},
      {field, BLOCK_SIZE, "0", "This value cannot be built (block size must lie between 0.000001 and 1000000)"},
      {color, RED, "2", "red must lie between 0 and 1, so 1 is used"},
      {color, RED, "-", "This colour cannot be used (red is not a number)"},
      {color, RED, "nan", "This colour cannot be used (red is not a finite number)"},
  };
  for (const Case& c : cases) {
    SetFieldPanelRefresh(true);  // every field back to what is built
    RefreshFieldPanel();
    Type(c.dlg, c.id, c.text);
    EXPECT_EQ(Text(c.dlg, MESSAGE), c.message) << c.text;
  }
}

// A panel opened before the language is chosen (the tool settings are read
// after the first panel opens, and the settings panel switches it at any
// time) shows its texts in the language chosen since.
TEST_F(ScenePanelTest, APanelFollowsALaterChoiceOfLanguage) {
  plat::SetLanguage(plat::Language::Default);  // nothing chosen yet: Japanese
  plat::HWND emitter = plat::CreateDialogParamA(nullptr, res::IDD_EMITTER_STATUS, nullptr, nullptr, 0);
  plat::HWND field = Open(GRIDS[0]);
  Type(field, ROWS, "0");
  EXPECT_EQ(Text(emitter, IDCANCEL), "キャンセル");
  EXPECT_EQ(Text(field, MESSAGE), "この値では作れません (ブロックがありません)");
  plat::SetSettingsLanguage(plat::Language::English);  // as the tool settings choose it
  EXPECT_EQ(Text(emitter, IDCANCEL), "Cancel");
  EXPECT_EQ(Text(field, MESSAGE), "This value cannot be built (there are no blocks)");
  plat::SetLanguage(plat::Language::Japanese);  // as the settings panel switches back
  const std::vector<plat::DialogSnapshot> shown = plat::ListDialogs();
  ASSERT_FALSE(shown.empty());
  for (const auto& [id, text] : shown.back().texts) {
    if (id != MESSAGE) continue;
    EXPECT_EQ(text, "この値では作れません (ブロックがありません)");
  }
}

TEST(PanelTextToNumber, TheWholeTextMustBeOneNumber) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {{"12", true, 12.0},     {"  -0.5\t", true, -0.5}, {"+3e2", true, 300.0}, {"1.", true, 1.0},
                        {"", false, 0.0},       {"  ", false, 0.0},       {"-", false, 0.0},     {".", false, 0.0},
                        {"12abc", false, 0.0},  {"1 2", false, 0.0},      {"e5", false, 0.0}};
  for (const Case& c : cases) {
    double value = -99.0;
    EXPECT_EQ(PanelTextToNumber(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  double value = 0.0;
  EXPECT_FALSE(PanelTextToNumber(nullptr, value));
}

}  // namespace
