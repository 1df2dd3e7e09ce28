#include <gtest/gtest.h>

#include "platform/os/path.h"

TEST(SplitPath, DriveDirectoryNameExtension) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  };
  const Case cases[] = {
      {"C:\\fx\\a.bin", "C:", "\\fx\\", "a", ".bin"},
      {"/tmp/a:b.png", "", "/tmp/", "a:b", ".png"},  // a colon inside a name is part of it
      {"a:b.png", "a:", "", "b", ".png"},            // but a leading letter and colon is a drive
      {"C:a.bin", "C:", "", "a", ".bin"},
      {"dir.d/name", "", "dir.d/", "name", ""},      // a dot in a folder is no extension
      {"archive.tar.gz", "", "", "archive.tar", ".gz"},
      {".bin", "", "", "", ".bin"},
      {"folder/", "", "folder/", "", ""},
      {"\"", "", "", "\"", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const plat::SplitPathResult r = plat::SplitPath(c.path);
    EXPECT_EQ(r.drive, c.drive) << c.path;
    EXPECT_EQ(r.dir, c.dir) << c.path;
    EXPECT_EQ(r.fname, c.fname) << c.path;
    EXPECT_EQ(r.ext, c.ext) << c.path;
  }
}

// A path the file system gave: a backslash and a leading "x:" are parts of names.
TEST(SplitPath, SystemPathsSplitAtSlashOnly) {
  const plat::SplitPathResult r = plat::SplitSystemPath("/home/u/evil\\rt.bin");
  EXPECT_EQ(r.dir, "/home/u/");
  EXPECT_EQ(r.fname, "evil\\rt");
  EXPECT_EQ(r.ext, ".bin");
  const plat::SplitPathResult d = plat::SplitSystemPath("a:b.bin");
  EXPECT_EQ(d.drive, "");
  EXPECT_EQ(d.fname, "a:b");
}
