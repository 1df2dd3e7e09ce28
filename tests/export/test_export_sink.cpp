// The export's output moves into place as one step: when a target turns out
// to be taken at the end, every file already moved goes back. Each file is
// replaced as a save replaces it.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_sink.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode; the tests compare its bytes and check its format signature.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// Three old frames exist, the sink renders three new ones, and before Finish the name of frame 1
// is taken by a folder. Finish must fail and name that file, put frames 0 and 2 back with their
// old bytes, and leave nothing else in the folder.
TEST(ExportSink, AFrameThatCannotBePutInPlaceLeavesEveryOlderFrame) {
  const std::string dir =
      (fs::temp_directory_path() / ("glimmerloom-sink-" + std::to_string(::getpid()))).string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  // FrameFileName(i, 3) gives the names checked below, frame_0000.png to frame_0002.png.
  for (int i = 0; i < 3; ++i) std::ofstream(dir + "/" + exporting::FrameFileName(i, 3)) << "old " << i;

  exporting::ExportPlan plan;
  plan.kind = plat::ExportKind::Frames;
  plan.path = dir;
  plan.width = plan.height = 4;
  plan.frames = 3;
  exporting::ExportSink sink(plan);
  std::string error;
  ASSERT_TRUE(sink.Start(error)) << error;
  // Each frame holds width × height × 4 bytes, 4 × 4 × 4 = 64, all set to one value.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sink.Push(std::vector<std::uint8_t>(4 * 4 * 4, 0x80)));
  // Taken by a folder while the run went on: the first frame was already set aside when this shows.
  fs::remove(dir + "/frame_0001.png");
  fs::create_directories(dir + "/frame_0001.png");
  EXPECT_FALSE(sink.Finish(error));
  EXPECT_NE(error.find("frame_0001.png"), std::string::npos) << error;

  EXPECT_EQ(Slurp(dir + "/frame_0000.png"), "old 0");
  EXPECT_EQ(Slurp(dir + "/frame_0002.png"), "old 2");
  // The folder that took the name is left in place.
  EXPECT_TRUE(fs::is_directory(dir + "/frame_0001.png"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only the three names remain, so no staging or set-aside file is left behind.
  EXPECT_EQ(names, (std::vector<std::string>{"frame_0000.png", "frame_0001.png", "frame_0002.png"}));
  fs::remove_all(dir);
}

namespace {

// The stat result is not checked; on failure the zero-initialised struct comes back, so
// comparisons against it fail instead of reading leftover values.
struct stat Stat(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

// lstat examines the link itself rather than the file it points to.
bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The names in a folder, sorted: a staging folder left behind shows here.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// rfind at position 0 matches only a prefix, so each check looks for the format signature at the
// start of the file.
bool IsPng(const std::string& path) { return Slurp(path).rfind("\x89PNG", 0) == 0; }
bool IsGif(const std::string& path) { return Slurp(path).rfind("GIF89a", 0) == 0; }

// Each test gets a fresh folder named by process id and a tag, emptied and created again.
std::string TempDir(const std::string& name) {
  const std::string dir =
      (fs::temp_directory_path() / ("glimmerloom-sink-" + std::to_string(::getpid()) + "-" + name)).string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// An export of `frames` small frames to `path`; `meanwhile` runs before the finish.
bool Export(plat::ExportKind kind, const std::string& path, int frames, std::string& error,
            const std::function<void()>& meanwhile = nullptr) {
  exporting::ExportPlan plan;
  plan.kind = kind;
  plan.path = path;
  plan.width = plan.height = 4;
  plan.frames = frames;
  exporting::ExportSink sink(plan);
  // A failed Start returns at once with its error. A failed Push stops pushing, but Finish still
  // runs and reports its error. Each frame gets a different fill, 0x40 + i.
  if (!sink.Start(error)) return false;
  for (int i = 0; i < frames; ++i)
    if (!sink.Push(std::vector<std::uint8_t>(4 * 4 * 4, static_cast<std::uint8_t>(0x40 + i)))) break;
  // The hook runs after every frame has been pushed and before Finish, so any change it makes
  // shows up only while files are being put in place.
  if (meanwhile) meanwhile();
  return sink.Finish(error);
}

}  // namespace

// An export replaces each file as a save does: through its links, which stay
// links (to another folder or file system too), keeping its permissions, owner
// and group, a file of several names written in place; new folders and files
// take the umask's permissions.
TEST(ExportSink, EachFileIsReplacedAsASaveReplacesIt) {
  // needsRoot marks cases that call chown or mount; without effective uid 0 they are skipped with
  // a printed note.
  struct Case {
    const char* what;
    bool needsRoot;
    std::function<bool(const std::string& dir, std::string& error)> run;  // makes the files and exports
    std::function<void(const std::string& dir)> check;
  };
  const Case cases[] = {
      {"a sheet and its JSON through relative links into another folder", false,
       [](const std::string& d, std::string& error) {
         fs::create_directories(d + "/real");
         fs::create_directories(d + "/out");
         std::ofstream(d + "/real/sheet.png") << "old sheet";
         std::ofstream(d + "/real/desc.json") << "old json";
         ::chmod((d + "/real/sheet.png").c_str(), 0600);
         fs::create_symlink("../real/sheet.png", d + "/out/fx.png");
         fs::create_symlink("../real/desc.json", d + "/out/fx.json");
         return Export(plat::ExportKind::Sheet, d + "/out/fx.png", 3, error);
       },
       [](const std::string& d) {
         EXPECT_TRUE(IsLink(d + "/out/fx.png"));
         EXPECT_TRUE(IsLink(d + "/out/fx.json"));
         EXPECT_EQ(fs::read_symlink(d + "/out/fx.png"), "../real/sheet.png");
         EXPECT_TRUE(IsPng(d + "/real/sheet.png"));
         // The JSON is reached through fx.json beside the path given, and it names the sheet by
         // that path's file name, fx.png, not by the link's target.
         EXPECT_NE(Slurp(d + "/real/desc.json").find("\"fx.png\""), std::string::npos);
         EXPECT_EQ(Stat(d + "/real/sheet.png").st_mode & 07777, 0600u);
         // Neither folder may hold a staging file afterwards.
         EXPECT_EQ(Names(d + "/real"), (std::vector<std::string>{"desc.json", "sheet.png"}));
         EXPECT_EQ(Names(d + "/out"), (std::vector<std::string>{"fx.json", "fx.png"}));
       }},
      {"another user's GIF of 0640 keeps its owner, group and permissions", true,
       [](const std::string& d, std::string& error) {
         std::ofstream(d + "/fx.gif") << "old gif";
         // chown needs privilege; if it fails, the case returns false and is counted as a failure.
         if (::chown((d + "/fx.gif").c_str(), 65534, 65534) != 0) return false;
         ::chmod((d + "/fx.gif").c_str(), 0640);
         return Export(plat::ExportKind::Gif, d + "/fx.gif", 2, error);
       },
       [](const std::string& d) {
         EXPECT_TRUE(IsGif(d + "/fx.gif"));
         EXPECT_EQ(Stat(d + "/fx.gif").st_uid, 65534u);
         EXPECT_EQ(Stat(d + "/fx.gif").st_gid, 65534u);
         EXPECT_EQ(Stat(d + "/fx.gif").st_mode & 07777, 0640u);
       }},
      {"frames into a folder: through a link, in place for two names; stale plain frames go, linked ones stay",
       false,
       [](const std::string& d, std::string& error) {
         fs::create_directories(d + "/real");
         fs::create_directories(d + "/out");
         std::ofstream(d + "/out/frame_0000.png") << "old 0";
         // The hard link gives frame 0 two names. The export must write it in place, so both names
         // still share one inode, and the check finds new PNG content under the other name.
         fs::create_hard_link(d + "/out/frame_0000.png", d + "/other-name.png");
         std::ofstream(d + "/real/one.png") << "old 1";
         fs::create_symlink(d + "/real/one.png", d + "/out/frame_0001.png");
         // frame_0005 is a plain frame beyond the three exported and is expected to go; frame_0006
         // is a link and must stay, with its target untouched.
         std::ofstream(d + "/out/frame_0005.png") << "old 5";
         std::ofstream(d + "/real/six.png") << "old 6";
         fs::create_symlink("../real/six.png", d + "/out/frame_0006.png");
         return Export(plat::ExportKind::Frames, d + "/out", 3, error);
       },
       [](const std::string& d) {
         EXPECT_TRUE(IsPng(d + "/other-name.png"));
         EXPECT_EQ(Stat(d + "/other-name.png").st_ino, Stat(d + "/out/frame_0000.png").st_ino);
         EXPECT_TRUE(IsLink(d + "/out/frame_0001.png"));
         EXPECT_TRUE(IsPng(d + "/real/one.png"));
         EXPECT_TRUE(IsLink(d + "/out/frame_0006.png"));
         EXPECT_EQ(Slurp(d + "/real/six.png"), "old 6");
         EXPECT_EQ(Names(d + "/out"),
                   (std::vector<std::string>{"frame_0000.png", "frame_0001.png", "frame_0002.png", "frame_0006.png"}));
         EXPECT_EQ(Names(d + "/real"), (std::vector<std::string>{"one.png", "six.png"}));
       }},
      {"a new frames folder and its frames take the umask's permissions", false,
       [](const std::string& d, std::string& error) {
         // umask 027 removes group write and every bit for others: a new folder gets 0777 & ~027 =
         // 0750 and a new file 0666 & ~027 = 0640, as checked. The old mask is put back at once so
         // later cases are unaffected.
         const mode_t mask = ::umask(027);
         const bool ok = Export(plat::ExportKind::Frames, d + "/new", 2, error);
         ::umask(mask);
         return ok;
       },
       [](const std::string& d) {
         EXPECT_EQ(Stat(d + "/new").st_mode & 07777, 0750u);
         EXPECT_EQ(Stat(d + "/new/frame_0001.png").st_mode & 07777, 0640u);
       }},
      {"a sheet linked to a file on another file system", true,
       [](const std::string& d, std::string& error) {
         fs::create_directories(d + "/disk");
         // A 256k tmpfs mount puts the link's target on another file system, where rename(2)
         // cannot move a file in from the link's folder. The check also requires that no staging
         // file be left on that mount.
         if (::mount("tmpfs", (d + "/disk").c_str(), "tmpfs", 0, "size=256k") != 0) return false;
         std::ofstream(d + "/disk/sheet.png") << "old sheet";
         fs::create_symlink(d + "/disk/sheet.png", d + "/fx.png");
         return Export(plat::ExportKind::Sheet, d + "/fx.png", 2, error);
       },
       [](const std::string& d) {
         EXPECT_TRUE(IsLink(d + "/fx.png"));
         EXPECT_TRUE(IsPng(d + "/disk/sheet.png"));
         // The mount is removed here, before the loop removes the case folder.
         EXPECT_EQ(Names(d + "/disk"), std::vector<std::string>{"sheet.png"});
         ::umount((d + "/disk").c_str());
       }},
  };
  const bool root = ::geteuid() == 0;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) {
      std::printf("skipped \"%s\": needs root\n", c.what);
      continue;
    }
    // The counter gives each case its own folder.
    const std::string dir = TempDir("keep-" + std::to_string(n++));
    std::string error;
    // EXPECT rather than ASSERT, so the check still runs and reports what changed even when the
    // export fails.
    EXPECT_TRUE(c.run(dir, error)) << error;
    c.check(dir);
    fs::remove_all(dir);
  }
}

// A write that fails once some files are in place puts every one back: the
// file written in place gets its old bytes again, the one reached through a
// link its old file, and no staging folder stays in either folder.
TEST(ExportSink, AFailureAfterSomeFilesWereReplacedPutsEachBack) {
  const std::string d = TempDir("undo");
  fs::create_directories(d + "/real");
  fs::create_directories(d + "/out");
  std::ofstream(d + "/out/frame_0000.png") << "old 0";
  fs::create_hard_link(d + "/out/frame_0000.png", d + "/other-name.png");
  std::ofstream(d + "/real/one.png") << "old 1";
  fs::create_symlink("../real/one.png", d + "/out/frame_0001.png");
  std::ofstream(d + "/out/frame_0002.png") << "old 2";
  fs::create_hard_link(d + "/out/frame_0002.png", d + "/third-name.png");
  std::string error;
  // The last frame turns read-only during the run: the writing fails at it, after the others.
  EXPECT_FALSE(Export(plat::ExportKind::Frames, d + "/out", 3, error,
                      [&] { ::chmod((d + "/out/frame_0002.png").c_str(), 0444); }));
  // Frames 0 and 1 are already replaced when frame 2 fails, so the undo has to restore all three
  // in their different ways.
  EXPECT_NE(error.find("frame_0002.png"), std::string::npos) << error;
  EXPECT_EQ(Slurp(d + "/out/frame_0000.png"), "old 0");
  // The two names still share an inode, so frame 0 got its old bytes written back in place rather
  // than a new file.
  EXPECT_EQ(Stat(d + "/other-name.png").st_ino, Stat(d + "/out/frame_0000.png").st_ino);
  EXPECT_TRUE(IsLink(d + "/out/frame_0001.png"));
  EXPECT_EQ(Slurp(d + "/real/one.png"), "old 1");
  EXPECT_EQ(Slurp(d + "/out/frame_0002.png"), "old 2");
  EXPECT_EQ(Names(d + "/out"), (std::vector<std::string>{"frame_0000.png", "frame_0001.png", "frame_0002.png"}));
  EXPECT_EQ(Names(d + "/real"), std::vector<std::string>{"one.png"});
  fs::remove_all(d);
}

// A user who cannot give a file its owner writes it in place: root's GIF,
// open to everyone, stays root's.
TEST(ExportSink, AnUnprivilegedExportKeepsAnotherUsersFileByWritingInPlace) {
  // Root is needed to fork a child that becomes another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const std::string d = TempDir("nobody");
  ::chmod(d.c_str(), 0777);
  // The GIF is root's and writable by everyone, so the child can write it but cannot give a
  // replacement file root as its owner.
  std::ofstream(d + "/fx.gif") << "old gif";
  ::chmod((d + "/fx.gif").c_str(), 0666);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child drops its groups, gid and uid. Exit code 77 marks that it could not, and the
    // parent turns that into a skip. _exit ends the child without atexit handlers or flushing the
    // stdio buffers it copied from the parent.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
    std::string error;
    ::_exit(Export(plat::ExportKind::Gif, d + "/fx.gif", 2, error) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) {
    fs::remove_all(d);
    GTEST_SKIP() << "cannot become another user here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(IsGif(d + "/fx.gif"));
  // The owner is still root and the mode is unchanged, and the folder holds no other file, so the
  // GIF was written in place.
  EXPECT_EQ(Stat(d + "/fx.gif").st_uid, 0u);
  EXPECT_EQ(Stat(d + "/fx.gif").st_mode & 07777, 0666u);
  EXPECT_EQ(Names(d), std::vector<std::string>{"fx.gif"});
  fs::remove_all(d);
}
