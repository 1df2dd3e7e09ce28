// The export encoders, read back by independent decoders: stb_image for PNG,
// giflib's reader for GIF.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_out/image_out.h"

namespace {

namespace fs = std::filesystem;
using plat::RgbaImage;
using Rgba = std::array<std::uint8_t, 4>;

// An empty folder of the test's own, removed afterwards.
struct ScratchDir {
  // The folder name carries the test's name and the process id, so separate test processes never
  // share a folder; remove_all first clears anything left under the same name.
  explicit ScratchDir(const std::string& name)
      : path((fs::path(testing::TempDir()) / ("image_out_" + name + "_" + std::to_string(::getpid()))).string()) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  // The error_code overload reports a failed removal in `ec` instead of throwing out of a
  // destructor.
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // Only file names are returned, sorted, so comparisons against expected lists do not depend on
  // directory iteration order.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string path;
};

// Reads the file in binary mode, so the bytes compare exactly with an encoder's output.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pixels are row-major at 4 bytes each, starting at (y * width + x) * 4, with size_t arithmetic so
// large sides cannot overflow int. `pixel` is called in row order, which Noise relies on.
RgbaImage Make(int width, int height, const std::function<Rgba(int x, int y)>& pixel) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      std::memcpy(&image.pixels[(static_cast<std::size_t>(y) * width + x) * 4], pixel(x, y).data(), 4);
  return image;
}

// Four draws per pixel, each truncated to a byte, taken in row-major order, so the same seed and
// size always give the same image.
RgbaImage Noise(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  return Make(width, height, [&](int, int) {
    return Rgba{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                static_cast<std::uint8_t>(rng())};
  });
}

Rgba At(const RgbaImage& image, int x, int y) {
  Rgba p;
  std::memcpy(p.data(), &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4], 4);
  return p;
}

// Accepts only a non-empty message without a line break.
bool OneLine(const std::string& error) { return !error.empty() && error.find('\n') == std::string::npos; }

// ---------------------------------------------------------------------------
// PNG

TEST(ImageOutPng, DecodesToTheSameStraightRgba) {
  // Odd sizes catch row-stride slips; noise reaches every filter path. Clear
  // pixels keep their colour and partial alpha its value: nothing is
  // premultiplied on the way.
  const std::vector<Rgba> edges = {{200, 100, 50, 0}, {10, 20, 30, 1}, {255, 255, 255, 127}, {0, 0, 0, 128}};
  // For 1x1 only the first edge pixel fits: the i * 4 < size check stops at i = 1. At 7x5 and
  // 64x33 all four edge pixels are written.
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{64, 33}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    RgbaImage image = Noise(width, height, 11);
    for (std::size_t i = 0; i < edges.size() && i * 4 < image.pixels.size(); ++i)
      std::memcpy(&image.pixels[i * 4], edges[i].data(), 4);
    std::string png, error;
    ASSERT_TRUE(plat::EncodePng(image, png, error)) << error;
    int w = 0, h = 0, channels = 0;
    // The deleter frees stb's buffer on every way out, including an ASSERT that returns early.
    // Asking for 4 channels fixes the layout, while `channels` reports what the file itself holds.
    const std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()), &w, &h,
                              &channels, 4),
        stbi_image_free);
    ASSERT_TRUE(decoded) << stbi_failure_reason();
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(channels, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded.get(), decoded.get() + image.pixels.size()), image.pixels);
  }
}

// Encoding one image twice must give identical bytes.
TEST(ImageOutPng, HoldsOnlyThePixelsAndRepeatsByteForByte) {
  const RgbaImage image = Noise(40, 30, 5);
  std::string first, second, error;
  ASSERT_TRUE(plat::EncodePng(image, first, error)) << error;
  ASSERT_TRUE(plat::EncodePng(image, second, error)) << error;
  EXPECT_EQ(first, second);

  // Chunks after the signature: length, type, data, CRC. No time stamp, text
  // or anything else the clock or the machine could change.
  std::vector<std::string> types;
  // Skips the 8-byte signature. Each chunk is a 4-byte big-endian length, 4-byte type, data and
  // 4-byte CRC, so the next chunk starts at at + 12 + length; an IHDR of length 13 at offset 8
  // puts the next chunk at 33. The walk stops when fewer than 12 bytes remain.
  for (std::size_t at = 8; at + 12 <= first.size();) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(first.data() + at);
    const std::size_t length = (std::size_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    types.push_back(first.substr(at + 4, 4));
    at += 12 + length;
  }
  // unique merges only consecutive equal types, so several IDAT chunks count as one while the
  // order is still checked.
  types.erase(std::unique(types.begin(), types.end()), types.end());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  // The file must hold exactly EncodePng's bytes, and it must be the only entry in the folder, so
  // no temporary file is left.
  ScratchDir dir("png_file");
  const std::string path = dir.path + "/frame.png";
  ASSERT_TRUE(plat::WritePng(path, image, error)) << error;
  EXPECT_EQ(ReadAll(path), first);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"frame.png"});
}

