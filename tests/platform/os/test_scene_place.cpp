// Where the window shows the scene: between the menu bar and the status line,
// 1:1 at the window's own size, scaled with its aspect kept otherwise, and
// never under either bar.
#include <gtest/gtest.h>

#include "platform/os/os.h"

TEST(ScenePlace, TheSceneSitsBetweenTheMenuBarAndTheStatusLine) {
  const int menu = plat::MenuBarHeight(), status = plat::StatusBarHeight();
  const plat::SceneRect exact = plat::PlaceScene(1280, 720 + menu + status);
  EXPECT_EQ(exact.x, 0);
  EXPECT_EQ(exact.y, menu);
  EXPECT_EQ(exact.width, 1280);
  EXPECT_EQ(exact.height, 720);

  const std::pair<int, int> sizes[] = {{1920, 1080}, {640, 480}, {320, 180 + menu + status}, {3000, 400}, {1, 1}};
  for (const auto& [w, h] : sizes) {
    const plat::SceneRect r = plat::PlaceScene(w, h);
    EXPECT_GE(r.y, menu) << w << "x" << h;
    if (h > menu + status) {
      EXPECT_LE(r.y + r.height, h - status) << w << "x" << h;
      EXPECT_LE(r.x + r.width, w) << w << "x" << h;
      EXPECT_NEAR(r.width / static_cast<double>(r.height), 1280.0 / 720.0, 0.02) << w << "x" << h;
    }
  }
}
