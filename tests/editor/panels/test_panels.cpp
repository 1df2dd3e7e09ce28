// The three editing panels and the menu commands on the dialog host, without
// a window: fields, parsing, clamps, the refresh protocol and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "editor/panels/dome_panel.h"
#include "editor/panels/emitter_panel.h"
#include "editor/menu.h"
#include "editor/panels/particle_panel.h"
#include "platform/ui/dialog.h"
#include "scene/sky_dome.h"
#include "tests/particle/particle_fixture.h"

namespace {

class PanelTest : public ParticleCoreTest {
 protected:
  void SetUp() override {
    ParticleCoreTest::SetUp();
    plat::DestroyAllDialogs();
    InitSkyDome();
    SetEmitterPanelRefresh(false);
    SetParticlePanelRefresh(false);
    SetDomePanelRefresh(false);
  }
  void TearDown() override {
    UninitSkyDome();
    plat::DestroyAllDialogs();
    ParticleCoreTest::TearDown();
  }

  // The menu's panel command, then the shell's refreshes at the end of the next update.
  static plat::HWND Open(int menuId) {
    OnMenuCommand(nullptr, static_cast<plat::WPARAM>(menuId));
    RefreshEmitterPanel();
    RefreshParticlePanel();
    RefreshDomePanel();
    return plat::ListDialogs().back().hwnd;
  }
  static void Type(plat::HWND dlg, int id, const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::TypeIntoControl(dlg, id, text, error)) << error;
  }
  static void Click(plat::HWND dlg, int id) {
    std::string error;
    ASSERT_TRUE(plat::ClickControl(dlg, id, error)) << error;
  }
  static std::string Text(plat::HWND dlg, int id) {
    char text[256];
    plat::GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
  }
  static bool Checked(plat::HWND dlg, int id) {
    return plat::SendMessageA(plat::GetDlgItem(dlg, id), plat::BM_GETCHECK, 0, 0) == plat::BST_CHECKED;
  }
};

// Emitter status panel ---------------------------------------------------

TEST_F(PanelTest, EmitterPanelShowsEmitterZeroAtStart) {
  // As the window's creation does it: the request is pending from the start.
  plat::HWND dlg = plat::CreateDialogParamA(nullptr, 102, nullptr, EmitterPanelProc, 0);
  SetEmitterPanelRefresh(true);
  RefreshEmitterPanel();
  const std::map<int, std::string> expected = {
      {1001, "0.000000"}, {1002, "0.000000"}, {1003, "0.000000"},  {1004, "1.000000"},   {1005, "1.000000"},
      {1006, "1.000000"}, {1007, "1.000000"}, {1008, "1.000000"},  {1009, "1.000000"},   {1010, "0.500000"},
      {1011, "0.200000"}, {1012, "0.800000"}, {1013, "1.000000"},  {1014, "5.000000"},   {1015, "628.000000"},
      {1017, "0.000000"}, {1018, "628.000000"}, {1019, "0.000000"}, {1020, "100.000000"}, {1021, "0.000000"},
      {1022, "0.000000"}};
  for (const auto& [id, text] : expected) EXPECT_EQ(Text(dlg, id), text) << id;
  // Filling the panel applied nothing back, and the request is done.
  EXPECT_FALSE(IsEmitterPanelRefreshPending());
  EXPECT_EQ(Emitter(0).theta, 628);
}

