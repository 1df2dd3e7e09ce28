// The emitter list on the dialog host, without a window: its rows, its
// commands as undo steps, names typed and refused, and hide and solo as
// views that change neither the effect nor the simulation, only the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/effect.h"
#include "editor/effect_document.h"
#include "editor/menu.h"
#include "editor/panels/emitter_list_panel.h"
#include "editor/undo_history.h"
#include "particle/effect_instance.h"
#include "particle/emitter_view.h"
#include "platform/os/language.h"
#include "platform/ui/dialog.h"
#include "resources/resources.h"
#include "scene/sky_dome.h"
#include "tests/particle/particle_fixture.h"

namespace {

constexpr int LIST = 1001, NAME = 1002, ADD = 1003, DELETE = 1004, DUPLICATE = 1005, UP = 1006, DOWN = 1007,
              MESSAGE = 1010, HIDE = 1100, SOLO = 1140;

class EmitterListTest : public ParticleCoreTest {
 protected:
  int tableAtStart = 0;
  plat::HWND dlg = nullptr;
  void SetUp() override {
    ParticleCoreTest::SetUp();
    plat::DestroyAllDialogs();
    InitSkyDome();
    tableAtStart = g_nTextureCount;
    while (g_nTextureCount < 2) AddParticleTexture(GLIMMERLOOM_SOURCE_DIR "/tests/fixtures/images/picture.png");
    Fresh();
    OnMenuCommand(nullptr, 40102);
    dlg = plat::ListDialogs().back().hwnd;
  }
  void TearDown() override {
    TruncateParticleTextures(tableAtStart);
    UninitSkyDome();
    plat::DestroyAllDialogs();
    ParticleCoreTest::TearDown();
  }
  // Three emitters: slot 0 plain, slot 1 "Flame" with extras (a rate and its
  // own alpha blend), slot 2 with texture 1; slot 1 edited; a few updates played.
  static void Fresh() {
    InitEmitter();
    GetLiveInstance().Restart(5);
    AddEmitter();
    AddEmitter();
    glfx::EmitterExtras flame;
    flame.hasRate = true;
    flame.rate = 250.0;
    flame.blend = glfx::EmitterBlend::Alpha;
    GetLiveEffect().aExtras[1] = flame;
    SetEmitterName(1, "Flame");
    Emitter(2).textureIndex = 1;
    SetEditEmitterIndex(1);
    for (int k = 0; k < 5; ++k) Step();
    RefreshEmitterListPanel();
  }
  static void Click(plat::HWND dlg, int id) {
    std::string error;
    ASSERT_TRUE(plat::ClickControl(dlg, id, error)) << error;
  }
  static std::string Text(plat::HWND dlg, int id) {
    char text[1024];
    plat::GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
  }
  static int Selection(plat::HWND dlg) {
    return static_cast<int>(plat::SendMessageA(plat::GetDlgItem(dlg, LIST), plat::LB_GETCURSEL, 0, 0));
  }
  static bool Checked(plat::HWND dlg, int id) {
    return plat::SendMessageA(plat::GetDlgItem(dlg, id), plat::BM_GETCHECK, 0, 0) == plat::BST_CHECKED;
  }
  static std::vector<std::string> Rows(plat::HWND dlg) {
    for (const plat::DialogSnapshot& d : plat::ListDialogs())
      if (d.hwnd == dlg)
        for (const auto& [id, rows] : d.items)
          if (id == LIST) return rows;
    return {};
  }
  static std::vector<int> OwnersAlive() {
    std::vector<int> owners;
    const glfx::Instance& in = GetLiveInstance();
    for (int i = 0; i < in.Capacity(); ++i)
      if (in.Pool()[i].life != 0) owners.push_back(in.Owner(i));
    return owners;
  }
  static int Count(const std::vector<int>& v, int x) { return static_cast<int>(std::count(v.begin(), v.end(), x)); }
};

// The rows: every slot in use in slot order (slot, name, blend as columns,
// the texture as the thumbnail), the edited emitter's row selected; a row
// chosen is the edited emitter.
TEST_F(EmitterListTest, RowsShowTheEmittersInUseAndAChosenRowIsEdited) {
  EXPECT_EQ(plat::ListDialogs().back().dialog, res::IDD_EMITTER_LIST);
  EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"0\tEmitter 0\tエフェクト", "1\tFlame\tアルファ",
                                                 "2\tEmitter 2\tエフェクト"}));
  EXPECT_EQ(Selection(dlg), 1);
  EXPECT_EQ(Text(dlg, NAME), "Flame");
  Emitter(1).inUse = 0;  // a gap: rows count rows shown, not slots
  PutEmitter(5, glfx::DefaultEmitter());
  RefreshEmitterListPanel();
  EXPECT_EQ(Rows(dlg).size(), 3u);
  EXPECT_EQ(Rows(dlg)[2], "5\tEmitter 5\tエフェクト");
  EXPECT_EQ(Selection(dlg), -1) << "the edited slot holds no emitter";
  std::string error;
  ASSERT_TRUE(plat::SelectControlItem(dlg, LIST, 2, error)) << error;
  EXPECT_EQ(GetEditEmitterIndex(), 5);
  EXPECT_EQ(Text(dlg, NAME), "Emitter 5");
  // The toggles of rows past the last are hidden, and take no click.
  EXPECT_FALSE(plat::ClickControl(dlg, HIDE + 3, error));
  EXPECT_NE(error.find("hidden"), std::string::npos) << error;
  EXPECT_TRUE(plat::ClickControl(dlg, HIDE + 2, error)) << error;
  EXPECT_TRUE(IsEmitterHidden(5));
  plat::SetLanguage(plat::Language::English);
  RefreshEmitterListPanel();
  EXPECT_EQ(Rows(dlg)[0], "0\tEmitter 0\tEffect");
  EXPECT_EQ(Text(dlg, ADD), "Add");
  plat::SetLanguage(plat::Language::Default);
}

