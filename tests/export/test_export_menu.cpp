// The export panel's menu item: right after the h-file output in the file
// popup; without it the popup is exactly what it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/language.h"
#include "tests/support/menu_items.h"

TEST(Menu, ExportItemFollowsTheHeaderOutput) {
  std::vector<std::string> popup = PopupItems("ファイル(&F)");
  const std::vector<std::string> before = {"40001 新規", "40002 開く", "-", "40032 とりあえず保存(&Q)",
                                           "40003 上書き保存(&S)", "40004 名前を付けて保存", "-",
                                           "40026 hファイル出力", "-", "40005 終了(&X)"};
  ASSERT_EQ(popup.size(), before.size() + 1);
  EXPECT_EQ(popup[8], "40103 エクスポート...");
  std::erase(popup, "40103 エクスポート...");
  EXPECT_EQ(popup, before);
  EXPECT_EQ(plat::EnglishText("エクスポート..."), "Export...");
}