TEST_F(PanelTest, EmitterFieldsParseAsTyped) {
  plat::HWND dlg = Open(40025);
  struct Case {
    int id;
    const char* text;
    int theta, phy, texture;
  };
  const int loaded = g_nTextureCount;
  g_nTextureCount = 14;  // the built-in set, whether or not the files were found here
  const int last = 13;
  const Case cases[] = {
      {1015, "3", 3, 628, 0},   {1015, "", 1, 628, 0},      {1015, "0", 1, 628, 0},
      {1015, "-2", -2, 628, 0}, {1015, "  7x1", 7, 628, 0}, {1015, "abc", 1, 628, 0},
      {1018, "0", 628, 1, 0},   {1018, "+15", 628, 15, 0},  {1022, "99", 628, 628, last},
      {1022, "-4", 628, 628, 0}, {1022, "5", 628, 628, 5},
  };
  for (const Case& c : cases) {
    Type(dlg, 1015, "628");
    Type(dlg, 1018, "628");
    Type(dlg, 1022, "0");
    Type(dlg, c.id, c.text);
    EXPECT_EQ(Emitter(0).theta, c.theta) << c.id << " " << c.text;
    EXPECT_EQ(Emitter(0).phy, c.phy) << c.id << " " << c.text;
    EXPECT_EQ(Emitter(0).textureIndex, c.texture) << c.id << " " << c.text;
  }
  // A float field stores what it reads and keeps the text as typed.
  Type(dlg, 1014, "2.5");
  EXPECT_FLOAT_EQ(Emitter(0).radius, 2.5f);
  Type(dlg, 1002, "-0.5e1junk");
  EXPECT_FLOAT_EQ(Emitter(0).center.y, -5.0f);
  EXPECT_EQ(Text(dlg, 1002), "-0.5e1junk");
  EXPECT_EQ(Emitter(0).inUse, 1);
  // Without any texture the index still stays at 0.
  g_nTextureCount = 0;
  Type(dlg, 1022, "3");
  EXPECT_EQ(Emitter(0).textureIndex, 0);
  g_nTextureCount = loaded;
}

TEST_F(PanelTest, TypingWritesEveryKeystrokeAndButtonsApplyWithoutClosing) {
  plat::HWND dlg = Open(40025);
  Emitter(0).life = 1;  // changed behind the panel's back, without a refresh
  Type(dlg, 1020, "250");
  EXPECT_EQ(Emitter(0).life, 250);
  Emitter(0).radius = 9.0f;
  Click(dlg, 1);  // OK applies the whole panel
  EXPECT_FLOAT_EQ(Emitter(0).radius, 5.0f);
  Emitter(0).radius = 9.0f;
  Click(dlg, 2);  // so does Cancel
  EXPECT_FLOAT_EQ(Emitter(0).radius, 5.0f);
  EXPECT_TRUE(plat::ListDialogs().back().open);
  // The close box ends the panel; its fields stay readable.
  plat::SendMessageA(dlg, plat::WM_CLOSE, 0, 0);
  EXPECT_FALSE(plat::ListDialogs().back().open);
  EXPECT_EQ(Text(dlg, 1020), "250");
  std::string error;
  EXPECT_EQ(plat::FindDialogCopy(102, 0, error), nullptr);
  EXPECT_NE(error.find("no copy of dialog 102 is open"), std::string::npos) << error;
}

TEST_F(PanelTest, ARefreshDoesNotApplyItsOwnWrites) {
  plat::HWND dlg = Open(40025);
  // If the writes of a refresh were applied, the first one would copy the
  // still stale later fields over the emitter.
  Emitter(0).life = 7;
  Emitter(0).color.a = 0.25f;
  SetEmitterPanelRefresh(true);
  RefreshEmitterPanel();
  EXPECT_EQ(Emitter(0).life, 7);
  EXPECT_FLOAT_EQ(Emitter(0).color.a, 0.25f);
  EXPECT_EQ(Text(dlg, 1020), "7.000000");
  // While a refresh is pending, typing applies nothing.
  SetEmitterPanelRefresh(true);
  Type(dlg, 1020, "42");
  EXPECT_EQ(Emitter(0).life, 7);
}

// A new index in the field: the change itself still writes emitter 0, then
// the panel shows the newly selected emitter at once, so the next change
// cannot copy emitter 0's values over it.
TEST_F(PanelTest, NewEditIndexShowsTheNewlySelectedEmitterAtOnce) {
  plat::HWND dlg = Open(40025);
  Emitter(3).theta = 50;
  Emitter(3).life = 9;
  Type(dlg, 1020, "77");
  Type(dlg, 1021, "3");
  EXPECT_EQ(GetEditEmitterIndex(), 3);
  EXPECT_EQ(Emitter(0).life, 77);
  EXPECT_EQ(Emitter(3).theta, 50);
  EXPECT_EQ(Text(dlg, 1015), "50.000000");
  EXPECT_EQ(Text(dlg, 1020), "9.000000");
  EXPECT_EQ(Text(dlg, 1021), "3") << "the field keeps what is typed there";
  Type(dlg, 1020, "60");
  EXPECT_EQ(Emitter(3).theta, 50);
  EXPECT_EQ(Emitter(3).life, 60);
  EXPECT_EQ(Emitter(3).inUse, 0);  // a free slot stays free
  EXPECT_EQ(Emitter(0).life, 77);
  Type(dlg, 1021, "99");  // clamped by the selection, and shown as it is
  EXPECT_EQ(GetEditEmitterIndex(), EMITTER_MAX - 1);
  EXPECT_EQ(Text(dlg, 1021), "31.000000");
  EXPECT_EQ(Emitter(3).life, 60);
}

