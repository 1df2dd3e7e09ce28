// Extreme raw input: sums that would overflow saturate, and the mouse
// getters convert every float to an int without undefined behaviour.
#include <gtest/gtest.h>

#include <climits>

#include "input/mouse.h"
#include "platform/input/input_device.h"
#include "tests/support/headless_input.h"

namespace {

class InputBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::StartHeadlessInput(); }
  void TearDown() override { testsupport::StopHeadlessInput(); }
};

TEST_F(InputBoundsTest, WheelSumsSaturateBothWays) {
  plat::RawMouseWheel(INT_MAX);
  plat::RawMouseWheel(INT_MAX);
  EXPECT_EQ(plat::TakeRawWheel(), INT_MAX);
  plat::RawMouseWheel(INT_MIN);
  plat::RawMouseWheel(-1);
  EXPECT_EQ(plat::TakeRawWheel(), INT_MIN);
  plat::RawMouseWheel(-120);
  plat::RawMouseWheel(240);
  EXPECT_EQ(plat::TakeRawWheel(), 120);
}

TEST_F(InputBoundsTest, ExtremeCursorJumpsAndWheelTotalsStayInTheIntRange) {
  plat::RawCursor(0, INT_MAX - 100);
  UpdateMouse();
  plat::RawCursor(0, -1000000);
  UpdateMouse();
  EXPECT_GT(GetMouseMoveY(), 0);  // a jump of more than the int range reads as its end
  plat::RawCursor(0, INT_MAX - 100);
  UpdateMouse();
  EXPECT_EQ(GetMouseMoveY(), INT_MIN);
  plat::RawCursor(0, 0);
  UpdateMouse();

  const int before = GetMouseWheelTotal();
  for (int i = 0; i < 50; ++i) {
    plat::RawMouseWheel(INT_MAX);
    UpdateMouse();
  }
  EXPECT_GT(GetMouseWheelTotal(), before);
  EXPECT_EQ(GetMouseWheelTotal(), INT_MAX);
}

}  // namespace
