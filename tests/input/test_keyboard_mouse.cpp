/*
 * Drives the keyboard and mouse modules through the headless platform's raw input calls, then
 * checks the state they report frame by frame. Each test feeds raw key, button, cursor or wheel
 * events, runs one update per frame, and then reads the getters, so the input is sampled only when
 * an update runs. A focus hook takes the editor's input away and gives it back, to check that
 * nothing held goes on acting in the meantime. Setup failures are forced one step at a time to
 * check the warning each one shows, and that updates still run afterwards.
 */
#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/input/input_device.h"
#include "platform/os/os.h"
#include "platform/platform.h"
#include "tests/support/headless_input.h"

namespace {

// The raw devices are driven directly; the window's focus is forced on or off.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::StartHeadlessInput(); }
  void TearDown() override { testsupport::StopHeadlessInput(); }
  static plat::HWND Window() { return testsupport::StandInWindow(); }
  // One simulated frame: both devices sample the raw state once.
  static void Frame() {
    UpdateKeyboard();
    UpdateMouse();
  }
};

// Runs first in its process: the mouse's first reading measures from (0, 0).
TEST(MouseFirstReading, MovementStartsFromTheOrigin) {
  // This test starts the platform itself rather than through the fixture, and it passes the
  // address of a local int as the window handle.
  plat::Options options;
  options.headless = true;
  ASSERT_TRUE(plat::Startup(options));
  plat::SetInputFocusForTesting(1);
  int stand = 0;
  ASSERT_EQ(InitMouse(nullptr, reinterpret_cast<plat::HWND>(&stand)), S_OK);
  plat::RawCursor(640, 360);
  UpdateMouse();
  // Movement is previous minus current, and the previous position starts at the origin: 0 − 640 =
  // −640.
  EXPECT_EQ(GetMouseMoveX(), -640);
  EXPECT_EQ(GetMouseMoveY(), -360);
  EXPECT_EQ(GetMouseX(), 640);
  EXPECT_EQ(GetMouseY(), 360);
  UninitMouse();
  plat::SetInputFocusForTesting(-1);
  plat::Shutdown();
}

TEST_F(InputTest, KeyHeldForAHundredFrames) {
  plat::RawKeyEvent(DIK_W, true);
  for (int frame = 1; frame <= 100; ++frame) {
    Frame();
    EXPECT_TRUE(GetKeyboardPress(DIK_W)) << frame;
    // Trigger and repeat are true only on frame 1; holding the key for the other 99 frames gives
    // no repeat.
    EXPECT_EQ(GetKeyboardTrigger(DIK_W), frame == 1) << frame;
    EXPECT_EQ(GetKeyboardRepeat(DIK_W), frame == 1) << frame;
    EXPECT_FALSE(GetKeyboardRelease(DIK_W)) << frame;
    // Asking twice in one frame must give the same answer, so a query does not consume the event.
    EXPECT_TRUE(GetKeyboardTrigger(DIK_W) == GetKeyboardTrigger(DIK_W));  // every asker gets the same answer
  }
  plat::RawKeyEvent(DIK_W, false);
  Frame();
  EXPECT_FALSE(GetKeyboardPress(DIK_W));
  EXPECT_TRUE(GetKeyboardRelease(DIK_W));
  Frame();
  // Release lasts one frame only.
  EXPECT_FALSE(GetKeyboardRelease(DIK_W));
  EXPECT_FALSE(GetKeyboardPress(DIK_UP));  // 200, not the window system's code for the up arrow
}

// A press and release between updates are both lost, because an update sees only the state at the
// time it runs.
TEST_F(InputTest, TapBetweenTwoUpdatesIsNotSeen) {
  plat::RawKeyEvent(DIK_SPACE, true);
  plat::RawKeyEvent(DIK_SPACE, false);
  plat::RawMouseButton(0, true);
  plat::RawMouseButton(0, false);
  Frame();
  EXPECT_FALSE(GetKeyboardPress(DIK_SPACE));
  EXPECT_FALSE(GetKeyboardTrigger(DIK_SPACE));
  EXPECT_FALSE(GetMouseTrigger(0));
}

