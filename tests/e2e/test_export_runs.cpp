// Exports from the command line: sprite sheets, numbered frames and GIFs
// drawn offscreen, repeatable with a seed, and refused before drawing when an
// option is wrong. F12 saves the scene without the overlay beside the quick saves.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/run_editor.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// A few emitters' worth of particles, warmed up so the effect is in its steady state.
const std::string kSeeded = "--headless --seed 11 --answer ok --export-warmup 40 ";

}  // namespace

TEST(ExportRun, SeededSheetRepeatsByteForByteWithItsGridInTheJson) {
  const std::string dir = FreshDir("export-sheet");
  for (const char* run : {"a", "b"}) {
    fs::create_directories(dir + "/" + run);
    const RunResult r = RunEditor(kSeeded + "--export sheet " + dir + "/" + run +
                                  "/fx.png --export-frames 5 --export-every 2 --export-size 64x48");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  EXPECT_TRUE(ReadFile(dir + "/a/fx.png") == ReadFile(dir + "/b/fx.png")) << "the sheets differ";
  EXPECT_EQ(ReadFile(dir + "/a/fx.json"), ReadFile(dir + "/b/fx.json"));

  // Five frames make a grid of three columns and two rows.
  const Image sheet = LoadPng(dir + "/a/fx.png", 4);
  EXPECT_EQ(sheet.w, 3 * 64);
  EXPECT_EQ(sheet.h, 2 * 48);
  const nlohmann::json json = ReadDump(dir + "/a/fx.json");
  ASSERT_FALSE(json.is_discarded());
  EXPECT_EQ(json["frame_count"], 5);
  EXPECT_EQ(json["columns"], 3);
  EXPECT_EQ(json["rows"], 2);
  EXPECT_DOUBLE_EQ(json["fps"].get<double>(), 31.25);  // a frame every second 16 ms step
  EXPECT_EQ(json["image"], "fx.png");
  ASSERT_EQ(json["frames"].size(), 5u);
  EXPECT_EQ(json["frames"][4], (nlohmann::json{{"x", 64}, {"y", 48}, {"w", 64}, {"h", 48}}));
}

TEST(ExportRun, TransparentFramesAreClearAtTheCornersAndNotAtTheParticles) {
  const std::string dir = FreshDir("export-frames");
  const RunResult r = RunEditor(kSeeded + "--export frames " + dir + "/out --export-frames 3 --export-size 96x96 "
                                "--camera 0,10,-90,0,10,0");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir + "/out")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"frame_0000.png", "frame_0001.png", "frame_0002.png"}));

  const Image frame = LoadPng(dir + "/out/frame_0002.png", 4);
  ASSERT_EQ(frame.w, 96);
  for (auto [x, y] : {std::pair{0, 0}, {95, 0}, {0, 95}, {95, 95}}) EXPECT_EQ(frame.At(x, y)[3], 0) << x << "," << y;
  // The particles rise through the middle of the picture.
  int covered = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 32; x < 64; ++x) covered += frame.At(x, y)[3] > 0;
  EXPECT_GT(covered, 20);
}

