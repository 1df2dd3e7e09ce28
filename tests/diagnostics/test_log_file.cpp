#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "diagnostics/log_file.h"
#include "platform/os/open_document.h"
#include "platform/os/os.h"
#include "platform/os/system.h"
#include "platform/platform.h"
#include "tests/diagnostics/diagnostics_fixture.h"

namespace {

class LogFileTest : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir;
  void SetUp() override {
    plat::Options options;
    options.headless = true;
    ASSERT_TRUE(plat::Startup(options));
    dir.Enter(true, false);
  }
  void TearDown() override {
    dir.Leave();
    plat::SetDocumentOpenerForTesting(nullptr);
    plat::Shutdown();
  }
  std::string Log() { return testsupport::ScratchDir::Read(dir.path() / "data" / "log.txt"); }
};

TEST_F(LogFileTest, OpenEmptiesTheFileAndTextsRunTogetherUnchanged) {
  { std::ofstream(dir.path() / "data" / "log.txt") << "previous run"; }
  CLogFile log;
  ASSERT_EQ(log.Open("data\\log.txt"), S_OK);  // the backslash path is mapped
  EXPECT_EQ(Log(), "");
  log.Printf("a %s", "100%");  // a percent sign brought in by a value stays as it is
  log.Printf(" b %d\n", 7);
  log.Close();
  EXPECT_EQ(Log(), "a 100% b 7\n");
  log.Printf("after close");  // nothing happens
  log.Close();
  EXPECT_EQ(Log(), "a 100% b 7\n");
}

TEST_F(LogFileTest, LongTextIsCutToItsBuffer) {
  CLogFile log;
  ASSERT_EQ(log.Open("data\\log.txt"), S_OK);
  const std::string longText(1000, 'x');
  log.Printf("%s|", longText.c_str());
  log.Close();
  EXPECT_EQ(Log(), std::string(LOG_TEXT_MAX, 'x'));
}

TEST_F(LogFileTest, UnopenableFileShowsTheMessageOnceAndWritesNothing) {
  CLogFile log;
  const std::size_t before = plat::ShownMessages().size();
  EXPECT_EQ(log.Open("nowhere\\log.txt"), E_FAIL);
  ASSERT_EQ(plat::ShownMessages().size(), before + 1);
  EXPECT_EQ(plat::ShownMessages().back().text, "TXT LOAD ERROR !!");
  EXPECT_EQ(plat::ShownMessages().back().caption, "Glimmerloom ver1.01");
  log.BeginRecord();
  log.Printf("lost");
  log.EndRecord();
  log.Printf("lost");
  log.Close();
  EXPECT_EQ(plat::ShownMessages().size(), before + 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
  // With no path given and none stored the open fails the same way.
  CLogFile unnamed;
  EXPECT_EQ(unnamed.Open(nullptr), E_FAIL);
  EXPECT_EQ(plat::ShownMessages().size(), before + 2);
}

TEST_F(LogFileTest, ShowHandsTheViewerAFileUrlAndKeepsAppending) {
  std::string seen;
  plat::SetDocumentOpenerForTesting([&](const std::string& url) {
    seen = url;
    // The viewer sees everything written before.
    EXPECT_EQ(testsupport::ScratchDir::Read(dir.path() / "data" / "log.txt"), "first\n");
    return true;
  });
  CLogFile log;
  ASSERT_EQ(log.Open("data\\log.txt"), S_OK);
  log.Printf("first\n");
  log.Show();
  EXPECT_EQ(seen, plat::FileUrlOf((dir.path() / "data" / "log.txt").string()));
  EXPECT_EQ(seen.rfind("file:///", 0), 0u);
  log.Printf("second\n");
  log.Close();
  EXPECT_EQ(Log(), "first\nsecond\n");
}

TEST(LogFileUrl, EveryByteThatCouldMeanSomethingIsEncoded) {
  EXPECT_EQ(plat::FileUrlOf("/tmp/a b;$(rm -rf x)&'\"`|.txt"),
            "file:///tmp/a%20b%3B%24%28rm%20-rf%20x%29%26%27%22%60%7C.txt");
  EXPECT_EQ(plat::FileUrlOf("/ログ.txt"), "file:///%E3%83%AD%E3%82%B0.txt");
}

// Records of 100 bytes under a 350-byte bound: the fourth starts the file over.
TEST_F(LogFileTest, BoundStartsTheFileOverKeepingWholeRecords) {
  CLogFile log;
  ASSERT_EQ(log.Open("data\\log.txt"), S_OK);
  log.SetLimit(350);
  for (int frame = 0; frame < 6; ++frame) {
    log.BeginRecord();
    for (int i = 0; i < 10; ++i) log.Printf("%d:%07d\n", frame, i);  // 10 bytes each
    log.EndRecord();
    EXPECT_LE(log.Size(), 350);
    if (frame == 2) {
      EXPECT_EQ(log.Size(), 300);
      // Opening an emitter file moves the current directory; the log stays where it was.
      ASSERT_TRUE(plat::SetCurrentDirectory((dir.path() / "data").string()));
    }
    if (frame == 3) {
      EXPECT_EQ(log.Size(), 100);
    }
  }
  log.Close();
  ASSERT_TRUE(plat::SetCurrentDirectory(dir.path().string()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "data"));
  const std::string text = Log();
  ASSERT_EQ(text.size(), 300u);  // frame 3 began the file anew
  EXPECT_EQ(text.substr(0, 10), "3:0000000\n");
  EXPECT_EQ(text.substr(290), "5:0000009\n");
  // A record larger than the bound still lands, alone.
  CLogFile big;
  ASSERT_EQ(big.Open("data\\log.txt"), S_OK);
  big.SetLimit(50);
  big.Printf("%s", std::string(60, 'a').c_str());
  big.Printf("%s", std::string(60, 'b').c_str());
  big.Close();
  EXPECT_EQ(Log(), std::string(60, 'b'));
}

}  // namespace
