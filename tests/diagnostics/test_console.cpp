/*
 * Checks the console's life cycle through captured stdout: while no console exists, Printf returns
 * false and prints nothing; a second Create changes nothing; and a Create after Release attaches
 * again.
 */
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/console.h"

namespace {

TEST(Console, WritesOnlyWhileAttachedAndCutsLongTexts) {
  EXPECT_FALSE(CConsole::Printf("before create"));

  testing::internal::CaptureStdout();
  CConsole::Create();
  const bool first = CConsole::Printf("%s", "ab");
  const bool second = CConsole::Printf("c%dd", 1);  // no newline added: one console line
  CConsole::Create();                                // already attached: nothing changes
  // The 400-character text must arrive cut to exactly CONSOLE_TEXT_MAX characters.
  const bool third = CConsole::Printf("%s", std::string(400, 'z').c_str());
  CConsole::Release();
  const bool afterRelease = CConsole::Printf("gone");
  CConsole::Create();  // a new console after a release
  const bool again = CConsole::Printf("|again");
  CConsole::Release();
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_TRUE(third);
  EXPECT_FALSE(afterRelease);
  EXPECT_TRUE(again);
  EXPECT_EQ(out, "abc1d" + std::string(CONSOLE_TEXT_MAX, 'z') + "|again");
}

}  // namespace
