// Writing a whole file keeps what the file is: its permissions, its links,
// its owner and group, and a read-only file is refused with nothing written.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/system.h"

namespace fs = std::filesystem;

namespace {

// Used as both the user id and the group id: files are given to it, and the forked child becomes
// it.
constexpr uid_t NOBODY = 65534;

// The folder name holds the process id and a per-case name, and any leftover from an earlier run
// is removed before it is made again.
std::string TempDir(const std::string& name) {
  const std::string dir =
      (fs::temp_directory_path() / ("glimmerloom-write-" + std::to_string(::getpid()) + "-" + name)).string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The mode is set after writing, so a file can be filled first and then made read-only, such as
// 0444.
void Put(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

// Follows links, so modes and owners are the final target's; a failed stat leaves the struct
// zeroed.
struct stat Stat(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

// Does not follow links, so a case can check that a link is still a link after the write.
struct stat Lstat(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// The names in a folder, sorted: a temporary file left behind shows here.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Sorted so the result compares equal to a fixed expected list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(WriteFileKeeping, KeepsWhatTheFileIs) {
  struct Case {
    const char* what;
    // Makes the folder's files; returns the path written.
    std::function<std::string(const std::string& dir)> make;
    plat::WriteOutcome outcome;
    // Checks the folder after writing "new" to the path.
    std::function<void(const std::string& dir)> check;
  };
  const bool root = ::geteuid() == 0;
  // A known umask makes a newly created file's mode predictable: 0666 less 022 is 0644. The old
  // mask is put back after all cases.
  const mode_t mask = ::umask(022);
  const Case cases[] = {
      {"0600 stays 0600",
       [](const std::string& d) {
         Put(d + "/private.glfx", "old", 0600);
         return d + "/private.glfx";
       },
       plat::WriteOutcome::Written,
       [](const std::string& d) {
         EXPECT_EQ(Stat(d + "/private.glfx").st_mode & 07777, 0600u);
         EXPECT_EQ(Slurp(d + "/private.glfx"), "new");
       }},
      {"0664 stays 0664 under a umask of 022",
       [](const std::string& d) {
         Put(d + "/shared.glfx", "old", 0664);
         return d + "/shared.glfx";
       },
       plat::WriteOutcome::Written,
       [](const std::string& d) { EXPECT_EQ(Stat(d + "/shared.glfx").st_mode & 07777, 0664u); }},
      {"a relative link in a chain: the final target gets the bytes, the links stay links",
       [](const std::string& d) {
         fs::create_directories(d + "/real");
         Put(d + "/real/target.glfx", "old", 0640);
         // Relative targets resolve from each link's folder: link.glfx to hop.glfx to
         // real/target.glfx.
         fs::create_symlink("real/target.glfx", d + "/hop.glfx");
         fs::create_symlink("hop.glfx", d + "/link.glfx");
         return d + "/link.glfx";
       },
       plat::WriteOutcome::Written,
       [](const std::string& d) {
         EXPECT_TRUE(S_ISLNK(Lstat(d + "/link.glfx").st_mode));
         EXPECT_TRUE(S_ISLNK(Lstat(d + "/hop.glfx").st_mode));
         std::error_code ec;
         EXPECT_EQ(fs::read_symlink(d + "/link.glfx", ec), "hop.glfx");
         EXPECT_EQ(Slurp(d + "/real/target.glfx"), "new");
         EXPECT_EQ(Stat(d + "/real/target.glfx").st_mode & 07777, 0640u);
         // Only target.glfx in real/ shows that no second file was made beside the one written.
         EXPECT_EQ(Names(d + "/real"), std::vector<std::string>{"target.glfx"});
       }},
      {"a link to a file that is not there yet makes it",
       [](const std::string& d) {
         fs::create_symlink(d + "/later.glfx", d + "/dangling.glfx");
         return d + "/dangling.glfx";
       },
       plat::WriteOutcome::Written,
       [](const std::string& d) {
         EXPECT_TRUE(S_ISLNK(Lstat(d + "/dangling.glfx").st_mode));
         EXPECT_EQ(Slurp(d + "/later.glfx"), "new");
         EXPECT_EQ(Stat(d + "/later.glfx").st_mode & 07777, 0644u);  // 0666 less the umask
       }},
      {"two hard links stay one file",
       [](const std::string& d) {
         // The old text is 14 bytes and the new one 3, so b.glfx reading exactly "new" shows the
         // shared file was cut to length rather than only overwritten at its start.
         Put(d + "/a.glfx", "old and longer", 0644);
         fs::create_hard_link(d + "/a.glfx", d + "/b.glfx");
         return d + "/a.glfx";
       },
       plat::WriteOutcome::Written,
       [](const std::string& d) {
         // The same inode and two links show the bytes went into the existing file, not into a new
         // file put under a's name.
         EXPECT_EQ(Stat(d + "/a.glfx").st_ino, Stat(d + "/b.glfx").st_ino);
         EXPECT_EQ(Stat(d + "/a.glfx").st_nlink, 2u);
         EXPECT_EQ(Slurp(d + "/b.glfx"), "new");
       }},
      {"no write bit for the owner is read-only, even for root",
       [](const std::string& d) {
         // Root may open a 0444 file for writing, so this case checks that the missing owner write
         // bit alone makes the outcome ReadOnly.
         Put(d + "/locked.glfx", "old", 0444);
         return d + "/locked.glfx";
       },
       plat::WriteOutcome::ReadOnly,
       [](const std::string& d) {
         EXPECT_EQ(Slurp(d + "/locked.glfx"), "old");
         EXPECT_EQ(Stat(d + "/locked.glfx").st_mode & 07777, 0444u);
       }},
      {"a read-only file through a link is refused too",
       [](const std::string& d) {
         Put(d + "/locked.glfx", "old", 0440);
         fs::create_symlink("locked.glfx", d + "/to-locked.glfx");
         return d + "/to-locked.glfx";
       },
       plat::WriteOutcome::ReadOnly,
       [](const std::string& d) { EXPECT_EQ(Slurp(d + "/locked.glfx"), "old"); }},
      {"a 250-character name plus .glfx fits",
       [](const std::string& d) { return d + "/" + std::string(250, 'n') + ".glfx"; }, plat::WriteOutcome::Written,
       [](const std::string& d) { EXPECT_EQ(Slurp(d + "/" + std::string(250, 'n') + ".glfx"), "new"); }},
      {"someone else's file keeps its owner and group",
       [root](const std::string& d) {
         // Only root can give the file to NOBODY; otherwise the file stays the runner's and the
         // check below returns early.
         Put(d + "/theirs.glfx", "old", 0664);
         if (root) {
           EXPECT_EQ(::chown((d + "/theirs.glfx").c_str(), NOBODY, NOBODY), 0);
         }
         return d + "/theirs.glfx";
       },
       plat::WriteOutcome::Written,
       [root](const std::string& d) {
         if (!root) return;  // only root can give a file away
         EXPECT_EQ(Stat(d + "/theirs.glfx").st_uid, NOBODY);
         EXPECT_EQ(Stat(d + "/theirs.glfx").st_gid, NOBODY);
         EXPECT_EQ(Slurp(d + "/theirs.glfx"), "new");
       }},
  };
  // Numbers each case's folder, so every case starts in an empty folder of its own.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = TempDir("keep-" + std::to_string(n++));
    const std::string path = c.make(dir);
    std::string error;
    EXPECT_EQ(plat::WriteFileKeeping(path, "new", error), c.outcome) << error;
    // A refused or failed write must name the path in its error text.
    if (c.outcome != plat::WriteOutcome::Written) {
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    // No case makes a name starting with a dot, so any such name is something the write left
    // behind.
    for (const std::string& name : Names(dir)) EXPECT_NE(name.front(), '.') << "left behind: " << name;
    c.check(dir);
    fs::remove_all(dir);
  }
  ::umask(mask);
}

// The bool form tells a read-only file by its reason.
TEST(WriteFileKeeping, ReplacingWritersSayReadOnly) {
  // Mode 0444 makes the file read-only; the bool writer reports that only through the exact error
  // text checked below.
  const std::string dir = TempDir("replacing");
  Put(dir + "/locked.png", "old", 0444);
  std::string error;
  EXPECT_FALSE(plat::WriteFileReplacing(dir + "/locked.png", "new", error));
  EXPECT_EQ(error, dir + "/locked.png: the file is read-only");
  EXPECT_EQ(Slurp(dir + "/locked.png"), "old");
  fs::remove_all(dir);
}

// A file with two names saved, then saved again onto a full disk: both still
// name one file, which holds the first save's bytes, and nothing is left beside it.
TEST(WriteFileKeeping, HardLinkedFileOnAFullDiskKeepsItsBytes) {
  const std::string dir = TempDir("full");
  // A 64 KiB tmpfs lets the disk be filled quickly; mounting needs privileges, so the test is
  // skipped without them.
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
    fs::remove_all(dir);
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  }
  // Unmounted and removed however the test ends.
  const std::unique_ptr<const std::string, void (*)(const std::string*)> unmount(&dir, [](const std::string* d) {
    ::umount(d->c_str());
    fs::remove_all(*d);
  });
  const std::string a = dir + "/a.glfx", b = dir + "/b.glfx";
  // The first save grows the shared file from 1000 to 2000 bytes, which must show through b.glfx
  // because both names share one inode.
  Put(a, std::string(1000, 'o'), 0644);
  fs::create_hard_link(a, b);
  std::string error;
  ASSERT_EQ(plat::WriteFileKeeping(a, std::string(2000, 'f'), error), plat::WriteOutcome::Written) << error;
  ASSERT_EQ(Slurp(b), std::string(2000, 'f'));
  {
    // Writes 4096-byte blocks until the stream reports a failure, so the small file system is
    // full.
    std::ofstream filler(dir + "/filler", std::ios::binary);
    const std::string block(4096, '\0');
    while (filler.write(block.data(), block.size())) {
    }
  }
  // 40000 bytes cannot fit, so the write fails; the checks after it require the first save's 2000
  // bytes in both names and no file left beside them.
  EXPECT_EQ(plat::WriteFileKeeping(a, std::string(40000, 'n'), error), plat::WriteOutcome::Failed);
  EXPECT_NE(error.find("No space left"), std::string::npos) << error;
  EXPECT_EQ(Slurp(b), std::string(2000, 'f'));
  EXPECT_EQ(Stat(a).st_ino, Stat(b).st_ino);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.glfx", "b.glfx", "filler"}));
}

// As a user without privileges: a file only its owner may write is
// read-only to the others; a file anyone may write keeps its owner.
TEST(WriteFileKeeping, AnUnprivilegedUserIsRefusedAReadOnlyFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const std::string dir = TempDir("nobody");
  ::chmod(dir.c_str(), 0777);
  // Both files are owned by root: roots.glfx with 0644 is writable only by root, and open.glfx
  // with 0666 by anyone.
  Put(dir + "/roots.glfx", "old", 0644);
  Put(dir + "/open.glfx", "old", 0666);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Supplementary groups and the group are dropped before the user, since after setuid to NOBODY
    // the process can no longer change them. Exit code 77 tells the parent this step failed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(77);
    std::string error;
    // Bit 1 and bit 2 record each wrong outcome separately, so the parent can report which one
    // happened.
    int code = 0;
    if (plat::WriteFileKeeping(dir + "/roots.glfx", "new", error) != plat::WriteOutcome::ReadOnly) code |= 1;
    if (plat::WriteFileKeeping(dir + "/open.glfx", "new", error) != plat::WriteOutcome::Written) code |= 2;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 77 cannot come from the bit code, which is at most 3.
  if (WEXITSTATUS(status) == 77) {
    fs::remove_all(dir);
    GTEST_SKIP() << "cannot become user " << NOBODY << " here";
  }
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "a file only root may write was not refused";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "a file anyone may write was not written";
  EXPECT_EQ(Slurp(dir + "/roots.glfx"), "old");
  EXPECT_EQ(Slurp(dir + "/open.glfx"), "new");
  // Owner still 0 shows nobody's write went into root's file rather than into a new file created
  // as nobody.
  EXPECT_EQ(Stat(dir + "/open.glfx").st_uid, 0u) << "the owner changed";
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"open.glfx", "roots.glfx"}));
  fs::remove_all(dir);
}