// Each command changes the effect as a user expects in one undo step, which
// undo takes back exactly (records, extras, names, count, edit index) and
// redo does again.
TEST_F(EmitterListTest, CommandsAreOneUndoStepEach) {
  const glfx::EmitterExtras flame = GetLiveEffect().aExtras[1];
  const EMITTER slot1 = Emitter(1), slot2 = Emitter(2);
  auto same = [](const EMITTER& a, const EMITTER& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct Case {
    const char* what;
    int button;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"add selects the new emitter", ADD,
       [&] {
         EXPECT_EQ(GetEmitterNum(), 4);
         EXPECT_TRUE(Emitter(3).inUse);
         EXPECT_EQ(GetEditEmitterIndex(), 3);
         EXPECT_EQ(GetEmitterShownName(3), "Emitter 3");
         EXPECT_EQ(Selection(dlg), 3);
       }},
      {"delete frees the slot and its particles go", DELETE,
       [&] {
         EXPECT_EQ(GetEmitterNum(), 2);
         EXPECT_FALSE(Emitter(1).inUse);
         EXPECT_EQ(GetEmitterName(1), "");
         EXPECT_EQ(GetEditEmitterIndex(), 2) << "the next row";
         EXPECT_EQ(Rows(dlg).size(), 2u);
         EXPECT_EQ(Selection(dlg), 1);
         ASSERT_GT(Count(OwnersAlive(), 1), 0);
         Step();
         EXPECT_EQ(Count(OwnersAlive(), 1), 0);
       }},
      {"duplicate copies record, extras and name into the lowest free slot", DUPLICATE,
       [&] {
         EXPECT_EQ(GetEmitterNum(), 4);
         EXPECT_TRUE(same(Emitter(3), slot1));
         EXPECT_TRUE(GetLiveEffect().aExtras[3] == flame);
         EXPECT_EQ(GetEmitterName(3), "Flame copy");
         EXPECT_EQ(GetEditEmitterIndex(), 3);
       }},
      {"move up exchanges the slot with the row above", UP,
       [&] {
         EXPECT_TRUE(same(Emitter(0), slot1));
         EXPECT_TRUE(GetLiveEffect().aExtras[0] == flame);
         EXPECT_TRUE(GetLiveEffect().aExtras[1] == glfx::EmitterExtras{});
         EXPECT_EQ(GetEmitterName(0), "Flame");
         EXPECT_EQ(GetEmitterName(1), "");
         EXPECT_EQ(GetEditEmitterIndex(), 0);
         EXPECT_EQ(Selection(dlg), 0);
         EXPECT_EQ(GetEmitterNum(), 3);
         // The running particles went with their emitter.
         const glfx::Instance& in = GetLiveInstance();
         for (int i = 0; i < in.Capacity(); ++i)
           if (in.Pool()[i].life != 0 && in.Extras()[i].slot >= 0) EXPECT_EQ(in.Extras()[i].slot, 0) << i;
       }},
      {"move down exchanges the slot with the row below", DOWN,
       [&] {
         EXPECT_TRUE(same(Emitter(2), slot1));
         EXPECT_TRUE(same(Emitter(1), slot2));
         EXPECT_EQ(GetEmitterName(2), "Flame");
         EXPECT_EQ(GetEditEmitterIndex(), 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    const EFFECT before = CaptureEffect("");
    InitUndoHistory(before);
    Click(dlg, c.button);
    EXPECT_EQ(Text(dlg, MESSAGE), "");
    c.check();
    RecordEffectStep(CaptureEffect(""), EDIT_GESTURE{});
    EXPECT_EQ(UndoSteps(), 1u);
    const EFFECT after = CaptureEffect("");
    // Every live particle with extras follows the emitter that has them, wherever it is.
    auto followed = [&] {
      const glfx::Instance& in = GetLiveInstance();
      for (int i = 0; i < in.Capacity(); ++i) {
        const int s = in.Extras()[i].slot;
        if (in.Pool()[i].life != 0 && s >= 0 && !(GetLiveEffect().aExtras[s] == flame)) return false;
      }
      return true;
    };
    EXPECT_TRUE(followed());
    ASSERT_TRUE(UndoEffect());
    EXPECT_TRUE(SameEffect(CaptureEffect(""), before));
    EXPECT_EQ(GetEmitterName(1), "Flame");
    EXPECT_TRUE(followed()) << "undone";
    ASSERT_TRUE(RedoEffect());
    EXPECT_TRUE(SameEffect(CaptureEffect(""), after));
    EXPECT_TRUE(followed()) << "redone";
  }
}

// What cannot be done is refused with a message in the panel, and nothing changes.
TEST_F(EmitterListTest, RefusedCommandsSayWhyAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int button;
    const char* message;
  };
  auto full = [] {
    while (GetEmitterNum() < EMITTER_MAX) AddEmitter();
  };
  const Case cases[] = {
      {"duplicate with 32 in use", full, DUPLICATE, "空きスロットがありません (EMITTER は 32 個までです)"},
      {"add with 32 in use", full, ADD, "空きスロットがありません (EMITTER は 32 個までです)"},
      {"the first row up", [] { SetEditEmitterIndex(0); }, UP, "これより上には動かせません"},
      {"the last row down", [] { SetEditEmitterIndex(2); }, DOWN, "これより下には動かせません"},
      {"delete of a free slot", [] { SetEditEmitterIndex(7); }, DELETE, "選んだスロットには EMITTER がありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    c.arrange();
    const EFFECT before = CaptureEffect("");
    InitUndoHistory(before);
    Click(dlg, c.button);
    EXPECT_EQ(Text(dlg, MESSAGE), c.message);
    EXPECT_TRUE(SameEffect(CaptureEffect(""), before));
    RecordEffectStep(CaptureEffect(""), EDIT_GESTURE{});
    EXPECT_EQ(UndoSteps(), 0u);
  }
  plat::SetLanguage(plat::Language::English);
  EXPECT_EQ(Text(dlg, MESSAGE), "The selected slot holds no EMITTER");
  plat::SetLanguage(plat::Language::Default);
}

// A name of 1 to 64 characters (not bytes) is taken as typed, one undo step;
// an empty or longer one, or one with a control character, is refused with
// a message naming the name kept.
TEST_F(EmitterListTest, NamesAreTypedAndBadOnesRefused) {
  std::string sixtyFour;
  for (int i = 0; i < 64; ++i) sixtyFour += "炎";
  // A refusal says which name the emitter keeps: after 64 characters typed, the 65th keeps those 64.
  const std::string tooLong = "名前は 1 文字から 64 文字までです", control = "名前に制御文字は使えません";
  struct Case {
    std::string typed;
    const char* refused;  // the message's reason, or null when taken
  };
  // (Typed letter by letter: a control character comes first, or the letters before it are a name.)
  const Case cases[] = {{"煙 smoke", nullptr},         {"", tooLong.c_str()},          {sixtyFour, nullptr},
                        {sixtyFour + "x", tooLong.c_str()}, {"\tb", control.c_str()}, {"\x7fz", control.c_str()},
                        {"x", nullptr}};
  std::string name = "Flame";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const bool taken = c.refused == nullptr;
    InitUndoHistory(CaptureEffect(""));
    std::string error;
    ASSERT_TRUE(plat::TypeIntoControl(dlg, NAME, c.typed, error)) << error;
    if (taken) name = c.typed;
    EXPECT_EQ(GetEmitterName(1), name);
    // A long name kept is shown by its first 20 characters.
    const std::string kept = name == sixtyFour ? sixtyFour.substr(0, 20 * 3) + "…" : name;
    EXPECT_EQ(Text(dlg, MESSAGE), taken ? "" : std::string(c.refused) + " (「" + kept + "」のままです)");
    RefreshEmitterListPanel();
    EXPECT_EQ(Rows(dlg)[1], "1\t" + name + "\tアルファ");
    EXPECT_EQ(Text(dlg, NAME), c.typed) << "the field keeps what was typed";
    RecordEffectStep(CaptureEffect(""), EDIT_GESTURE{});
    EXPECT_EQ(UndoSteps(), taken ? 1u : 0u) << "typed letter by letter, still one step";
  }
  // An undo brings the name back into the field; typing the slot's default name keeps none.
  ASSERT_TRUE(UndoEffect());
  RefreshEmitterListPanel();
  EXPECT_EQ(Text(dlg, NAME), sixtyFour);
  std::string error;
  ASSERT_TRUE(plat::TypeIntoControl(dlg, NAME, "Emitter 1", error)) << error;
  EXPECT_EQ(GetEmitterName(1), "");
}

// Hide and solo change what is drawn, in the effect's pass and in the
// own-blend batches, and nothing else: no undo step, no change to the
// document, the same particles. New shows every emitter again.
TEST_F(EmitterListTest, HideAndSoloOnlyChangeWhatIsDrawn) {
  InitEffectDocument();
  const EFFECT before = CaptureEffect("");
  auto drawn = [this] {
    device->BeginScene();
    DrawParticle();
    device->EndScene();
    const std::uint32_t calls = device->Recorded().drawCalls;
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return static_cast<int>(calls);
  };
  const std::vector<int> owners = OwnersAlive();
  const int n0 = Count(owners, 0), n1 = Count(owners, 1), n2 = Count(owners, 2);
  ASSERT_GT(n1, n0) << "slot 1's own-blend particles are drawn in their own batch";
  ASSERT_EQ(drawn(), n0 + n1 + n2);
  struct Case {
    std::vector<int> clicks;  // toggle ids
    int expected;
  };
  const Case cases[] = {
      {{HIDE + 1}, n0 + n2},
      {{HIDE + 0, HIDE + 2}, n1},
      {{SOLO + 2}, n2},
      {{SOLO + 0, SOLO + 1}, n0 + n1},
      {{SOLO + 1, HIDE + 1}, 0},
      {{}, n0 + n1 + n2},
  };
  for (const Case& c : cases) {
    ResetEmitterViews();
    RefreshEmitterListPanel();
    for (int id : c.clicks) Click(dlg, id);
    for (int id : c.clicks) EXPECT_TRUE(Checked(dlg, id)) << id;
    EXPECT_EQ(drawn(), c.expected) << ::testing::PrintToString(c.clicks);
    EXPECT_EQ(OwnersAlive(), owners) << "the pool is untouched";
  }
  EXPECT_TRUE(SameEffect(CaptureEffect(""), before));
  UpdateEffectDocument();
  EXPECT_FALSE(IsEffectChanged());
  RecordEffectStep(CaptureEffect(""), EDIT_GESTURE{});
  EXPECT_EQ(UndoSteps(), 0u);
  NewEffect();
  for (int s = 0; s < EMITTER_MAX; ++s) EXPECT_TRUE(IsEmitterShown(s)) << s;
  RefreshEmitterListPanel();
  EXPECT_FALSE(Checked(dlg, SOLO + 1));
}

// However slots are freed and filled again (list commands, undo, redo, a
// .bin read over the edited slot), a free slot is neither hidden nor soloed,
// and with no flag on a used slot every emitter is drawn. First the case
// once seen: Add, solo the new row, Undo left every emitter undrawn.
TEST_F(EmitterListTest, FreedSlotsAreNeitherHiddenNorSoloed) {
  auto flagsTrue = [](const char* when) {
    bool anyFlag = false;
    for (int s = 0; s < EMITTER_MAX; ++s) {
      const bool used = Emitter(s).inUse != 0;
      if (!used) EXPECT_FALSE(IsEmitterHidden(s) || IsEmitterSolo(s)) << when << ": free slot " << s;
      anyFlag = anyFlag || IsEmitterHidden(s) || IsEmitterSolo(s);
    }
    if (!anyFlag) {
      EXPECT_TRUE(AllEmittersShown()) << when;
      for (int s = 0; s < EMITTER_MAX; ++s) EXPECT_TRUE(IsEmitterShown(s)) << when << ": slot " << s;
    }
  };
  InitUndoHistory(CaptureEffect(""));
  Click(dlg, ADD);  // slot 3, row 3
  RecordEffectStep(CaptureEffect(""), EDIT_GESTURE{});
  Click(dlg, SOLO + 3);
  ASSERT_TRUE(IsEmitterSolo(3));
  ASSERT_TRUE(UndoEffect());
  flagsTrue("solo, then the Add undone");
  EXPECT_TRUE(IsEmitterShown(0) && IsEmitterShown(1) && IsEmitterShown(2));
  ASSERT_TRUE(RedoEffect());
  EXPECT_FALSE(IsEmitterSolo(3)) << "the slot filled again starts shown";
  flagsTrue("redone");

  // A record that is not in use written over a soloed slot (as a .bin read does) frees it.
  Click(dlg, SOLO + 2);
  Emitter(2) = EMITTER{};
  flagsTrue("a free record written over the soloed slot");

  // Many commands in a seeded random order.
  Fresh();
  ResetEmitterViews();
  InitUndoHistory(CaptureEffect(""));
  unsigned state = 12345;
  auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  const int commands[] = {ADD, DELETE, DUPLICATE, UP, DOWN};
  for (int step = 0; step < 400; ++step) {
    const unsigned what = next(10);
    const int rows = static_cast<int>(Rows(dlg).size());
    std::string error;
    if (what < 5) {
      plat::ClickControl(dlg, commands[what], error);
      RecordEffectStep(CaptureEffect(""), EDIT_GESTURE{});
    } else if (what < 7 && rows > 0) {
      const int row = static_cast<int>(next(static_cast<unsigned>(rows)));
      plat::ClickControl(dlg, (what == 5 ? HIDE : SOLO) + row, error);
    } else if (what < 9) {
      UndoEffect();
    } else {
      RedoEffect();
    }
    if (rows > 0 && next(3) == 0) plat::SelectControlItem(dlg, LIST, static_cast<int>(next(static_cast<unsigned>(rows))), error);
    RefreshEmitterListPanel();
    flagsTrue(("step " + std::to_string(step)).c_str());
    if (HasFailure()) break;
  }
}

// Menu item 40102 opens the emitter list; its texts have English glosses.
TEST(Menu, EmitterListItemOpensTheListAndSpeaksEnglish) {
  EXPECT_EQ(plat::EnglishText("EMITTER_LISTパネル"), "Emitter list");
  EXPECT_EQ(plat::EnglishText("複製"), "Duplicate");
  EXPECT_EQ(plat::EnglishText("エフェクト"), "Effect");
}

}  // namespace