// ---------------------------------------------------------------------------
// GIF

constexpr int W = 64, H = 48;

// Frames 0 and 1: solid blocks whose colours move from frame to frame, a
// gradient of far more than 256 colours, and a row of alphas either side of
// 128; the top left corner is clear. Frame 2 is all gradient and opaque, so
// every index the quantizer has goes to opaque colours.
bool InGradient(int f, int y) { return f == 2 || (y >= 16 && y < 40); }

// Gradient rows use red x*4 (up to 252), green y*5 + f*5 and blue 255 - x*3. The top 16 rows are
// 8-pixel blocks shifted one colour per frame; frame 1 at x 8 takes BLOCKS[(1 + 1) % 8], blue. The
// remaining rows repeat alphas 0, 127, 128, 255 every 4 pixels.
Rgba FramePixel(int f, int x, int y) {
  static const Rgba BLOCKS[] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},     {255, 255, 0, 255},
                                {255, 0, 255, 255}, {0, 255, 255, 255}, {250, 250, 250, 255}, {20, 20, 20, 255}};
  static const std::uint8_t ALPHAS[] = {0, 127, 128, 255};
  if (InGradient(f, y))
    return {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5 + f * 5),
            static_cast<std::uint8_t>(255 - x * 3), 255};
  if (x == 0 && y == 0) return {90, 60, 30, 0};
  if (y < 16) return BLOCKS[(x / 8 + f) % 8];
  return {static_cast<std::uint8_t>(40 * f), 200, 90, ALPHAS[x % 4]};
}

std::vector<RgbaImage> Frames(int count) {
  std::vector<RgbaImage> frames;
  for (int f = 0; f < count; ++f) frames.push_back(Make(W, H, [f](int x, int y) { return FramePixel(f, x, y); }));
  return frames;
}

// Runs Begin, each AddFrame, then Finish, stopping at the first step that fails and leaving its
// message in `error`.
bool WriteGif(const std::string& path, const std::vector<RgbaImage>& frames, int delay, bool transparent,
              std::string& error) {
  plat::GifWriter writer;
  if (!writer.Begin(W, H, delay, transparent, error)) return false;
  for (const RgbaImage& frame : frames)
    if (!writer.AddFrame(frame, error)) return false;
  return writer.Finish(path, error);
}

using GifFile = std::unique_ptr<GifFileType, void (*)(GifFileType*)>;

