// For module tests: the platform started headless, the editor holding the
// input, and the keyboard and mouse modules reading it, with nothing held.
#pragma once

#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/input/input_device.h"
#include "platform/platform.h"

namespace testsupport {

// The devices only check that a window is given; any address will do.
inline plat::HWND StandInWindow() {
  static int standIn = 0;
  return reinterpret_cast<plat::HWND>(&standIn);
}

inline void StartHeadlessInput(plat::Options options = {}) {
  options.headless = true;
  ASSERT_TRUE(plat::Startup(options));
  plat::SetInputFocusForTesting(1);
  ASSERT_EQ(InitKeyboard(nullptr, StandInWindow()), S_OK);
  ASSERT_EQ(InitMouse(nullptr, StandInWindow()), S_OK);
  plat::RawReleaseAll();
  plat::TakeRawWheel();
  for (int i = 0; i < 2; ++i) {  // tables settle: nothing held, nothing triggered, no movement
    UpdateKeyboard();
    UpdateMouse();
  }
}

inline void StopHeadlessInput() {
  plat::RawReleaseAll();
  UninitMouse();
  UninitKeyboard();
  plat::SetInputFocusForTesting(-1);
  plat::Shutdown();
}

}  // namespace testsupport