// Two copies: each change applies the copy it came from and the other copy
// follows; closing one leaves the other filled by every refresh.
TEST_F(PanelTest, EveryOpenCopyIsLive) {
  plat::HWND older = Open(40025);
  plat::HWND newer = Open(40025);
  const auto panels = plat::ListDialogs();
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(panels[0].copy, 1);
  EXPECT_EQ(panels[1].copy, 2);
  EXPECT_TRUE(IsEmitterPanelCopy(older));
  EXPECT_TRUE(IsEmitterPanelCopy(newer));
  Type(newer, 1020, "33");
  EXPECT_EQ(Text(older, 1020), "33.000000");
  Type(older, 1014, "8");
  EXPECT_FLOAT_EQ(Emitter(0).radius, 8.0f);
  EXPECT_EQ(Emitter(0).life, 33);
  EXPECT_EQ(Text(newer, 1014), "8.000000");
  EXPECT_EQ(Text(older, 1014), "8") << "the copy typed into keeps its text";

  plat::SendMessageA(newer, plat::WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsEmitterPanelCopy(newer));
  Emitter(0).life = 12;
  SetEmitterPanelRefresh(true);
  RefreshEmitterPanel();
  EXPECT_EQ(Text(older, 1020), "12.000000");
  EXPECT_EQ(Text(newer, 1020), "33.000000") << "a closed copy is left as it was";
  Type(older, 1020, "5");
  EXPECT_EQ(Emitter(0).life, 5);

  std::string error;
  EXPECT_EQ(plat::FindDialogCopy(102, 1, error), older);
  EXPECT_EQ(plat::FindDialogCopy(102, 0, error), older);
  EXPECT_EQ(plat::FindDialogCopy(102, 3, error), nullptr);
  EXPECT_NE(error.find("has no copy 3"), std::string::npos) << error;
}

TEST_F(PanelTest, KeyboardEditingRefreshesThePanelInTheSameStep) {
  plat::HWND dlg = Open(40025);
  Type(dlg, 1010, "typed");
  plat::RawKeyEvent(DIK_S, true);
  Step();
  RefreshEmitterPanel();  // the shell's update ends with the refreshes
  EXPECT_NE(Emitter(0).color.r, 0.5f);
  EXPECT_EQ(Text(dlg, 1010), std::to_string(Emitter(0).color.r));
  plat::RawKeyEvent(DIK_S, false);
}

// Fields hold at most 255 characters, however they are filled.
TEST_F(PanelTest, FieldsHoldAtMost255Characters) {
  plat::HWND dlg = Open(40025);
  const std::string longText(400, '7');
  Type(dlg, 1020, longText);
  EXPECT_EQ(Text(dlg, 1020), std::string(255, '7'));
  EXPECT_EQ(Emitter(0).life, 2147483647);  // beyond the int range: the largest int
  plat::SetDlgItemTextA(dlg, 1014, longText.c_str());
  EXPECT_EQ(Text(dlg, 1014).size(), 255u);
  char small[4];
  EXPECT_EQ(plat::GetDlgItemTextA(dlg, 1014, small, sizeof small), 3u);
  EXPECT_STREQ(small, "777");
}

// Particle status panel --------------------------------------------------

TEST_F(PanelTest, ParticlePanelOpensShowingTheVectorsAndTheSwitches) {
  g_vecGravity = D3DXVECTOR3(1, 2, 3);
  g_bLighting = true;
  plat::HWND dlg = Open(40035);
  EXPECT_EQ(Text(dlg, 1023), "1.000000");
  EXPECT_EQ(Text(dlg, 1004), "2.000000");
  EXPECT_EQ(Text(dlg, 1005), "3.000000");
  for (int id : {1006, 1007, 1008, 1009, 1010, 1011}) EXPECT_EQ(Text(dlg, id), "0.000000") << id;
  // Additive blending is on from the start, and lighting was switched on.
  EXPECT_TRUE(Checked(dlg, 1016));
  EXPECT_FALSE(Checked(dlg, 1013));
  EXPECT_FALSE(Checked(dlg, 1014));
  EXPECT_TRUE(Checked(dlg, 1015));
}