// DGifSlurp reads every frame and its extensions into SavedImages. On any failure the test is
// marked failed and an empty pointer is returned, so callers ASSERT on it.
GifFile ReadGif(const std::string& path) {
  int code = 0;
  GifFile gif(DGifOpenFileName(path.c_str(), &code), [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  EXPECT_TRUE(gif) << GifErrorString(code);
  if (gif && DGifSlurp(gif.get()) != GIF_OK) {
    ADD_FAILURE() << GifErrorString(gif->Error);
    gif.reset();
  }
  return gif;
}

TEST(ImageOutGif, ReadsBackAsALoopOfFramesWithTheirColours) {
  constexpr int DELAY = 7;
  const std::vector<RgbaImage> frames = Frames(3);
  // One pixel narrower than the writer's size, so AddFrame must refuse it after each good frame.
  const RgbaImage wrongSize = Make(W - 1, H, [](int, int) { return Rgba{1, 2, 3, 255}; });
  for (const bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    ScratchDir dir(transparent ? "gif_clear" : "gif_opaque");
    const std::string path = dir.path + "/loop.gif";
    std::string error;
    plat::GifWriter writer;
    ASSERT_TRUE(writer.Begin(W, H, DELAY, transparent, error)) << error;
    for (const RgbaImage& frame : frames) {
      ASSERT_TRUE(writer.AddFrame(frame, error)) << error;
      // A refused frame costs the GIF nothing.
      EXPECT_FALSE(writer.AddFrame(wrongSize, error));
    }
    ASSERT_TRUE(writer.Finish(path, error)) << error;

    // The 89a header is the GIF version that permits the extension blocks checked below.
    EXPECT_EQ(ReadAll(path).substr(0, 6), "GIF89a");
    const GifFile gif = ReadGif(path);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, W);
    EXPECT_EQ(gif->SHeight, H);
    // No global colour map: each frame's own map is required further down.
    EXPECT_EQ(gif->SColorMap, nullptr);
    ASSERT_EQ(gif->ImageCount, static_cast<int>(frames.size()));

    // The loop extension comes first, before the first frame's control block.
    const SavedImage& first = gif->SavedImages[0];
    ASSERT_GE(first.ExtensionBlockCount, 2);
    EXPECT_EQ(first.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(first.ExtensionBlocks[0].Bytes), first.ExtensionBlocks[0].ByteCount),
        "NETSCAPE2.0");
    EXPECT_EQ(first.ExtensionBlocks[1].Function, CONTINUE_EXT_FUNC_CODE);
    EXPECT_EQ(std::vector<int>(first.ExtensionBlocks[1].Bytes,
                               first.ExtensionBlocks[1].Bytes + first.ExtensionBlocks[1].ByteCount),
              (std::vector<int>{1, 0, 0}));  // sub-block 1, loop count 0: forever

    for (int f = 0; f < gif->ImageCount; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      const SavedImage& image = gif->SavedImages[f];
      ASSERT_EQ(image.ImageDesc.Width, W);
      ASSERT_EQ(image.ImageDesc.Height, H);
      const ColorMapObject* map = image.ImageDesc.ColorMap;
      ASSERT_NE(map, nullptr);
      GraphicsControlBlock control;
      ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), f, &control), GIF_OK);
      EXPECT_EQ(control.DelayTime, DELAY);
      // Disposal follows the transparency flag: restore to background when transparent, leave in
      // place when opaque.
      EXPECT_EQ(control.DisposalMode, transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT);
      if (transparent) {
        ASSERT_NE(control.TransparentColor, NO_TRANSPARENT_COLOR);
      } else {
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
      }

      // Every clear pixel (the corner among them) is the transparent index and
      // no other pixel is; the rest keep their colour, the gradient within
      // dithering's reach.
      long gradientError = 0;
      int gradientPixels = 0, worst = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const Rgba want = At(frames[f], x, y);
          const int index = image.RasterBits[y * W + x];
          // A pixel counts as clear only in transparent mode and only below alpha 128, so 127
          // becomes the transparent index and 128 keeps its colour. In opaque mode even the
          // alpha-0 corner must keep its colour.
          const bool clear = transparent && want[3] < 128;
          ASSERT_EQ(index == control.TransparentColor, clear) << x << "," << y;
          if (clear) continue;
          ASSERT_LT(index, map->ColorCount);
          const GifColorType got = map->Colors[index];
          // The error is the largest of the three channel differences.
          const int off =
              std::max({std::abs(got.Red - want[0]), std::abs(got.Green - want[1]), std::abs(got.Blue - want[2])});
          if (InGradient(f, y)) {
            ++gradientPixels;
            gradientError += off;
            worst = std::max(worst, off);
          } else {
            // Solid blocks and the alpha row use few colours, so they must come within 2 of the
            // source.
            EXPECT_LE(off, 2) << x << "," << y;
          }
        }
      // Frames 0 and 1 have 24 gradient rows of 64 pixels (1536 pixels), so the divisor is never
      // zero; dithering may miss by up to 8 on average and 32 at worst.
      EXPECT_LE(gradientError / gradientPixels, 8);
      EXPECT_LE(worst, 32);
    }
  }
}

// A second thread must produce byte-identical output from the same frames and settings.
TEST(ImageOutGif, SameFramesGiveSameBytesOnAnyThread) {
  ScratchDir dir("gif_same");
  const std::vector<RgbaImage> frames = Frames(2);
  std::string error;
  ASSERT_TRUE(WriteGif(dir.path + "/a.gif", frames, 4, true, error)) << error;
  bool ok = false;
  std::string workerError;
  // The join comes before `ok` and `workerError` are read, so their values are settled.
  std::thread worker([&] { ok = WriteGif(dir.path + "/b.gif", frames, 4, true, workerError); });
  worker.join();
  ASSERT_TRUE(ok) << workerError;
  EXPECT_EQ(ReadAll(dir.path + "/a.gif"), ReadAll(dir.path + "/b.gif"));
}

// ---------------------------------------------------------------------------
// Failures: a reason on one line, and no file (nor a temporary one) left.

