// Where "data/..." names are read from and where the log under data/ is
// written: the working folder's data/, an installation found from the
// program's folder, or the user's state folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/system.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ScopedEnv;

// A scratch tree: work/ (entered), an installation under prefix/ whose
// program folder is prefix/bin, and a state folder.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/glimmerloom-data-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    root = fs::path(templ);
    fs::create_directories(root / "work");
    fs::create_directories(root / "prefix" / "bin");
    previous = fs::current_path();
    fs::current_path(root / "work");
  }
  void TearDown() override {
    fs::current_path(previous);
    plat::SetProgramFolderForTesting("");
    std::error_code ec;
    if (fs::exists(root / "work" / "data", ec))
      fs::permissions(root / "work" / "data", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  void Install() {
    fs::create_directories(root / "prefix" / "share" / "glimmerloom" / "data" / "TEXTURE");
    plat::SetProgramFolderForTesting((root / "prefix" / "bin").string());
  }
  std::string Installed(const std::string& rest) const {
    return (root / "prefix" / "share" / "glimmerloom" / "data" / rest).string();
  }

  fs::path root, previous;
};

TEST_F(DataFolderTest, AssetsComeFromTheWorkingFolderElseTheInstallation) {
  // No data anywhere: names stay as they are, so opening fails as it always did.
  plat::SetProgramFolderForTesting((root / "prefix" / "bin").string());
  EXPECT_EQ(plat::DataFilePath("data/TEXTURE/a.png"), "data/TEXTURE/a.png");

  Install();
  EXPECT_EQ(plat::DataFolder(), (root / "prefix" / "share" / "glimmerloom" / "data").string());
  EXPECT_EQ(plat::DataFilePath("data/TEXTURE/a.png"), Installed("TEXTURE/a.png"));
  EXPECT_EQ(plat::DataFilePath("data/MODEL/tank000.x"), Installed("MODEL/tank000.x"));
  // Only names under data/ move.
  for (const char* other : {"TEXTURE/a.png", "database/a.png", "data", "/abs/data/a.png", "fx/data/a.png", ""})
    EXPECT_EQ(plat::DataFilePath(other), other) << other;

  // A data/ in the working folder wins over the installation, as a source tree's does.
  fs::create_directory(root / "work" / "data");
  EXPECT_EQ(plat::DataFolder(), "data");
  EXPECT_EQ(plat::DataFilePath("data/TEXTURE/a.png"), "data/TEXTURE/a.png");
}

TEST_F(DataFolderTest, TheLogGoesToTheStateFolderUnlessTheWorkingDataFolderTakesIt) {
  const std::string state = (root / "state").string();
  ScopedEnv xdg("XDG_STATE_HOME", state.c_str());

  // Nothing found at all: unchanged, and no state folder is made.
  EXPECT_EQ(plat::DataOutputPath("data/log.txt"), "data/log.txt");
  EXPECT_FALSE(fs::exists(root / "state"));

  // The installation is never written, even when it could be.
  Install();
  EXPECT_EQ(plat::DataOutputPath("data/log.txt"), state + "/glimmerloom/log.txt");
  EXPECT_TRUE(fs::is_directory(root / "state" / "glimmerloom"));
  EXPECT_EQ(plat::DataOutputPath("TEXTURE/log.txt"), "TEXTURE/log.txt");
  {
    // A relative XDG_STATE_HOME is not one (the basedir rules): HOME's is used.
    ScopedEnv relative("XDG_STATE_HOME", "relative");
    const std::string home = (root / "home").string();
    ScopedEnv homeEnv("HOME", home.c_str());
    EXPECT_EQ(plat::DataOutputPath("data/log.txt"), home + "/.local/state/glimmerloom/log.txt");
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(plat::DataOutputPath("data/log.txt"), "data/log.txt");  // nowhere to go: fails as before
  }

  // The working folder's data/ takes its log as today while it may be written.
  fs::create_directory(root / "work" / "data");
  EXPECT_EQ(plat::DataOutputPath("data/log.txt"), "data/log.txt");
  fs::permissions(root / "work" / "data", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(plat::DataOutputPath("data/log.txt"), state + "/glimmerloom/log.txt");
  EXPECT_EQ(plat::DataFilePath("data/TEXTURE/a.png"), "data/TEXTURE/a.png");  // read from there still
}

}  // namespace