TEST_F(PanelTest, CheckBoxesToggleTheSwitchesAndApplyTheFields) {
  plat::HWND dlg = Open(40035);
  Type(dlg, 1004, "-0.01");
  EXPECT_FLOAT_EQ(g_vecGravity.y, -0.01f);
  Click(dlg, 1016);  // Add showed the switch on: off
  EXPECT_FALSE(Checked(dlg, 1016));
  EXPECT_FALSE(g_bAdd);
  Click(dlg, 1016);
  EXPECT_TRUE(g_bAdd);
  Click(dlg, 1013);  // both boxes checked: both switches on
  EXPECT_TRUE(g_bAdd);
  EXPECT_TRUE(g_bSub);
  Click(dlg, 1014);
  Click(dlg, 1015);
  EXPECT_TRUE(g_bAutoRotation);
  EXPECT_TRUE(g_bLighting);
  // The menu's blend commands set opposite switches; the boxes follow.
  OnMenuCommand(nullptr, 40034);
  RefreshParticlePanel();
  EXPECT_FALSE(g_bAdd);
  EXPECT_TRUE(g_bSub);
  EXPECT_FALSE(Checked(dlg, 1016));
  EXPECT_TRUE(Checked(dlg, 1013));
  OnMenuCommand(nullptr, 40033);
  RefreshParticlePanel();
  EXPECT_TRUE(g_bAdd);
  EXPECT_FALSE(g_bSub);
  EXPECT_TRUE(Checked(dlg, 1016));
  EXPECT_FALSE(Checked(dlg, 1013));
  // An emptied field is stored as 0 by the next click.
  g_vecRotation.z = 4.0f;
  plat::SetDlgItemTextA(dlg, 1011, "");
  EXPECT_FLOAT_EQ(g_vecRotation.z, 0.0f);
  g_vecAmbient.x = 4.0f;
  SetParticlePanelRefresh(true);  // a pending refresh blocks applying, not the switch
  Click(dlg, 1015);
  EXPECT_FALSE(g_bLighting);
  EXPECT_FLOAT_EQ(g_vecAmbient.x, 4.0f);
}

// Sky dome panel ---------------------------------------------------------

TEST_F(PanelTest, DomePanelShowsTheDomeAndRebuildsOnEveryKeystroke) {
  plat::HWND dlg = Open(40029);
  EXPECT_EQ(Text(dlg, 1001), "0.000000");
  EXPECT_EQ(Text(dlg, 1002), "0.000000");
  EXPECT_EQ(Text(dlg, 1003), "0.000000");
  EXPECT_EQ(Text(dlg, 1004), "200.000000");
  EXPECT_EQ(Text(dlg, 1005), "10.000000");
  EXPECT_EQ(Text(dlg, 1006), "");

  Type(dlg, 1004, "3");
  EXPECT_FLOAT_EQ(GetSkyDomeParam().radius, 3.0f);
  Type(dlg, 1004, "300");
  EXPECT_FLOAT_EQ(GetSkyDomeParam().radius, 300.0f);
  // The shown position goes back with the dome's offset added.
  EXPECT_FLOAT_EQ(GetSkyDomeParam().position.x, -1500.0f);
  EXPECT_FLOAT_EQ(GetSkyDomeParam().position.z, 1500.0f);

  Type(dlg, 1005, "12.7");
  EXPECT_EQ(GetSkyDomeParam().divisionCount, 12u);
  // Values the rebuild refuses leave the dome as it was.
  const std::uint32_t vertices = GetSkyDomeVertexCount();
  for (const char* bad : {"0", "-1", "", "128", "x"}) {
    Type(dlg, 1005, bad);
    EXPECT_EQ(GetSkyDomeParam().divisionCount, 12u) << bad;
  }
  Type(dlg, 1005, "12");
  for (const char* bad : {"0", "-5", "", "nan"}) {
    Type(dlg, 1004, bad);
    EXPECT_FLOAT_EQ(GetSkyDomeParam().radius, 300.0f) << bad;
  }
  EXPECT_EQ(GetSkyDomeVertexCount(), vertices);
  Type(dlg, 1006, "anything at all");  // the texture field has no effect
  EXPECT_FLOAT_EQ(GetSkyDomeParam().radius, 300.0f);
}

