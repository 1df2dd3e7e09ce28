// The emitter extras panel on the dialog host, without a window: what its
// controls write into the live effect, the ranges they clamp to, the edited
// emitter it follows, its bursts, its reset and its undo steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/effect.h"
#include "editor/menu.h"
#include "editor/panels/extras_panel.h"
#include "editor/undo_history.h"
#include "particle/effect_instance.h"
#include "platform/os/language.h"
#include "platform/ui/dialog.h"
#include "resources/resources.h"
#include "scene/sky_dome.h"
#include "tests/particle/particle_fixture.h"

namespace {

using glfx::EmitterExtras;

class ExtrasPanelTest : public ParticleCoreTest {
 protected:
  void SetUp() override {
    ParticleCoreTest::SetUp();
    plat::DestroyAllDialogs();
    InitSkyDome();
    for (EmitterExtras& x : GetLiveEffect().aExtras) x = EmitterExtras{};
  }
  void TearDown() override {
    for (EmitterExtras& x : GetLiveEffect().aExtras) x = EmitterExtras{};
    UninitSkyDome();
    plat::DestroyAllDialogs();
    ParticleCoreTest::TearDown();
  }

  static plat::HWND Open() {
    OnMenuCommand(nullptr, 40100);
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
  static void Select(plat::HWND dlg, int id, int row) {
    std::string error;
    ASSERT_TRUE(plat::SelectControlItem(dlg, id, row, error)) << error;
  }
  static std::string Text(plat::HWND dlg, int id) {
    char text[256];
    plat::GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
  }
  static bool Checked(plat::HWND dlg, int id) {
    return plat::SendMessageA(plat::GetDlgItem(dlg, id), plat::BM_GETCHECK, 0, 0) == plat::BST_CHECKED;
  }
  static int Selection(plat::HWND dlg, int id, UINT message) {
    return static_cast<int>(plat::SendMessageA(plat::GetDlgItem(dlg, id), message, 0, 0));
  }
  static EmitterExtras& Extras(int slot) { return GetLiveEffect().aExtras[slot]; }
};

// Every control the panel edits lands in the edited emitter's extras, and
// nowhere else; the boxes switch their extras on with a usable first value.
TEST_F(ExtrasPanelTest, EveryControlWritesTheEditedEmittersExtras) {
  SetEditEmitterIndex(2);
  plat::HWND dlg = Open();
  EXPECT_EQ(Text(dlg, 1034), "EMITTER 2 の追加設定");
  Select(dlg, 1001, 1);
  Select(dlg, 1002, 1);
  Click(dlg, 1003);  // rate on: one per update until a rate is typed
  EXPECT_DOUBLE_EQ(Extras(2).rate, 62.5);
  Type(dlg, 1004, "240");
  Click(dlg, 1005);  // duration on: one second until one is typed
  EXPECT_DOUBLE_EQ(Extras(2).duration, 1.0);
  Type(dlg, 1006, "1.6");
  Click(dlg, 1007);
  Type(dlg, 1008, "0.5");
  Type(dlg, 1009, "1.6");
  Type(dlg, 1010, "10");
  Type(dlg, 1011, "0.25");
  Select(dlg, 1012, 3);
  Type(dlg, 1013, "2");
  Type(dlg, 1014, "1");
  Type(dlg, 1015, "2");
  Type(dlg, 1016, "3");
  Type(dlg, 1017, "30");
  Click(dlg, 1018);
  Type(dlg, 1019, "0.1");
  Type(dlg, 1020, "-0.2");
  Type(dlg, 1021, "0.3");
  Type(dlg, 1022, "0.05");
  Click(dlg, 1023);
  Type(dlg, 1024, "0.5");
  Type(dlg, 1025, "2");

  const EmitterExtras& x = Extras(2);
  EXPECT_EQ(x.blend, glfx::EmitterBlend::Alpha);
  EXPECT_EQ(x.sort, glfx::EmitterSort::BackToFront);
  EXPECT_TRUE(x.hasRate);
  EXPECT_DOUBLE_EQ(x.rate, 240.0);
  EXPECT_TRUE(x.hasDuration);
  EXPECT_DOUBLE_EQ(x.duration, 1.6);
  EXPECT_FALSE(x.loop);
  EXPECT_DOUBLE_EQ(x.delay, 0.5);
  EXPECT_DOUBLE_EQ(x.prewarm, 1.6);
  EXPECT_FLOAT_EQ(x.lifeRandom, 10.0f);
  EXPECT_FLOAT_EQ(x.radiusRandom, 0.25f);
  EXPECT_EQ(x.shape.kind, glfx::ShapeKind::Box);
  EXPECT_FLOAT_EQ(x.shape.radius, 2.0f);
  EXPECT_FLOAT_EQ(x.shape.size.x, 1.0f);
  EXPECT_FLOAT_EQ(x.shape.size.y, 2.0f);
  EXPECT_FLOAT_EQ(x.shape.size.z, 3.0f);
  EXPECT_FLOAT_EQ(x.shape.angle, 30.0f);
  EXPECT_TRUE(x.shape.surface);
  EXPECT_FLOAT_EQ(x.acceleration.x, 0.1f);
  EXPECT_FLOAT_EQ(x.acceleration.y, -0.2f);
  EXPECT_FLOAT_EQ(x.acceleration.z, 0.3f);
  EXPECT_FLOAT_EQ(x.drag, 0.05f);
  EXPECT_TRUE(x.hasNoise);
  EXPECT_FLOAT_EQ(x.noise.strength, 0.5f);
  EXPECT_FLOAT_EQ(x.noise.frequency, 2.0f);
  for (int slot = 0; slot < EMITTER_MAX; ++slot)
    if (slot != 2) EXPECT_FALSE(glfx::HasExtras(Extras(slot))) << slot;

  // Boxes switched off again leave the canonical form: no rate, no duration, the noise's defaults.
  Click(dlg, 1003);
  Click(dlg, 1005);
  Click(dlg, 1023);
  EXPECT_FALSE(x.hasRate);
  EXPECT_EQ(x.rate, 0.0);
  EXPECT_FALSE(x.hasDuration);
  EXPECT_EQ(x.duration, 0.0);
  EXPECT_FALSE(x.hasNoise);
  EXPECT_EQ(x.noise, glfx::EmitterNoise{});
  EXPECT_EQ(Text(dlg, 1004), "0.000000");
  // A rate typed while its box is off waits in the field and comes with the box.
  Type(dlg, 1004, "240");
  EXPECT_EQ(x.rate, 0.0);
  Click(dlg, 1003);
  EXPECT_DOUBLE_EQ(x.rate, 240.0);
}

// Values are clamped to their ranges as they are typed; text that is no
// number reads as 0 and is clamped the same way.
TEST_F(ExtrasPanelTest, TypedValuesAreClampedToTheirRanges) {
  plat::HWND dlg = Open();
  Click(dlg, 1003);
  Click(dlg, 1005);
  Click(dlg, 1023);
  Click(dlg, 1031);  // one burst, selected
  struct Case {
    int control;
    const char* text;
    double expected;
    double (*read)(const EmitterExtras&);
  };
  const Case cases[] = {
      {1004, "-5", 0.0, [](const EmitterExtras& x) { return x.rate; }},
      {1004, "inf", 1.7976931348623157e308, [](const EmitterExtras& x) { return x.rate; }},
      {1006, "0", 0.016, [](const EmitterExtras& x) { return x.duration; }},
      {1006, "abc", 0.016, [](const EmitterExtras& x) { return x.duration; }},
      {1008, "-1", 0.0, [](const EmitterExtras& x) { return x.delay; }},
      {1009, "61", 60.0, [](const EmitterExtras& x) { return x.prewarm; }},
      {1009, "-0.5", 0.0, [](const EmitterExtras& x) { return x.prewarm; }},
      {1010, "-3", 0.0, [](const EmitterExtras& x) { return double(x.lifeRandom); }},
      {1011, "-0.1", 0.0, [](const EmitterExtras& x) { return double(x.radiusRandom); }},
      {1013, "-2", 0.0, [](const EmitterExtras& x) { return double(x.shape.radius); }},
      {1015, "-1", 0.0, [](const EmitterExtras& x) { return double(x.shape.size.y); }},
      {1017, "120", 90.0, [](const EmitterExtras& x) { return double(x.shape.angle); }},
      {1017, "-10", 0.0, [](const EmitterExtras& x) { return double(x.shape.angle); }},
      {1020, "-inf", -3.4028234663852886e38, [](const EmitterExtras& x) { return double(x.acceleration.y); }},
      {1020, "nan", 0.0, [](const EmitterExtras& x) { return double(x.acceleration.y); }},
      {1022, "1.5", 1.0, [](const EmitterExtras& x) { return double(x.drag); }},
      {1022, "-0.5", 0.0, [](const EmitterExtras& x) { return double(x.drag); }},
      {1024, "-1", 0.0, [](const EmitterExtras& x) { return double(x.noise.strength); }},
      {1025, "0", 0.001, [](const EmitterExtras& x) { return double(x.noise.frequency); }},
      {1027, "-2", 0.0, [](const EmitterExtras& x) { return x.bursts[0].time; }},
      {1028, "0", 1.0, [](const EmitterExtras& x) { return double(x.bursts[0].count); }},
      {1028, "70000", 65536.0, [](const EmitterExtras& x) { return double(x.bursts[0].count); }},
      {1030, "-4", 0.0, [](const EmitterExtras& x) { return double(x.bursts[0].cycles); }},
      // Repeating bursts are at least one update apart; a single one may have any interval.
      {1029, "0.001", 0.016, [](const EmitterExtras& x) { return x.bursts[0].interval; }},
      {1030, "1", 1.0, [](const EmitterExtras& x) { return double(x.bursts[0].cycles); }},
      {1029, "0", 0.0, [](const EmitterExtras& x) { return x.bursts[0].interval; }},
      {1030, "3", 0.016, [](const EmitterExtras& x) { return x.bursts[0].interval; }},
  };
  for (const Case& c : cases) {
    Type(dlg, c.control, c.text);
    EXPECT_FLOAT_EQ(static_cast<float>(c.read(Extras(0))), static_cast<float>(c.expected))
        << c.control << " \"" << c.text << "\"";
    EXPECT_EQ(Text(dlg, c.control), c.text) << "the field keeps what is typed";
    EXPECT_EQ(CanonicalExtras(Extras(0)), Extras(0)) << c.control;
  }
}

// The panel follows the edit index and changes made behind its back at the
// end of the frame; every copy shows the same.
TEST_F(ExtrasPanelTest, FollowsTheEditIndexAndOtherCopies) {
  Extras(5).hasRate = true;
  Extras(5).rate = 30.0;
  Extras(5).blend = glfx::EmitterBlend::Additive;
  plat::HWND first = Open();
  plat::HWND second = Open();
  EXPECT_EQ(Text(first, 1004), "0.000000");
  SetEditEmitterIndex(5);
  RefreshExtrasPanel();
  for (plat::HWND dlg : {first, second}) {
    EXPECT_EQ(Text(dlg, 1034), "EMITTER 5 の追加設定");
    EXPECT_EQ(Text(dlg, 1004), "30.000000");
    EXPECT_TRUE(Checked(dlg, 1003));
    EXPECT_EQ(Selection(dlg, 1001, plat::CB_GETCURSEL), 2);
  }
  // A change in one copy shows in the other at once; the typed field keeps its text.
  Type(first, 1004, "12.5");
  EXPECT_DOUBLE_EQ(Extras(5).rate, 12.5);
  EXPECT_EQ(Text(first, 1004), "12.5");
  EXPECT_EQ(Text(second, 1004), "12.500000");
  // An edit of the live effect elsewhere (an undo, a file) shows at the frame's end.
  Extras(5).drag = 0.25f;
  RefreshExtrasPanel();
  EXPECT_EQ(Text(first, 1022), "0.250000");
  // The next edit goes into the emitter edited now.
  SetEditEmitterIndex(1);
  Type(second, 1022, "0.5");
  EXPECT_FLOAT_EQ(Extras(1).drag, 0.5f);
  EXPECT_FLOAT_EQ(Extras(5).drag, 0.25f);
}

// Bursts: added at the end and selected, edited through the four fields,
// removed from the middle; at most 16; entries past the count stay at their defaults.
TEST_F(ExtrasPanelTest, BurstListAddsEditsAndRemoves) {
  plat::HWND dlg = Open();
  std::string error;
  EXPECT_FALSE(plat::SelectControlItem(dlg, 1026, 0, error));
  EXPECT_NE(error.find("has no row 0"), std::string::npos) << error;
  for (int i = 0; i < 3; ++i) {
    Click(dlg, 1031);
    EXPECT_EQ(Selection(dlg, 1026, plat::LB_GETCURSEL), i);
    Type(dlg, 1027, std::to_string(i) + ".5");
    Type(dlg, 1028, std::to_string(10 * (i + 1)));
  }
  EXPECT_EQ(Extras(0).burstCount, 3);
  EXPECT_EQ(Selection(dlg, 1026, plat::LB_GETCOUNT), 3);
  Select(dlg, 1026, 1);
  EXPECT_EQ(Text(dlg, 1027), "1.500000");
  EXPECT_EQ(Text(dlg, 1028), "20");
  Click(dlg, 1032);
  EXPECT_EQ(Extras(0).burstCount, 2);
  EXPECT_DOUBLE_EQ(Extras(0).bursts[1].time, 2.5);
  EXPECT_EQ(Extras(0).bursts[1].count, 30);
  EXPECT_EQ(Extras(0).bursts[2], glfx::Burst{});
  EXPECT_EQ(Text(dlg, 1028), "30") << "the row now selected is the one that moved up";
  for (int i = 0; i < 20; ++i) Click(dlg, 1031);
  EXPECT_EQ(Extras(0).burstCount, glfx::BURST_MAX);
  EXPECT_EQ(Text(dlg, 1035), "バーストは 16 個までです");
}

// Reset returns the emitter to no extras at all.
TEST_F(ExtrasPanelTest, ResetLeavesNoExtras) {
  plat::HWND dlg = Open();
  Select(dlg, 1001, 3);
  Click(dlg, 1031);
  Click(dlg, 1023);
  Type(dlg, 1019, "0.5");
  ASSERT_TRUE(glfx::HasExtras(Extras(0)));
  Click(dlg, 1033);
  EXPECT_FALSE(glfx::HasExtras(Extras(0)));
  EXPECT_EQ(Selection(dlg, 1001, plat::CB_GETCURSEL), 0);
  EXPECT_EQ(Selection(dlg, 1026, plat::LB_GETCOUNT), 0);
  EXPECT_EQ(Text(dlg, 1019), "0.000000");
  EXPECT_FALSE(Checked(dlg, 1023));
}

// Every field's keystrokes are one undo step; an undo shows in the panel.
TEST_F(ExtrasPanelTest, EachFieldEditIsOneUndoStep) {
  plat::HWND dlg = Open();
  InitUndoHistory(CaptureEffect(""));
  auto frameEnd = [] {
    RecordEffectStep(CaptureEffect(""), EDIT_GESTURE{});
    RefreshExtrasPanel();
  };
  Type(dlg, 1022, "0.125");
  frameEnd();
  Select(dlg, 1012, 1);
  frameEnd();
  Click(dlg, 1033);
  frameEnd();
  EXPECT_EQ(UndoSteps(), 3u);
  ASSERT_TRUE(UndoEffect());
  RefreshExtrasPanel();
  EXPECT_EQ(Extras(0).shape.kind, glfx::ShapeKind::Sphere);
  EXPECT_FLOAT_EQ(Extras(0).drag, 0.125f);
  EXPECT_EQ(Text(dlg, 1022), "0.125000");
  ASSERT_TRUE(UndoEffect());
  ASSERT_TRUE(UndoEffect());
  RefreshExtrasPanel();
  EXPECT_FALSE(glfx::HasExtras(Extras(0)));
  EXPECT_EQ(Text(dlg, 1022), "0.000000");
}

// Every control a user works has a tooltip, in Japanese with an English gloss.
TEST_F(ExtrasPanelTest, EveryControlHasATooltip) {
  for (int id : {res::IDD_EMITTER_EXTRAS, res::IDD_TEXTURES}) {
    const res::DialogResource* d = res::FindDialog(id);
    ASSERT_NE(d, nullptr);
    for (std::size_t i = 0; i < d->count; ++i) {
      const res::DialogControl& c = d->controls[i];
      if (c.kind == res::ControlKind::Static) continue;
      ASSERT_NE(c.tip, nullptr) << id << " " << c.id;
      EXPECT_NE(plat::EnglishText(c.tip), c.tip) << id << " " << c.id;
    }
  }
}

// The look's boxes start their extras with the documented keys, and every
// field writes the chosen key, point or value of the edited emitter.
TEST_F(ExtrasPanelTest, LookControlsWriteTheEditedEmittersExtras) {
  SetEditEmitterIndex(3);
  plat::HWND dlg = Open();
  Click(dlg, 1036);
  const EmitterExtras& x = Extras(3);
  ASSERT_EQ(x.colorKeyCount, 2);
  EXPECT_EQ(x.colorKeys[0], (glfx::ColorKey{0.0f, {1.0f, 1.0f, 1.0f, 1.0f}}));
  EXPECT_EQ(x.colorKeys[1], (glfx::ColorKey{1.0f, {1.0f, 1.0f, 1.0f, 0.0f}}));
  EXPECT_EQ(Selection(dlg, 1037, plat::LB_GETCURSEL), 0) << "the first key is chosen";
  EXPECT_EQ(Text(dlg, 1044), "1.000000");
  Click(dlg, 1052);
  ASSERT_EQ(x.sizeKeyCount, 2);
  EXPECT_EQ(x.sizeKeys[0], (glfx::SizeKey{0.0f, 1.0f}));
  EXPECT_EQ(x.sizeKeys[1], (glfx::SizeKey{1.0f, 1.0f}));
  Click(dlg, 1046);
  Click(dlg, 1058);
  Click(dlg, 1063);

  struct Case {
    int select;  // a key (1037) or point (1053) chosen first, 0: none
    int row;
    int control;
    const char* text;
    double expected;
    double (*read)(const EmitterExtras&);
  };
  const Case cases[] = {
      {1037, 0, 1040, "0.25", 0.25, [](const EmitterExtras& e) { return double(e.colorKeys[0].t); }},
      {1037, 0, 1041, "0.5", 0.5, [](const EmitterExtras& e) { return double(e.colorKeys[0].color.r); }},
      {1037, 1, 1042, "0.75", 0.75, [](const EmitterExtras& e) { return double(e.colorKeys[1].color.g); }},
      {1037, 1, 1043, "0.125", 0.125, [](const EmitterExtras& e) { return double(e.colorKeys[1].color.b); }},
      {1037, 1, 1044, "0.5", 0.5, [](const EmitterExtras& e) { return double(e.colorKeys[1].color.a); }},
      {1037, 1, 1040, "0.8", 0.8, [](const EmitterExtras& e) { return double(e.colorKeys[1].t); }},
      {0, 0, 1047, "0.2", 0.2, [](const EmitterExtras& e) { return double(e.colorRandom.r); }},
      {0, 0, 1048, "0.3", 0.3, [](const EmitterExtras& e) { return double(e.colorRandom.g); }},
      {0, 0, 1049, "0.4", 0.4, [](const EmitterExtras& e) { return double(e.colorRandom.b); }},
      {0, 0, 1050, "0.6", 0.6, [](const EmitterExtras& e) { return double(e.colorRandom.a); }},
      {1053, 1, 1057, "2.5", 2.5, [](const EmitterExtras& e) { return double(e.sizeKeys[1].value); }},
      {1053, 1, 1056, "0.7", 0.7, [](const EmitterExtras& e) { return double(e.sizeKeys[1].t); }},
      {1053, 0, 1057, "0.5", 0.5, [](const EmitterExtras& e) { return double(e.sizeKeys[0].value); }},
      {0, 0, 1059, "-30", -30.0, [](const EmitterExtras& e) { return e.rotation.start[0]; }},
      {0, 0, 1060, "45", 45.0, [](const EmitterExtras& e) { return e.rotation.start[1]; }},
      {0, 0, 1061, "-90", -90.0, [](const EmitterExtras& e) { return e.rotation.spin[0]; }},
      {0, 0, 1062, "180", 180.0, [](const EmitterExtras& e) { return e.rotation.spin[1]; }},
      {0, 0, 1064, "4", 4.0, [](const EmitterExtras& e) { return double(e.flipbook.columns); }},
      {0, 0, 1065, "2", 2.0, [](const EmitterExtras& e) { return double(e.flipbook.rows); }},
      {0, 0, 1066, "12", 12.0, [](const EmitterExtras& e) { return e.flipbook.fps; }},
  };
  for (const Case& c : cases) {
    if (c.select) Select(dlg, c.select, c.row);
    Type(dlg, c.control, c.text);
    EXPECT_FLOAT_EQ(static_cast<float>(c.read(x)), static_cast<float>(c.expected)) << c.control << " " << c.text;
  }
  Click(dlg, 1067);
  Click(dlg, 1068);
  EXPECT_TRUE(x.hasColorRandom);
  EXPECT_TRUE(x.hasRotation);
  EXPECT_TRUE(x.hasFlipbook);
  EXPECT_TRUE(x.flipbook.randomStart);
  EXPECT_FALSE(x.flipbook.loop);
  for (int slot = 0; slot < EMITTER_MAX; ++slot)
    if (slot != 3) EXPECT_FALSE(glfx::HasExtras(Extras(slot))) << slot;

  // Choosing a key shows it; the dump names the chosen key and point.
  Select(dlg, 1037, 0);
  EXPECT_EQ(Text(dlg, 1040), "0.250000");
  EXPECT_EQ(Text(dlg, 1041), "0.500000");
  for (const plat::DialogSnapshot& d : plat::ListDialogs()) {
    if (d.hwnd != dlg) continue;
    bool gradient = false, curve = false;
    for (const auto& [id, row] : d.selections) {
      if (id == 1037) gradient = row == 0;
      if (id == 1053) curve = row == 0;
    }
    EXPECT_TRUE(gradient);
    EXPECT_TRUE(curve);
  }

  // Boxes switched off leave no trace of their extras.
  for (int box : {1036, 1046, 1052, 1058, 1063}) Click(dlg, box);
  EXPECT_FALSE(glfx::HasExtras(x));
  EXPECT_EQ(Text(dlg, 1040), "") << "no key is there to edit";
}

// Typed look values are clamped: colours to 0..1, sizes to 0 and up, a key's
// t between its neighbours, the flipbook's grid to 1..64, angles to finite numbers.
TEST_F(ExtrasPanelTest, LookValuesAreClampedAndKeysKeepTheirOrder) {
  plat::HWND dlg = Open();
  for (int box : {1036, 1046, 1052, 1058, 1063}) Click(dlg, box);
  Click(dlg, 1038);  // a third key, halfway, chosen
  ASSERT_EQ(Extras(0).colorKeyCount, 3);
  EXPECT_FLOAT_EQ(Extras(0).colorKeys[1].t, 0.5f);
  EXPECT_EQ(Selection(dlg, 1037, plat::LB_GETCURSEL), 1);
  struct Case {
    int select, row, control;
    const char* text;
    double expected;
    double (*read)(const EmitterExtras&);
  };
  const Case cases[] = {
      {1037, 1, 1040, "2", 0.999, [](const EmitterExtras& e) { return double(e.colorKeys[1].t); }},
      {1037, 1, 1040, "-1", 0.001, [](const EmitterExtras& e) { return double(e.colorKeys[1].t); }},
      {1037, 0, 1040, "0.5", 0.0, [](const EmitterExtras& e) { return double(e.colorKeys[0].t); }},
      {1037, 2, 1040, "0", 0.002, [](const EmitterExtras& e) { return double(e.colorKeys[2].t); }},
      {1037, 1, 1041, "1.5", 1.0, [](const EmitterExtras& e) { return double(e.colorKeys[1].color.r); }},
      {1037, 1, 1044, "-0.5", 0.0, [](const EmitterExtras& e) { return double(e.colorKeys[1].color.a); }},
      {1037, 1, 1042, "nan", 0.0, [](const EmitterExtras& e) { return double(e.colorKeys[1].color.g); }},
      {0, 0, 1047, "7", 1.0, [](const EmitterExtras& e) { return double(e.colorRandom.r); }},
      {1053, 1, 1057, "-3", 0.0, [](const EmitterExtras& e) { return double(e.sizeKeys[1].value); }},
      {1053, 1, 1056, "0", 0.001, [](const EmitterExtras& e) { return double(e.sizeKeys[1].t); }},
      {1053, 1, 1056, "3", 1.0, [](const EmitterExtras& e) { return double(e.sizeKeys[1].t); }},
      {0, 0, 1059, "inf", 1.7976931348623157e308, [](const EmitterExtras& e) { return e.rotation.start[0]; }},
      {0, 0, 1061, "nan", 0.0, [](const EmitterExtras& e) { return e.rotation.spin[0]; }},
      {0, 0, 1064, "0", 1.0, [](const EmitterExtras& e) { return double(e.flipbook.columns); }},
      {0, 0, 1065, "100", 64.0, [](const EmitterExtras& e) { return double(e.flipbook.rows); }},
      {0, 0, 1066, "-2", 0.0, [](const EmitterExtras& e) { return e.flipbook.fps; }},
  };
  for (const Case& c : cases) {
    if (c.select) Select(dlg, c.select, c.row);
    Type(dlg, c.control, c.text);
    EXPECT_NEAR(c.read(Extras(0)), c.expected, 1e-6 * std::max(1.0, std::abs(c.expected)))
        << c.control << " \"" << c.text << "\"";
    EXPECT_EQ(Text(dlg, c.control), c.text) << "the field keeps what is typed";
    EXPECT_EQ(CanonicalExtras(Extras(0)), Extras(0)) << c.control;
  }
  for (int i = 1; i < Extras(0).colorKeyCount; ++i) EXPECT_LT(Extras(0).colorKeys[i - 1].t, Extras(0).colorKeys[i].t);
}

// Keys in any order, any number and any range come out canonical: 0 or 2..8
// keys, t strictly rising within 0..1, colours in 0..1, sizes 0 and up.
TEST_F(ExtrasPanelTest, CanonicalFormMakesNoBadKeyOrder) {
  struct Case {
    const char* name;
    int count;
    std::vector<float> ts;
    int expectedCount;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"one key is none", 1, {0.5f}, 0},
      {"reversed", 3, {1.0f, 0.5f, 0.0f}, 3},
      {"all the same", 8, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, 8},
      {"all at the end", 8, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 8},
      {"outside and not numbers", 4, {-3.0f, nan, 7.0f, 0.5f}, 4},
      {"too many", 12, {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}, 8},
      {"negative count", -4, {}, 0},
  };
  for (const Case& c : cases) {
    EmitterExtras x;
    x.colorKeyCount = c.count;
    x.sizeKeyCount = c.count;
    for (std::size_t i = 0; i < c.ts.size(); ++i) {
      x.colorKeys[i] = {c.ts[i], {2.0f, -1.0f, nan, 0.5f}};
      x.sizeKeys[i] = {c.ts[i], -1.0f};
    }
    const EmitterExtras y = CanonicalExtras(x);
    ASSERT_EQ(y.colorKeyCount, c.expectedCount) << c.name;
    ASSERT_EQ(y.sizeKeyCount, c.expectedCount) << c.name;
    for (int i = 0; i < y.colorKeyCount; ++i) {
      EXPECT_GE(y.colorKeys[i].t, 0.0f) << c.name;
      EXPECT_LE(y.colorKeys[i].t, 1.0f) << c.name;
      if (i > 0) EXPECT_LT(y.colorKeys[i - 1].t, y.colorKeys[i].t) << c.name << " " << i;
      if (i > 0) EXPECT_LT(y.sizeKeys[i - 1].t, y.sizeKeys[i].t) << c.name << " " << i;
      EXPECT_EQ(y.colorKeys[i].color, (glfx::Color{1.0f, 0.0f, 0.0f, 0.5f})) << c.name;
      EXPECT_EQ(y.sizeKeys[i].value, 0.0f) << c.name;
    }
    for (int i = y.colorKeyCount; i < glfx::CURVE_KEYS_MAX; ++i) {
      EXPECT_EQ(y.colorKeys[i], glfx::ColorKey{}) << c.name;
      EXPECT_EQ(y.sizeKeys[i], glfx::SizeKey{}) << c.name;
    }
    EXPECT_EQ(CanonicalExtras(y), y) << c.name << ": canonical stays canonical";
  }
  // The boxes that are off hold their defaults; a flipbook's grid and rate stay in range.
  EmitterExtras x;
  x.colorRandom = {0.0f, 0.0f, 0.0f, 0.0f};
  x.rotation.spin[1] = 90.0;
  x.flipbook.columns = 8;
  EXPECT_FALSE(glfx::HasExtras(CanonicalExtras(x)));
  x.hasFlipbook = true;
  x.flipbook = {0, 65, std::nan(""), true, false};
  const EmitterExtras y = CanonicalExtras(x);
  EXPECT_EQ(y.flipbook.columns, 1);
  EXPECT_EQ(y.flipbook.rows, 64);
  EXPECT_EQ(y.flipbook.fps, 0.0);
}

// Keys and points: added next to the chosen one up to 8, removed down to 2,
// with a message at each limit; a script chooses one by its index.
TEST_F(ExtrasPanelTest, KeysAndPointsAreAddedAndRemovedWithinTheirLimits) {
  plat::HWND dlg = Open();
  Click(dlg, 1038);
  EXPECT_EQ(Extras(0).colorKeyCount, 0) << "no gradient to add to";
  EXPECT_EQ(Text(dlg, 1035), "先に「寿命で色を変える」をオンにしてください");
  struct Case {
    int box, control, add, remove, message;
    int32_t EmitterExtras::*count;
    const char* full;
    const char* least;
  };
  const Case cases[] = {
      {1036, 1037, 1038, 1039, 1035, &EmitterExtras::colorKeyCount, "キーは 8 個までです", "キーは 2 個より少なくできません"},
      {1052, 1053, 1054, 1055, 1035, &EmitterExtras::sizeKeyCount, "点は 8 個までです", "点は 2 個より少なくできません"},
  };
  for (const Case& c : cases) {
    Click(dlg, c.box);
    std::string error;
    EXPECT_FALSE(plat::SelectControlItem(dlg, c.control, 2, error)) << "two keys only";
    for (int i = 0; i < 10; ++i) Click(dlg, c.add);
    EXPECT_EQ(Extras(0).*c.count, glfx::CURVE_KEYS_MAX);
    EXPECT_EQ(Text(dlg, c.message), c.full);
    EXPECT_EQ(Selection(dlg, c.control, plat::LB_GETCOUNT), glfx::CURVE_KEYS_MAX);
    Select(dlg, c.control, 7);
    for (int i = 0; i < 10; ++i) Click(dlg, c.remove);
    EXPECT_EQ(Extras(0).*c.count, glfx::CURVE_KEYS_MIN);
    EXPECT_EQ(Text(dlg, c.message), c.least);
    EXPECT_EQ(CanonicalExtras(Extras(0)), Extras(0));
  }
  // The added key takes the colour the gradient has where it goes: halfway
  // between red-less opaque white at 0 and half-clear white at 0.5.
  Select(dlg, 1037, 0);
  Type(dlg, 1041, "0");
  Click(dlg, 1038);
  EXPECT_FLOAT_EQ(Extras(0).colorKeys[1].t, 0.25f);
  EXPECT_FLOAT_EQ(Extras(0).colorKeys[1].color.r, 0.5f);
  EXPECT_FLOAT_EQ(Extras(0).colorKeys[1].color.a, 0.75f);
}

// Reset takes the look back to nothing too.
TEST_F(ExtrasPanelTest, ResetClearsTheLook) {
  plat::HWND dlg = Open();
  for (int box : {1036, 1046, 1052, 1058, 1063}) Click(dlg, box);
  Type(dlg, 1064, "4");
  ASSERT_TRUE(glfx::HasLook(Extras(0)));
  Click(dlg, 1033);
  EXPECT_FALSE(glfx::HasExtras(Extras(0)));
  EXPECT_FALSE(Checked(dlg, 1036));
  EXPECT_EQ(Selection(dlg, 1037, plat::LB_GETCOUNT), 0);
  EXPECT_EQ(Text(dlg, 1064), "1");
}

}  // namespace