// While the editor does not have the input nothing is held, nothing moves and
// nothing turns, so no held key or button goes on acting in the background.
TEST_F(InputTest, NothingIsHeldWhileTheEditorHasNoInput) {
  plat::RawKeyEvent(DIK_A, true);
  plat::RawMouseButton(1, true);
  plat::RawCursor(100, 100);
  Frame();
  plat::RawCursor(110, 95);
  Frame();
  ASSERT_TRUE(GetKeyboardPress(DIK_A));
  // The cursor went from 100 to 110, and previous minus current is 100 − 110 = −10.
  ASSERT_EQ(GetMouseMoveX(), -10);
  ASSERT_TRUE(GetMousePress(1));

  // Focus 0 takes the input away from the editor.
  plat::SetInputFocusForTesting(0);
  plat::RawCursor(300, 300);
  plat::RawMouseWheel(120);
  plat::RawKeyEvent(DIK_B, true);  // a tap while away does nothing
  plat::RawKeyEvent(DIK_B, false);
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_FALSE(GetKeyboardPress(DIK_A)) << i;
    EXPECT_FALSE(GetKeyboardTrigger(DIK_A)) << i;
    EXPECT_FALSE(GetKeyboardRelease(DIK_A)) << i;
    EXPECT_FALSE(GetKeyboardRepeat(DIK_A)) << i;
    EXPECT_FALSE(GetKeyboardTrigger(DIK_B)) << i;
    EXPECT_FALSE(GetMousePress(1)) << i;
    EXPECT_EQ(GetMouseMoveX(), 0) << i;
    EXPECT_EQ(GetMouseMoveY(), 0) << i;
    EXPECT_EQ(GetMouseWheel(), 0) << i;
    EXPECT_EQ(GetMouseX(), 110) << "the cursor keeps its last position";
    EXPECT_EQ(GetMouseY(), 95);
  }

  // Back, with A and the right button still down: a fresh press, seen once.
  plat::SetInputFocusForTesting(1);
  Frame();  // the devices are acquired again; this frame still reads nothing
  EXPECT_FALSE(GetKeyboardPress(DIK_A));
  // A is read as down with no held state before it, so it counts as a fresh trigger.
  Frame();
  EXPECT_TRUE(GetKeyboardPress(DIK_A));
  EXPECT_TRUE(GetKeyboardTrigger(DIK_A));
  EXPECT_TRUE(GetKeyboardRepeat(DIK_A));
  EXPECT_TRUE(GetMouseTrigger(1));
  EXPECT_EQ(GetMouseX(), 300);
  EXPECT_EQ(GetMouseMoveX(), 0) << "the way travelled while away is not a movement";
  EXPECT_EQ(GetMouseWheel(), 0) << "wheel turned while the input was elsewhere is not delivered";
  plat::RawCursor(290, 300);
  Frame();
  EXPECT_FALSE(GetKeyboardTrigger(DIK_A));
  // The cursor moved from 300 to 290, so the movement is 300 − 290 = 10.
  EXPECT_EQ(GetMouseMoveX(), 10);
  plat::RawKeyEvent(DIK_A, false);
  plat::RawMouseButton(1, false);
}

TEST_F(InputTest, WheelStepsTruncateTowardZero) {
  struct Case {
    int raw, steps;
  };
  int total = GetMouseWheelTotal();
  // Every 40 raw units make one step, truncated toward zero: 120 gives 3, −240 gives −6, 119 gives
  // 2, −41 gives −1, and 30 and −39 give 0.
  for (const Case& c : {Case{120, 3}, Case{-240, -6}, Case{30, 0}, Case{-39, 0}, Case{119, 2}, Case{-41, -1}}) {
    plat::RawMouseWheel(c.raw);
    Frame();
    EXPECT_EQ(GetMouseWheel(), c.steps) << c.raw;
    total += c.steps;
    // The total moves only by whole steps, so the remainders dropped along the way never add up in
    // it.
    EXPECT_EQ(GetMouseWheelTotal(), total) << c.raw;
  }
  Frame();
  EXPECT_EQ(GetMouseWheel(), 0) << "a remainder is not carried over";
}