TEST(ImageOutBadInput, PicturesOfTheWrongShapeAreRefused) {
  struct Case {
    const char* what;
    RgbaImage image;
  };
  // 65536 * 65536 is 2^32, past int's range, while its 16-byte buffer would match the wrapped
  // product. The last case's 1000001 * 1 * 4 = 4000004 bytes fit its size exactly.
  const std::vector<Case> cases = {
      {"zero width", {0, 4, {}}},
      {"negative height", {4, -2, std::vector<std::uint8_t>(32)}},
      {"short buffer", {4, 4, std::vector<std::uint8_t>(63)}},
      {"long buffer", {4, 4, std::vector<std::uint8_t>(65)}},
      {"sides whose product overflows an int", {65536, 65536, std::vector<std::uint8_t>(16)}},
      // Passes the checks here; libpng itself refuses it (its error path).
      {"wider than libpng writes", {1000001, 1, std::vector<std::uint8_t>(4000004)}},
  };
  ScratchDir dir("bad_picture");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The preset text shows that a refused encode leaves the output string as it was.
    std::string out = "untouched", error;
    EXPECT_FALSE(plat::EncodePng(c.image, out, error));
    EXPECT_TRUE(OneLine(error)) << error;
    EXPECT_EQ(out, "untouched");
    error.clear();
    EXPECT_FALSE(plat::WritePng(dir.path + "/x.png", c.image, error));
    EXPECT_TRUE(OneLine(error)) << error;

    plat::GifWriter writer;
    // A valid 4x4 Begin isolates AddFrame's own checks, and Finish then fails because no frame was
    // taken.
    ASSERT_TRUE(writer.Begin(4, 4, 5, true, error)) << error;
    error.clear();
    EXPECT_FALSE(writer.AddFrame(c.image, error));
    EXPECT_TRUE(OneLine(error)) << error;
    EXPECT_FALSE(writer.Finish(dir.path + "/x.gif", error));  // no frame was taken
  }
  // No case, whether PNG or GIF, may leave a file or temporary behind.
  EXPECT_TRUE(dir.Files().empty());
}

TEST(ImageOutBadInput, GifMisuseFails) {
  const RgbaImage frame = Make(4, 4, [](int x, int y) {
    return Rgba{static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 60), 0, 255};
  });
  struct Case {
    const char* what;
    std::function<bool(plat::GifWriter&, const std::string& path, std::string& error)> run;
  };
  // A GIF stores sides and delay in 16-bit fields, so 65536 is refused, as are zero and negative
  // values.
  const std::vector<Case> cases = {
      {"a zero width", [](auto& w, auto&, auto& e) { return w.Begin(0, 4, 5, false, e); }},
      {"a side past 65535", [](auto& w, auto&, auto& e) { return w.Begin(4, 65536, 5, false, e); }},
      {"a negative delay", [](auto& w, auto&, auto& e) { return w.Begin(4, 4, -1, false, e); }},
      {"a delay past 65535", [](auto& w, auto&, auto& e) { return w.Begin(4, 4, 65536, false, e); }},
      {"a frame before Begin", [&](auto& w, auto&, auto& e) { return w.AddFrame(frame, e); }},
      {"a frame of another size",
       [&](auto& w, auto&, auto& e) { return w.Begin(4, 5, 5, false, e) && w.AddFrame(frame, e); }},
      {"Finish before Begin", [](auto& w, auto& path, auto& e) { return w.Finish(path, e); }},
      {"Finish without frames",
       [](auto& w, auto& path, auto& e) { return w.Begin(4, 4, 5, false, e) && w.Finish(path, e); }},
  };
  ScratchDir dir("gif_misuse");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::GifWriter writer;
    std::string error;
    // Each case gets a fresh writer, and the folder must still be empty after every one.
    EXPECT_FALSE(c.run(writer, dir.path + "/x.gif", error));
    EXPECT_TRUE(OneLine(error)) << error;
    EXPECT_TRUE(dir.Files().empty());
  }
}

TEST(ImageOutBadInput, UnwritableTargetsFailAndLeaveNothingBehind) {
  ScratchDir dir("unwritable");
  // A directory under the target name blocks the final rename of the temporary file.
  fs::create_directory(dir.path + "/taken");
  const RgbaImage image = Noise(8, 8, 3);
  // A folder that is not there, and a folder where the file should go: there
  // the temporary file is written and then cannot take the name.
  for (const std::string& target : {dir.path + "/not-there/x", dir.path + "/taken"}) {
    SCOPED_TRACE(target);
    std::string error;
    EXPECT_FALSE(plat::WritePng(target, image, error));
    EXPECT_TRUE(OneLine(error)) << error;
    // rfind at position 0 is a prefix test: the message must begin with the target path and ": ".
    EXPECT_EQ(error.rfind(target + ": ", 0), 0u) << error;

    plat::GifWriter writer;
    ASSERT_TRUE(writer.Begin(8, 8, 5, true, error)) << error;
    ASSERT_TRUE(writer.AddFrame(image, error)) << error;
    error.clear();
    EXPECT_FALSE(writer.Finish(target, error));
    EXPECT_TRUE(OneLine(error)) << error;
    EXPECT_EQ(error.rfind(target + ": ", 0), 0u) << error;
    // The writer is idle afterwards: nothing is left to finish elsewhere.
    EXPECT_FALSE(writer.Finish(dir.path + "/x.gif", error));

    // Only the blocking directory remains, and it is still empty, so no temporary file survives in
    // either place.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_empty(dir.path + "/taken"));
  }
}

}  // namespace
