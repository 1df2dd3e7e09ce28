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