TEST_F(InputTest, MovementIsPreviousMinusCurrent) {
  plat::RawCursor(500, 300);
  Frame();
  plat::RawCursor(510, 295);  // 10 right, 5 up
  Frame();
  EXPECT_EQ(GetMouseMoveX(), -10);
  EXPECT_EQ(GetMouseMoveY(), 5);
  plat::RawCursor(-20, 900);  // outside the scene the position is still reported
  Frame();
  EXPECT_EQ(GetMouseX(), -20);
  EXPECT_EQ(GetMouseY(), 900);
}

TEST_F(InputTest, ButtonHoldReportsTriggerAndRepeatOnce) {
  plat::RawMouseButton(1, true);
  for (int frame = 1; frame <= 8; ++frame) {
    Frame();
    EXPECT_TRUE(GetMousePress(1));
    // A held button, like a held key, gives trigger and repeat on its first frame only.
    EXPECT_EQ(GetMouseTrigger(1), frame == 1);
    EXPECT_EQ(GetMouseRepeat(1), frame == 1);
  }
  plat::RawMouseButton(1, false);
  Frame();
  EXPECT_TRUE(GetMouseRelease(1));
}

// Each setup step is forced to fail in turn, first for the keyboard and then for the mouse. Each
// time, Init must return E_FAIL and show exactly one warning with that step's text and caption.
TEST(InputSetup, EachFailingStepWarnsAndFails) {
  plat::Options options;
  options.headless = true;
  ASSERT_TRUE(plat::Startup(options));
  int stand = 0;
  const auto hwnd = reinterpret_cast<plat::HWND>(&stand);
  struct Case {
    plat::InputSetupStep step;
    bool mouse;
    const char* text;
  };
  for (const Case& c : {
           Case{plat::InputSetupStep::Create, false, "DirectInputオブジェクトが作れねぇ！"},
           Case{plat::InputSetupStep::CreateDevice, false, "キーボードデバイスを作成できませんでした。"},
           Case{plat::InputSetupStep::DataFormat, false, "キーボードのデータフォーマットを設定できませんでした。"},
           Case{plat::InputSetupStep::Cooperative, false, "キーボードの協調モードを設定できませんでした。"},
           Case{plat::InputSetupStep::Create, true, "DirectInputオブジェクトが作れねぇ！"},
           Case{plat::InputSetupStep::CreateDevice, true, "マウスがねぇ！"},
           Case{plat::InputSetupStep::DataFormat, true, "マウスのデータフォーマットを設定できませんでした。"},
           Case{plat::InputSetupStep::Cooperative, true, "マウスの協調モードを設定できませんでした。"},
       }) {
    // The count is taken first, so only the one new message is checked.
    const std::size_t before = plat::ShownMessages().size();
    plat::FailInputSetupForTesting(c.step);
    const HRESULT hr = c.mouse ? InitMouse(nullptr, hwnd) : InitKeyboard(nullptr, hwnd);
    EXPECT_EQ(hr, E_FAIL) << c.text;
    ASSERT_EQ(plat::ShownMessages().size(), before + 1) << c.text;
    EXPECT_EQ(plat::ShownMessages().back().text, c.text);
    EXPECT_EQ(plat::ShownMessages().back().caption, "警告！");
    // Without a working device the updates and queries still run without fault.
    UpdateKeyboard();
    UpdateMouse();
    EXPECT_FALSE(GetKeyboardPress(DIK_W));
    // Each failed device is uninitialised so the next case starts clean.
    if (c.mouse) UninitMouse();
    else UninitKeyboard();
  }
  // None clears the forced failure so that later tests set up normally.
  plat::FailInputSetupForTesting(plat::InputSetupStep::None);
  plat::Shutdown();
}

}  // namespace