TEST(ExportRun, GifHasEveryFrameAndLoops) {
  const std::string dir = FreshDir("export-gif");
  const RunResult r = RunEditor(kSeeded + "--export gif " + dir + "/fx.gif --export-frames 6 --export-size 80x60 "
                                "--background black");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int error = 0;
  GifFileType* gif = DGifOpenFileName((dir + "/fx.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->ImageCount, 6);
  EXPECT_EQ(gif->SWidth, 80);
  EXPECT_EQ(gif->SHeight, 60);
  bool loops = false;
  const ExtensionBlock* ext = gif->ExtensionBlocks;
  for (int i = 0; i + 1 < gif->ExtensionBlockCount; ++i) {
    if (ext[i].Function == APPLICATION_EXT_FUNC_CODE && ext[i].ByteCount == 11 &&
        std::memcmp(ext[i].Bytes, "NETSCAPE2.0", 11) == 0 && ext[i + 1].ByteCount == 3)
      loops = ext[i + 1].Bytes[0] == 1 && ext[i + 1].Bytes[1] == 0 && ext[i + 1].Bytes[2] == 0;
  }
  // giflib keeps the loop block with the first image when it is read in one go.
  for (int i = 0; !loops && i + 1 < gif->SavedImages[0].ExtensionBlockCount; ++i) {
    const ExtensionBlock* e = gif->SavedImages[0].ExtensionBlocks;
    if (e[i].Function == APPLICATION_EXT_FUNC_CODE && e[i].ByteCount == 11 &&
        std::memcmp(e[i].Bytes, "NETSCAPE2.0", 11) == 0 && e[i + 1].ByteCount == 3)
      loops = e[i + 1].Bytes[0] == 1 && e[i + 1].Bytes[1] == 0 && e[i + 1].Bytes[2] == 0;
  }
  EXPECT_TRUE(loops) << "no NETSCAPE2.0 block with a loop count of 0";
  DGifCloseFile(gif, &error);
}

TEST(ExportRun, BadOptionsAreRefusedBeforeAnythingIsDrawn) {
  const std::string dir = FreshDir("export-bad");
  WriteFile(dir + "/notes.txt", "not an effect");
  const struct {
    std::string args;
    std::string named;
  } cases[] = {
      {"--export pdf " + dir + "/x.pdf", "--export"},
      {"--export sheet", "--export"},
      {"--export gif " + dir + "/x.png", "--export gif"},
      {"--export sheet " + dir + "/missing/x.png", "--export sheet"},
      {"--export frames " + dir + "/notes.txt", "--export frames"},
      {"--export sheet " + dir + "/x.png " + dir + "/notes.txt", "--export sheet"},
      {"--export sheet " + dir + "/x.png " + dir + "/absent.glfx", "--export sheet"},
      {"--export sheet " + dir + "/x.png --export-size 0x10", "--export-size"},
      {"--export sheet " + dir + "/x.png --export-size wide", "--export-size"},
      {"--export sheet " + dir + "/x.png --export-frames 0", "--export-frames"},
      {"--export sheet " + dir + "/x.png --export-frames 4000 --export-size 4096x4096", "--export-frames"},
      {"--export sheet " + dir + "/x.png --export-every -1", "--export-every"},
      {"--export sheet " + dir + "/x.png --export-warmup many", "--export-warmup"},
      {"--export sheet " + dir + "/x.png --background chartreuse", "--background"},
      {"--export sheet " + dir + "/x.png --camera 1,2,3", "--camera"},
      {"--export sheet " + dir + "/x.png --camera 1,2,3,1,2,3", "--camera"},
      {"--export sheet " + dir + "/x.png --frames 5", "--frames"},
      {"--export sheet " + dir + "/x.png --alpha linear", "--alpha"},
      {"--export gif " + dir + "/x.gif --alpha premultiplied", "--alpha"},
      {"--export-every 2", "--export-every"},
      {"--export-loop", "--export-loop"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunEditor("--headless " + c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("glimmerloom: " + c.named, 0), 0u) << c.args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
}

namespace {

// The campfire cut down to `slots` (the rest freed), each slot's blend as given.
std::string CampfireWith(const std::vector<std::pair<int, std::string>>& slots, bool sub = false) {
  nlohmann::json doc = nlohmann::json::parse(ReadFile(std::string(GLIMMERLOOM_SOURCE_DIR) + "/examples/campfire.glfx"));
  nlohmann::json& all = doc["emitters"]["slots"];
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    bool kept = false;
    for (const auto& [slot, blend] : slots) {
      if (slot != i) continue;
      kept = true;
      all[i]["extras"]["blend"] = blend;
    }
    if (!kept) all[i]["inUse"] = 0;
  }
  doc["emitters"]["count"] = slots.size();
  doc["globals"]["sub"] = sub;
  return doc.dump(2);
}

}  // namespace

// Added light covers nothing and smoke covers what is behind it: a transparent
// picture composited over a background gives that background's export.
TEST(ExportRun, TransparentPicturesOfAddedLightAndSmokeCompositeToTheBackgroundExports) {
  const std::string dir = FreshDir("export-alpha");
  // The flame dimmed, so that over grey its light mostly stays below white.
  auto dimmed = [](std::string text) {
    nlohmann::json doc = nlohmann::json::parse(text);
    doc["emitters"]["slots"][0]["color"][3] = 0.12;
    return doc.dump(2);
  };
  WriteFile(dir + "/mixed.glfx", dimmed(CampfireWith({{0, "additive"}, {4, "alpha"}})));
  WriteFile(dir + "/light.glfx", dimmed(CampfireWith({{0, "additive"}})));
  auto exportSheet = [&](const std::string& effect, const std::string& name, const std::string& extra) {
    const RunResult r = RunEditor("--headless --seed 5 --answer ok --export-warmup 30 --export-frames 2 "
                                  "--export-size 96x96 --camera 0,14,-60,0,14,0 --export sheet " +
                                  dir + "/" + name + ".png " + extra + " " + dir + "/" + effect + ".glfx");
    EXPECT_EQ(r.exitCode, 0) << name << "\n" << r.err;
    return LoadPng(dir + "/" + name + ".png", 4);
  };
  Image lightOverGrey;  // the flame alone: where over grey it reached white, the smoke covers a clipped light
  for (const std::string effect : {"light", "mixed"}) {
    const Image straight = exportSheet(effect, effect + "-straight", "");
    const Image premultiplied = exportSheet(effect, effect + "-pre", "--alpha premultiplied");
    const Image black = exportSheet(effect, effect + "-black", "--background black");
    const Image grey = exportSheet(effect, effect + "-grey", "--background '#808080'");
    ASSERT_EQ(straight.w, black.w);
    // Over black the colour is drawn with the same arithmetic as on a black
    // background; over grey the coverage was rounded to 8 bits layer by layer
    // apart from the colour, which may leave a few levels under deep smoke.
    int worstBlack = 0, worstGrey = 0, lit = 0, covered = 0, compared = 0, offGrey = 0;
    std::string where;
    for (int y = 0; y < black.h; ++y) {
      for (int x = 0; x < black.w; ++x) {
        const unsigned char* s = straight.At(x, y);
        const unsigned char* p = premultiplied.At(x, y);
        const unsigned char* b = black.At(x, y);
        const unsigned char* g = grey.At(x, y);
        // Light added over grey beyond white was clipped by the 8-bit target,
        // at the end or before the smoke (drawn after the flame) covered it.
        bool saturated = false;
        for (int c = 0; c < 3; ++c) {
          saturated |= g[c] == 255 || p[c] + (128 * (255 - p[3]) + 127) / 255 >= 253;
          if (effect == "mixed") saturated |= lightOverGrey.At(x, y)[c] >= 253;
        }
        compared += !saturated;
        int greyHere = 0;
        for (int c = 0; c < 3; ++c) {
          // Straight alpha over black; premultiplied (ONE, ONE_MINUS_SRC_ALPHA) over black and grey.
          const int overBlack = (s[c] * s[3] + 127) / 255;
          const int preGrey = p[c] + (128 * (255 - p[3]) + 127) / 255;
          worstBlack = std::max({worstBlack, std::abs(overBlack - b[c]), std::abs(p[c] - b[c])});
          if (!saturated) greyHere = std::max(greyHere, std::abs(preGrey - g[c]));
        }
        offGrey += greyHere > 2;
        if (greyHere > worstGrey) {
          worstGrey = greyHere;
          where = "at " + std::to_string(x) + "," + std::to_string(y) + ": premultiplied " + std::to_string(p[0]) +
                  "/" + std::to_string(p[3]) + ", on grey " + std::to_string(g[0]);
        }
        lit += b[0] + b[1] + b[2] > 30;
        covered += p[3] > 128;
        if (b[0] == 0 && b[1] == 0 && b[2] == 0 && effect == "light") {
          EXPECT_EQ(s[3], 0) << effect << " " << x << "," << y;
          EXPECT_EQ(p[3], 0) << effect << " " << x << "," << y;
        }
      }
    }
    EXPECT_LE(worstBlack, 2) << effect;
    EXPECT_LE(worstGrey, 4) << effect << " " << where;
    EXPECT_LE(offGrey * 100, compared) << effect << ": " << offGrey << " of " << compared << " off by more than 2";
    EXPECT_GT(compared, black.w * black.h / 2) << effect << ": most of the grey picture can be compared";
    EXPECT_GT(lit, 200) << effect << ": the fire is in the picture";
    // Light alone covers nothing; the smoke covers the sky behind it.
    if (effect == "light") EXPECT_EQ(covered, 0);
    else EXPECT_GT(covered, 200);
    if (effect == "light") lightOverGrey = grey;
  }
}

TEST(ExportRun, SubtractedLightIsRefusedOnATransparentPictureAndExportsOnABackground) {
  const std::string dir = FreshDir("export-sub");
  WriteFile(dir + "/own.glfx", CampfireWith({{0, "additive"}, {1, "subtractive"}}));
  WriteFile(dir + "/global.glfx", CampfireWith({{0, "effect"}}, true));
  for (const std::string effect : {"own", "global"}) {
    const std::string sheet = dir + "/" + effect + ".png";
    const RunResult refused = RunEditor("--headless --answer ok --export sheet " + sheet + " --export-frames 2 " +
                                        dir + "/" + effect + ".glfx");
    EXPECT_EQ(refused.exitCode, 2) << effect << "\n" << refused.err;
    EXPECT_NE(refused.err.find("subtracts light"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(sheet)) << effect;
    const RunResult drawn = RunEditor("--headless --answer ok --background black --export sheet " + sheet +
                                      " --export-frames 2 " + dir + "/" + effect + ".glfx");
    EXPECT_EQ(drawn.exitCode, 0) << effect << "\n" << drawn.err;
    EXPECT_TRUE(fs::exists(sheet)) << effect;
  }
}

// A loop's frames repeat exactly after one loop, so the frame after the last
// is the first; the seam between the last and the first is as any two neighbours.
TEST(ExportRun, ALoopRepeatsExactlyAndItsSeamIsLikeAnyTwoNeighbours) {
  const std::string dir = FreshDir("export-loop");
  const RunResult r = RunEditor("--headless --seed 3 --answer ok --export-loop --export-frames 240 --export-every 2 "
                                "--export-size 64x64 --camera 0,14,-60,0,14,0 --background black --export sheet " +
                                dir + "/loop.png examples/campfire.glfx");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json json = ReadDump(dir + "/loop.json");
  ASSERT_TRUE(json.contains("loop")) << json.dump();
  const int period = json["loop"]["period"], frames = json["frame_count"];
  EXPECT_GE(json["loop"]["warmup"].get<int>(), 60) << "at least the asked warm-up";
  EXPECT_EQ(period % 2, 0) << "a loop holds whole frames";
  const int perLoop = period / 2;
  ASSERT_EQ(frames % perLoop, 0);
  EXPECT_EQ(frames, std::max(1, (240 + perLoop / 2) / perLoop) * perLoop) << "as near the asked count as whole loops allow";

  const Image sheet = LoadPng(dir + "/loop.png", 3);
  const int columns = json["columns"];
  auto difference = [&](int a, int b) {
    const int ax = a % columns * 64, ay = a / columns * 64, bx = b % columns * 64, by = b / columns * 64;
    double sum = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        for (int c = 0; c < 3; ++c) sum += std::abs(sheet.At(ax + x, ay + y)[c] - sheet.At(bx + x, by + y)[c]);
    return sum / (64.0 * 64.0 * 3.0);
  };
  ASSERT_GE(frames, 2 * perLoop) << "two loops, to see the second repeat the first";
  for (int i = 0; i + perLoop < frames; ++i) EXPECT_EQ(difference(i, i + perLoop), 0.0) << "frame " << i;
  double neighbours = 0;
  for (int i = 0; i + 1 < frames; ++i) neighbours += difference(i, i + 1);
  neighbours /= frames - 1;
  const double seam = difference(frames - 1, 0);
  EXPECT_GT(neighbours, 0.0) << "the fire moves";
  EXPECT_LE(seam, 2.0 * neighbours) << "seam " << seam << " against neighbours " << neighbours;
  std::printf("loop: %d frames, period %d updates, warm-up %d; seam %.3f, mean of neighbours %.3f\n", frames, period,
              json["loop"]["warmup"].get<int>(), seam, neighbours);
}

TEST(ExportRun, AFileThatDoesNotLoadOrAStoppedExportLeavesNothing) {
  const std::string dir = FreshDir("export-broken");
  WriteFile(dir + "/broken.glfx", "{ not json");
  RunResult r = RunEditor("--headless --answer ok --export sheet " + dir + "/x.png " + dir + "/broken.glfx");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("could not be loaded"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/x.png"));
  EXPECT_FALSE(fs::exists(dir + "/x.json"));

  // The window closed after some frames were written: they go, and so does the folder made for them.
  WriteFile(dir + "/close.txt", "@70 close\n");
  r = RunEditor("--headless --seed 1 --answer yes --script " + dir + "/close.txt --export frames " + dir +
                "/frames --export-frames 30");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("stopped after 9 of 30 frames"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/frames"));
}

namespace {

// Every file and folder under `dir`, with each file's bytes and mode: what a
// failed or refused export must leave exactly as it was.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    const std::string mode = std::to_string(st.st_mode & 07777) + " ";
    tree[name] = e.is_directory() ? mode + "<folder>" : mode + ReadFile(e.path().string());
  }
  return tree;
}

std::string Numbered(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%04d.png", i);
  return name;
}

}  // namespace

// An export replaces what was there only when the whole run succeeded; a
// target it could not replace is refused before anything is drawn; a source
// the loaders would not load is refused too.
TEST(ExportRun, APreviousExportIsReplacedOnlyByAWholeRun) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string& dir)> setup;  // makes the files; gives the command line
    int exitCode;
    std::function<void(const std::string& dir)> check;  // null: everything as it was
    bool smallDisk = false;                              // `dir` is a small file system, filled by the run
  };
  // An older export of `n` frames (not real pictures: only their bytes count) and a file of the user's.
  auto previous = [](const std::string& folder, int n) {
    fs::create_directories(folder);
    for (int i = 0; i < n; ++i) WriteFile(folder + "/" + Numbered(i), "old frame " + std::to_string(i));
    WriteFile(folder + "/notes.txt", "mine");
  };
  const Case cases[] = {
      {"a stopped frames export keeps the older frames",
       [&](const std::string& d) {
         previous(d + "/out", 5);
         WriteFile(d + "/close.txt", "@70 close\n");
         return "--headless --seed 1 --answer yes --script " + d + "/close.txt --export frames " + d +
                "/out --export-frames 30";
       },
       1, nullptr},
      {"a full disk in a frames export keeps the older frames",
       [&](const std::string& d) {
         previous(d + "/out", 5);
         return kSeeded + "--export frames " + d + "/out --export-frames 40 --export-scene --export-size 128x128";
       },
       1, nullptr, true},
      {"a sheet whose JSON would land on a folder is refused before drawing",
       [](const std::string& d) {
         WriteFile(d + "/fx.png", "old sheet");
         fs::create_directories(d + "/fx.json");
         return kSeeded + "--export sheet " + d + "/fx.png --export-frames 4 --export-size 32x32";
       },
       2, nullptr},
      {"a read-only sheet is refused before drawing",
       [](const std::string& d) {
         WriteFile(d + "/fx.png", "old sheet");
         ::chmod((d + "/fx.png").c_str(), 0444);
         return kSeeded + "--export sheet " + d + "/fx.png --export-frames 4 --export-size 32x32";
       },
       2, nullptr},
      {"a frame name taken by a folder is refused before drawing",
       [&](const std::string& d) {
         previous(d + "/out", 2);
         fs::create_directories(d + "/out/" + Numbered(2));
         return kSeeded + "--export frames " + d + "/out --export-frames 4 --export-size 32x32";
       },
       2, nullptr},
      {"an effect file named in capitals is no effect file",
       [](const std::string& d) {
         WriteFile(d + "/UPPER.GLFX", "{}");
         return kSeeded + "--export sheet " + d + "/fx.png --export-frames 2 --export-size 32x32 " + d +
                "/UPPER.GLFX";
       },
       2, nullptr},
      {"an emitter file named .Bin is no emitter file",
       [](const std::string& d) {
         WriteFile(d + "/fx.Bin", std::string(120, '\0'));
         return kSeeded + "--export gif " + d + "/fx.gif --export-frames 2 --export-size 32x32 " + d + "/fx.Bin";
       },
       2, nullptr},
      {"a sheet named .PNG is not a .png",
       [](const std::string& d) { return kSeeded + "--export sheet " + d + "/FX.PNG --export-frames 2"; }, 2,
       nullptr},
      {"a shorter sequence leaves exactly itself and the user's files",
       [&](const std::string& d) {
         previous(d + "/out", 10);
         WriteFile(d + "/out/frame_12.png", "not a numbered frame of ours");
         return kSeeded + "--export frames " + d + "/out --export-frames 3 --export-size 32x32";
       },
       0,
       [](const std::string& d) {
         std::vector<std::string> names;
         for (const auto& e : fs::directory_iterator(d + "/out")) names.push_back(e.path().filename().string());
         std::sort(names.begin(), names.end());
         EXPECT_EQ(names, (std::vector<std::string>{"frame_0000.png", "frame_0001.png", "frame_0002.png",
                                                    "frame_12.png", "notes.txt"}));
         EXPECT_EQ(LoadPng(d + "/out/frame_0002.png", 4).w, 32);
         EXPECT_EQ(ReadFile(d + "/out/notes.txt"), "mine");
         EXPECT_EQ(ReadFile(d + "/out/frame_12.png"), "not a numbered frame of ours");
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = FreshDir("export-keep-" + std::to_string(n++));
    if (c.smallDisk && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=192k") != 0) {
      std::printf("skipped \"%s\": cannot mount a small file system here\n", c.what);
      continue;
    }
    const std::string args = c.setup(dir);
    const auto before = Tree(dir);
    const RunResult r = RunEditor(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << args << "\n" << r.err;
    if (c.exitCode == 2) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    if (c.check) {
      c.check(dir);
    } else {
      const auto after = Tree(dir);
      EXPECT_TRUE(after == before) << "the folder changed\n" << r.err;
    }
    if (c.smallDisk) ::umount(dir.c_str());
    fs::remove_all(dir);
  }
}

// An export replaces its targets as a save replaces a file: a linked sheet
// stays a link and the file it names gets the sheet, another user's 0640 GIF
// keeps its owner and permissions, a new frames folder takes the umask's; a
// read-only file behind a link is refused before drawing.
TEST(ExportRun, TargetsAreReplacedAsASaveReplacesThem) {
  const std::string dir = FreshDir("export-as-saved");
  const mode_t mask = ::umask(022);
  const bool root = ::geteuid() == 0;
  fs::create_directories(dir + "/real");
  WriteFile(dir + "/real/sheet.png", "old sheet");
  fs::create_symlink("real/sheet.png", dir + "/LINK.png");
  const std::string small = kSeeded + "--export-frames 2 --export-size 32x32 ";
  RunResult r = RunEditor(small + "--export sheet " + dir + "/LINK.png");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir + "/LINK.png"));
  EXPECT_EQ(LoadPng(dir + "/real/sheet.png", 4).w, 2 * 32) << "the file the link names holds the sheet";

  WriteFile(dir + "/theirs.gif", "old gif");
  ::chmod((dir + "/theirs.gif").c_str(), 0640);
  const bool given = root && ::chown((dir + "/theirs.gif").c_str(), 65534, 65534) == 0;
  r = RunEditor(small + "--export gif " + dir + "/theirs.gif");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/theirs.gif").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (given) EXPECT_EQ(st.st_uid, 65534u) << "the owner changed";
  EXPECT_EQ(ReadFile(dir + "/theirs.gif").rfind("GIF89a", 0), 0u);

  r = RunEditor(small + "--export frames " + dir + "/new");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(::stat((dir + "/new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  WriteFile(dir + "/real/kept.png", "read-only sheet");
  ::chmod((dir + "/real/kept.png").c_str(), 0444);
  fs::create_symlink(dir + "/real/kept.png", dir + "/kept.png");
  const auto before = Tree(dir);
  r = RunEditor(small + "--export sheet " + dir + "/kept.png");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("kept.png\" is read-only"), std::string::npos) << r.err;
  EXPECT_TRUE(Tree(dir) == before) << "the folder changed";
  ::umask(mask);
  fs::remove_all(dir);
}

namespace {

// The sum of every channel's difference between two pictures of one size.
long long Apart(const Image& a, const Image& b) {
  long long sum = 0;
  for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
  return a.rgb.size() == b.rgb.size() ? sum : -1;
}

}  // namespace

// A camera straight above the effect looks down with +Z at the top of the
// picture, as one a hair off that line does (never the start camera's
// picture); a kept view straight down draws the same. Numbers a camera cannot
// hold are refused: on the command line naming --camera, in a file naming view.
TEST(ExportRun, AViewStraightDownIsDrawnFromAboveAndNumbersBeyondACameraAreRefused) {
  const std::string dir = FreshDir("export-above");
  const std::string base = kSeeded + "--export-frames 1 --export-size 96x96 --background black ";
  auto frame = [&](const std::string& name, const std::string& more) {
    const RunResult r = RunEditor(base + "--export frames " + dir + "/" + name + " " + more);
    EXPECT_EQ(r.exitCode, 0) << more << "\n" << r.err;
    return LoadPng(dir + "/" + name + "/frame_0000.png", 4);
  };
  const Image start = frame("start", ""), above = frame("above", "--camera 0,50,0,0,0,0");
  const Image beside = frame("beside", "--camera 0,50,-0.001,0,0,0"), turned = frame("turned", "--camera 0.001,50,0,0,0,0");
  ASSERT_EQ(above.w, 96);
  int lit = 0;
  for (int y = 0; y < above.h; ++y)
    for (int x = 0; x < above.w; ++x) lit += above.At(x, y)[0] + above.At(x, y)[1] + above.At(x, y)[2] > 60;
  EXPECT_GT(lit, 200) << "the particles are in the picture";
  const long long fromStart = Apart(above, start), fromBeside = Apart(above, beside), fromTurned = Apart(above, turned);
  std::printf("straight down against: the start camera %lld, a hair towards -z %lld, a hair towards +x %lld\n",
              fromStart, fromBeside, fromTurned);
  EXPECT_GT(fromStart, 0) << "the start camera's picture";
  EXPECT_LT(fromBeside * 100, fromStart) << "straight down is drawn as the view a hair off it";
  EXPECT_LT(fromBeside * 100, fromTurned) << "with +Z at the top of the picture";

  // The same view kept in an effect file.
  nlohmann::json fx = ReadDump(std::string(GLIMMERLOOM_SOURCE_DIR) + "/examples/campfire.glfx");
  ASSERT_FALSE(fx.is_discarded());
  fx["view"] = {{"eye", {0, 50, 0}}, {"at", {0, 0, 0}}, {"fov", 60}};
  WriteFile(dir + "/kept.glfx", fx.dump());
  const Image kept = frame("kept", dir + "/kept.glfx");
  EXPECT_EQ(Apart(kept, frame("given", "--camera 0,50,0,0,0,0,60 examples/campfire.glfx")), 0);
  EXPECT_GT(Apart(kept, frame("plain", "examples/campfire.glfx")), 0);

  for (const char* camera : {"3e38,0,0,-3e38,0,0", "3e38,3e38,3e38,0,0,0"}) {
    const RunResult r = RunEditor(base + "--export frames " + dir + "/far --camera " + camera);
    EXPECT_EQ(r.exitCode, 2) << camera;
    EXPECT_NE(r.err.find("--camera: the eye and the point looked at lie too far apart"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir + "/far"));
  }
  fx["view"] = {{"eye", {3e38, 0, 0}}, {"at", {-3e38, 0, 0}}, {"fov", 60}};
  WriteFile(dir + "/far.glfx", fx.dump());
  const RunResult r = RunEditor(base + "--export frames " + dir + "/far " + dir + "/far.glfx");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("view.at lies too far from view.eye"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/far"));
}

TEST(ExportRun, F12SavesTheSceneWithoutTheOverlayBesideTheQuickSaves) {
  const std::string dir = FreshDir("export-f12");
  fs::create_directories(dir + "/settings/glimmerloom");
  WriteFile(dir + "/settings/glimmerloom/settings.json",
            "{\"format\":\"glimmerloom-settings\",\"version\":1,\"quickSaveFolder\":\"" + dir + "/saves\"}");
  fs::create_directories(dir + "/saves");
  WriteFile(dir + "/keys.txt", "@5 key down F12\n@6 key up F12\n@7 key down F12\n@8 key up F12\n");
  const RunResult r = RunEditor("--headless --fixed-step --seed 3 --frames 10 --answer ok --script " + dir +
                                    "/keys.txt --screenshot " + dir + "/window.png",
                                "XDG_CONFIG_HOME='" + dir + "/settings'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> shots;
  for (const auto& entry : fs::directory_iterator(dir + "/saves")) shots.push_back(entry.path().filename().string());
  ASSERT_EQ(shots.size(), 2u) << r.err;  // the second within the same second keeps the first
  std::sort(shots.begin(), shots.end());
  EXPECT_EQ(shots[0].rfind("screenshot", 0), 0u);
  EXPECT_NE(r.err.find(dir + "/saves/" + shots[0]), std::string::npos) << r.err;

  // The same scene as the window's, less the overlay's text in the top left.
  const Image shot = LoadPng(dir + "/saves/" + shots[0], 4);
  const Image window = LoadPng(dir + "/window.png", 4);
  ASSERT_EQ(shot.w, 1280);
  ASSERT_EQ(shot.h, 720);
  EXPECT_EQ(shot.At(5, 700)[3], 255);
  int differing = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 300; ++x) differing += std::memcmp(shot.At(x, y), window.At(x, y), 3) != 0;
  EXPECT_GT(differing, 100) << "the overlay's text is in the picture";
}