// Menu commands -------------------------------------------------------------

TEST_F(PanelTest, MenuCommandsDoWhatTheirItemsSay) {
  auto fill = [&] {
    DWORD v = 0;
    device->GetRenderState(D3DRS_FILLMODE, &v);
    return v;
  };
  const struct {
    int id;
    DWORD mode;
  } modes[] = {{40019, 2}, {40018, 3}, {40021, 1}, {40022, 0x7FFFFFFF}, {40018, 3}};
  for (const auto& m : modes) {
    OnMenuCommand(nullptr, static_cast<plat::WPARAM>(m.id) | 0xABCD0000u);  // the high word is ignored
    EXPECT_EQ(fill(), m.mode) << m.id;
  }

  const CameraState start = GetCameraState();
  SetCameraLookAt(D3DXVECTOR3(40, 0, 40));
  OnMenuCommand(nullptr, 40024);
  EXPECT_FLOAT_EQ(GetCameraState().lookAt.x, start.lookAt.x);
  EXPECT_FLOAT_EQ(GetCameraState().eye.y, start.eye.y);

  const int before = GetEmitterNum();
  for (int i = before; i < EMITTER_MAX + 2; ++i) OnMenuCommand(nullptr, 40031);
  EXPECT_EQ(GetEmitterNum(), EMITTER_MAX);

  // Each panel item opens one more copy, requests its refresh and shows it.
  for (int id : {40025, 40025, 40035, 40029}) OnMenuCommand(nullptr, static_cast<plat::WPARAM>(id));
  const auto panels = plat::ListDialogs();
  ASSERT_EQ(panels.size(), 4u);
  EXPECT_EQ(panels[1].dialog, 102);
  EXPECT_EQ(panels[1].copy, 2);
  EXPECT_EQ(panels[2].dialog, 104);
  EXPECT_EQ(panels[3].dialog, 105);
  EXPECT_TRUE(IsEmitterPanelRefreshPending());
}

TEST_F(PanelTest, ItemsWithoutAnActionChangeNothing) {
  Open(40025);
  const std::vector<EMITTER> emitters(GetEmitter(), GetEmitter() + EMITTER_MAX);
  const CameraState camera = GetCameraState();
  DWORD fill = 0;
  device->GetRenderState(D3DRS_FILLMODE, &fill);
  for (int id : {40011, 40016, 40020, 40023, 40036, 0, 65535}) {
    OnMenuCommand(nullptr, static_cast<plat::WPARAM>(id));
  }
  EXPECT_EQ(std::memcmp(emitters.data(), GetEmitter(), sizeof(EMITTER) * EMITTER_MAX), 0);
  const CameraState cameraAfter = GetCameraState();
  EXPECT_EQ(std::memcmp(&camera.view, &cameraAfter.view, sizeof camera.view), 0);
  DWORD after = 0;
  device->GetRenderState(D3DRS_FILLMODE, &after);
  EXPECT_EQ(after, fill);
  EXPECT_TRUE(g_bAdd);
  EXPECT_FALSE(g_bSub);
  EXPECT_EQ(plat::ListDialogs().size(), 1u);
  EXPECT_FALSE(IsEmitterPanelRefreshPending());
}

// Scripted input aimed at controls that cannot take it is refused with a reason.
TEST_F(PanelTest, ScriptTargetsAreChecked) {
  plat::HWND particle = Open(40035);
  std::string error;
  EXPECT_FALSE(plat::TypeIntoControl(particle, 1016, "1", error));
  EXPECT_NE(error.find("no edit field 1016"), std::string::npos) << error;
  EXPECT_FALSE(plat::ClickControl(particle, 1004, error));
  EXPECT_NE(error.find("no button or check box 1004"), std::string::npos) << error;
  EXPECT_EQ(plat::FindDialogCopy(103, 0, error), nullptr);
  EXPECT_NE(error.find("no dialog 103"), std::string::npos) << error;
  plat::EndDialog(particle, 0);
  EXPECT_EQ(plat::FindDialogCopy(104, 1, error), nullptr);
  EXPECT_NE(error.find("dialog 104.1 is closed"), std::string::npos) << error;
}

}  // namespace
