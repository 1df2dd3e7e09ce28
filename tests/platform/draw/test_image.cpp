// Image decoding (stb_image formats and our DDS reader) and textures from files.
//
// The fixtures in tests/fixtures/images/ are one 13x7 picture written by
// independent encoders (make.sh there); picture.png is the reference.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/draw/gfxutil.h"
#include "platform/draw/image.h"
#include "platform/gfx/gfx.h"

namespace {

const std::string DIR = "tests/fixtures/images/";

// EXPECT rather than ASSERT lets this helper still return a value. A missing fixture is reported
// as a failure and yields an empty vector, and the calling test carries on with it.
std::vector<std::uint8_t> ReadFixture(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(plat::ReadFileBytes(DIR + name, bytes, error)) << name << ": " << error;
  return bytes;
}

// Decodes from a heap block of exactly `bytes.size()` bytes, so a sanitizer
// build catches any read past the end.
bool DecodeExact(const std::vector<std::uint8_t>& bytes, plat::Image& out, std::string& error) {
  // Copying into a block of exactly bytes.size() drops the vector's spare capacity, so even a
  // one-byte over-read falls outside the allocation. Empty input gives a zero-length block and a
  // size of 0.
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
  // The copy is skipped for empty input because bytes.data() may be null for an empty vector.
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  return plat::DecodeImage(copy.get(), bytes.size(), out, error);
}

const plat::Image& Reference() {
  // The PNG is decoded only on the first call, into a function-local static that every later test
  // shares. A load failure is recorded and leaves an empty image, which the callers' size
  // assertions then stop on.
  static const plat::Image image = [] {
    plat::Image img;
    std::string error;
    EXPECT_TRUE(plat::LoadImageFile(DIR + "picture.png", img, error)) << error;
    return img;
  }();
  return image;
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  // Little-endian: byte at+i gets bits 8i..8i+7, so 124 is written as 7C 00 00 00. There is no
  // bounds check, so at+4 must not exceed bytes.size().
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Offsets in a DDS file (the 4-byte magic included).
constexpr std::size_t FLAGS = 8, HEIGHT = 12, WIDTH = 16, PITCH = 20, PF_FLAGS = 80, FOURCC = 84, BITS = 88,
                      MASKS = 92, DATA = 128;
// The first three are pixel-format flag bits: alpha present, FourCC, and RGB masks. DdsHeader sets
// DDSD_PITCH in the header flags only when it is given a non-zero pitch.
constexpr std::uint32_t PF_ALPHA = 0x1, PF_FOURCC = 0x4, PF_RGB = 0x40, DDSD_PITCH = 0x8;

// Copies the first four characters into a 32-bit value in host byte order. On a little-endian
// host, Put32 then writes them back in the same order, so "DXT1" lands in the file as D, X, T, 1.
std::uint32_t Code(const char* s) {
  std::uint32_t v;
  std::memcpy(&v, s, 4);
  return v;
}

// A DDS header; the pixel data is appended by the caller.
std::vector<std::uint8_t> DdsHeader(std::uint32_t width, std::uint32_t height, std::uint32_t pfFlags,
                                    std::uint32_t fourCC, std::uint32_t bits = 0,
                                    std::array<std::uint32_t, 4> rgbaMasks = {}, std::uint32_t pitch = 0) {
  // Starts as DATA zero bytes, the magic plus the 124-byte header, so every field not set below
  // stays 0.
  std::vector<std::uint8_t> h(DATA, 0);
  std::memcpy(h.data(), "DDS ", 4);
  // 124 at offset 4 and 32 at offset 76 are the header and pixel-format sizes that DDS fixes. The
  // broken-input cases change the first one to get "bad DDS header size".
  Put32(h, 4, 124);
  // With pitch 0 the pitch flag stays clear, so the header makes no pitch claim.
  Put32(h, FLAGS, 0x1007 | (pitch ? DDSD_PITCH : 0));
  Put32(h, HEIGHT, height);
  Put32(h, WIDTH, width);
  Put32(h, PITCH, pitch);
  Put32(h, 76, 32);
  Put32(h, PF_FLAGS, pfFlags);
  Put32(h, FOURCC, fourCC);
  Put32(h, BITS, bits);
  for (int i = 0; i < 4; ++i) Put32(h, MASKS + 4 * i, rgbaMasks[i]);
  Put32(h, 108, 0x1000);
  return h;
}

// Takes the left side by value and appends, so `DdsHeader(...) + data` builds a whole file without
// touching either argument.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------------------

TEST(ImageFiles, ReferencePictureHasTheColoursMakeShWrites) {
  const plat::Image& ref = Reference();
  // The shape is asserted first so that the indexing below cannot run past bgra.
  ASSERT_EQ(ref.width, 13);
  ASSERT_EQ(ref.height, 7);
  ASSERT_EQ(ref.bgra.size(), 13u * 7u * 4u);
  struct Pixel { int x, y; std::array<int, 4> rgba; };
  const Pixel pixels[] = {
      {0, 0, {240, 32, 16, 255}},  {1, 0, {200, 88, 24, 255}},  {0, 1, {160, 144, 32, 255}},
      {12, 0, {40, 40, 40, 255}},  {10, 2, {30, 157, 210, 187}}, {1, 5, {60, 20, 160, 0}},
      {6, 4, {250, 250, 250, 170}}, {9, 6, {93, 183, 100, 68}},  {12, 5, {20, 120, 250, 0}},
  };
  for (const Pixel& p : pixels) {
    // bgra holds B, G, R, A per pixel, row by row, 13 wide. Pixel (10,2) starts at (2*13+10)*4 =
    // 144, and the colour bytes are reversed to compare as RGBA.
    const std::uint8_t* px = &ref.bgra[(p.y * 13 + p.x) * 4];
    EXPECT_EQ((std::array<int, 4>{px[2], px[1], px[0], px[3]}), p.rgba) << "pixel " << p.x << "," << p.y;
  }
}

// Every other file against the PNG. Colour tolerances per channel (of 255):
// block compression stores endpoints in 5:6:5 bits, within 4 of the colour,
// plus 1 for rounding the interpolated thirds; each block of the picture
// mixes two colours along one line, so the codec adds no more. nvcompress's
// fast DXT1 mode pulls endpoints in by 1/16 of a block's range (up to 10 here).
enum class Alpha { Same, Opaque, OneBit };
// One fixture and how far its decode may stray from the PNG. colourTolerance applies to each of B,
// G, R. The alpha mode picks the expected alpha, and alphaTolerance bounds the alpha difference.
struct FileCase {
  const char* file;
  int colourTolerance;
  Alpha alpha;
  int alphaTolerance;
};
const FileCase FILE_CASES[] = {
    {"picture.tga", 0, Alpha::Same, 0},
    {"picture.bmp", 0, Alpha::Same, 0},
    {"picture.jpg", 10, Alpha::Opaque, 0},       // quality 100, no chroma subsampling
    {"picture_argb.dds", 0, Alpha::Same, 0},     // A8R8G8B8
    {"picture_rgb.dds", 0, Alpha::Opaque, 0},    // R8G8B8
    {"picture_dxt1.dds", 5, Alpha::Opaque, 0},   // four-colour blocks only
    {"picture_dxt1a.dds", 15, Alpha::OneBit, 0}, // three-colour blocks with transparent black
    {"picture_dxt3.dds", 5, Alpha::Same, 0},     // the picture's alphas are multiples of 17: 4 bits hold them
    {"picture_dxt5.dds", 5, Alpha::Same, 2},     // no block has more than 0, 255 and two levels between
};

TEST(ImageFiles, EveryFormatMatchesThePng) {
  const plat::Image& ref = Reference();
  ASSERT_EQ(ref.bgra.size(), 13u * 7u * 4u);
  for (const FileCase& c : FILE_CASES) {
    SCOPED_TRACE(c.file);
    plat::Image img;
    std::string error;
    ASSERT_TRUE(plat::LoadImageFile(DIR + c.file, img, error)) << error;
    ASSERT_EQ(img.width, 13);
    ASSERT_EQ(img.height, 7);
    ASSERT_EQ(img.bgra.size(), ref.bgra.size());
    int failures = 0;
    // Counting stops after five bad pixels per file, so a wholly wrong decode reports a few lines
    // rather than all 91.
    for (int i = 0; i < 13 * 7 && failures < 5; ++i) {
      const std::uint8_t* got = &img.bgra[i * 4];
      const std::uint8_t* want = &ref.bgra[i * 4];
      // In one-bit mode, a reference alpha below 128 must come back as transparent black, with B,
      // G, R exactly 0.
      const bool transparentBlack = c.alpha == Alpha::OneBit && want[3] < 128;
      // Same keeps the reference alpha and Opaque expects 255. OneBit splits at 128, so reference
      // 187 expects 255 and 68 expects 0.
      const int wantAlpha = c.alpha == Alpha::Same ? want[3] : c.alpha == Alpha::Opaque ? 255 : (want[3] >= 128) * 255;
      // uint8_t operands promote to int, so 3 minus 250 is -247 rather than a wrapped value, and
      // std::abs sees the real distance.
      bool ok = std::abs(got[3] - wantAlpha) <= c.alphaTolerance;
      for (int ch = 0; ch < 3; ++ch) {
        ok = ok && (transparentBlack ? got[ch] == 0 : std::abs(got[ch] - want[ch]) <= c.colourTolerance);
      }
      if (!ok) {
        ++failures;
        ADD_FAILURE() << "pixel " << i % 13 << "," << i / 13 << ": BGRA " << +got[0] << " " << +got[1] << " "
                      << +got[2] << " " << +got[3] << ", reference " << +want[0] << " " << +want[1] << " "
                      << +want[2] << " " << +want[3];
      }
    }
  }
}

// ---------------------------------------------------------------------------
// DDS files built byte by byte, for exact expectations.

struct RgbCase {
  const char* name;
  std::uint32_t pfFlags, bits;
  std::array<std::uint32_t, 4> masks;
  std::uint32_t pitch;
  // The raw bytes stored after the header: 16 bytes at 32 bits per pixel, 8 at 16 bits, and 12 or
  // 14 at 24 bits depending on padding.
  std::vector<std::uint8_t> data;       // 2x2 pixels
  std::vector<std::uint8_t> wantBgra;   // 2x2 pixels
};

TEST(DdsDecode, UncompressedLayouts) {
  // Pixels are read as little-endian words. Bytes 1,2,3,0 form 0x00030201, so with red mask
  // 0xFF0000 red is 3, green 2, blue 1, and without PF_ALPHA alpha is 255. In R5G6B5, bytes 10 84
  // form 0x8410: red 16/31 scales to 132, green 32/63 to 130, blue 16/31 to 132.
  const RgbCase cases[] = {
      {"X8R8G8B8: the unused byte is not alpha", PF_RGB, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0,
       {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 0, 11, 12, 13, 99},
       {1, 2, 3, 255, 4, 5, 6, 255, 8, 9, 10, 255, 11, 12, 13, 255}},
      {"A8B8G8R8", PF_RGB | PF_ALPHA, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 0,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}},
      {"R5G6B5 scales to 8 bits", PF_RGB, 16, {0xF800, 0x7E0, 0x1F, 0}, 0,
       {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84},
       {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 132, 130, 132, 255}},
      {"R8G8B8 rows padded to the pitch", PF_RGB, 24, {0xFF0000, 0xFF00, 0xFF, 0}, 8,
       {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12},
       {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
      {"a pitch shorter than a row means packed rows", PF_RGB, 24, {0xFF0000, 0xFF00, 0xFF, 0}, 2,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
  };
  for (const RgbCase& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Image img;
    std::string error;
    // Pitch 8 skips the two 0xEE bytes after each 6-byte row. The last row carries no padding (14
    // = 8 + 6), so with DecodeExact any read of a full pitch there leaves the block.
    ASSERT_TRUE(DecodeExact(DdsHeader(2, 2, c.pfFlags, 0, c.bits, c.masks, c.pitch) + c.data, img, error)) << error;
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.bgra, c.wantBgra);
  }
}

// One 4x4 block whose pixel i uses colour index i % 4 and alpha index i % 8.
struct BlockCase {
  const char* name;
  const char* fourCC;
  std::vector<std::uint8_t> block;
  std::array<std::array<int, 4>, 4> colours;  // BGRA by colour index (alpha of DXT1 only)
  std::array<int, 8> alphas;                  // by alpha index (DXT5; DXT3 pixel i has alpha i * 17)
};

TEST(DdsDecode, BlockPalettes) {
  // Each 0xE4 byte packs four 2-bit indices, lowest bits first: 00, 01, 10, 11. Pixel i therefore
  // takes colour i % 4.
  const std::vector<std::uint8_t> indices = {0xE4, 0xE4, 0xE4, 0xE4};  // 0,1,2,3 in every row
  // A colour block is the two RGB565 endpoints, low byte first, followed by the four index rows.
  auto colourBlock = [&](std::uint16_t c0, std::uint16_t c1) {
    std::vector<std::uint8_t> b = {std::uint8_t(c0), std::uint8_t(c0 >> 8), std::uint8_t(c1), std::uint8_t(c1 >> 8)};
    return b + indices;
  };
  // 3-bit alpha indices 0..7, twice.
  const std::vector<std::uint8_t> alphaIndices = {0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
  // Endpoints 0xF800 (red) > 0x001F (blue) select four colours. Index 2 is two thirds red:
  // (2*255)/3 = 170 red and 85 blue. Index 3 is the reverse. Entries are BGRA, so red is the third
  // value.
  const std::array<std::array<int, 4>, 4> redBlue = {
      {{0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}}};
  // With DXT1 and c0 <= c1, index 2 is the midpoint (132/2 = 66, 130/2 = 65) and index 3 is
  // transparent black; equal endpoints also fall here. DXT3 and DXT5 keep four colours whatever
  // the order. DXT5 alphas 200 > 60 give (6*200+60)/7 = 180 down to 80. Alphas 60 <= 160 give
  // (4*60+160)/5 = 80, 100, 120, 140, then 0 and 255.
  const BlockCase cases[] = {
      {"DXT1 four colours: thirds", "DXT1", colourBlock(0xF800, 0x001F), redBlue, {}},
      {"DXT1 three colours: half and transparent black", "DXT1", colourBlock(0x0000, 0x8410),
       {{{0, 0, 0, 255}, {132, 130, 132, 255}, {66, 65, 66, 255}, {0, 0, 0, 0}}}, {}},
      {"DXT1 equal endpoints are three-colour", "DXT1", colourBlock(0x8410, 0x8410),
       {{{132, 130, 132, 255}, {132, 130, 132, 255}, {132, 130, 132, 255}, {0, 0, 0, 0}}}, {}},
      {"DXT3 4-bit alphas; its colours are always four", "DXT3",
       std::vector<std::uint8_t>{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE} + colourBlock(0x001F, 0xF800),
       {{{255, 0, 0, 0}, {0, 0, 255, 0}, {170, 0, 85, 0}, {85, 0, 170, 0}}}, {}},
      {"DXT5 eight alphas", "DXT5",
       std::vector<std::uint8_t>{200, 60} + alphaIndices + colourBlock(0xF800, 0x001F), redBlue,
       {200, 60, 180, 160, 140, 120, 100, 80}},
      {"DXT5 six alphas with 0 and 255; colours always four", "DXT5",
       std::vector<std::uint8_t>{60, 160} + alphaIndices + colourBlock(0x001F, 0xF800),
       {{{255, 0, 0, 0}, {0, 0, 255, 0}, {170, 0, 85, 0}, {85, 0, 170, 0}}}, {60, 160, 80, 100, 120, 140, 0, 255}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fourCC = c.fourCC;
    plat::Image img;
    std::string error;
    // A 4x4 image is exactly one block, so the file is the header plus 8 (DXT1) or 16 (DXT3, DXT5)
    // bytes.
    ASSERT_TRUE(DecodeExact(DdsHeader(4, 4, PF_FOURCC, Code(c.fourCC)) + c.block, img, error)) << error;
    ASSERT_EQ(img.bgra.size(), 64u);
    for (int i = 0; i < 16; ++i) {
      std::array<int, 4> want = c.colours[i % 4];
      // DXT3 alpha is 4-bit nibbles, low nibble first. Bytes 10 32 ... FE give pixel i the nibble
      // i, widened by 17 (15 becomes 255).
      if (fourCC == "DXT3") want[3] = i * 17;
      // The 48 alpha index bits hold 0..7 twice, so pixel i uses level i % 8.
      if (fourCC == "DXT5") want[3] = c.alphas[i % 8];
      const std::uint8_t* px = &img.bgra[i * 4];
      EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}), want) << "pixel " << i;
    }
  }
}

TEST(DdsDecode, OnlyTheTopLevelOfAMipChainIsRead) {
  // 4x4 DXT1 red, then a 2x2 and a 1x1 level in blue.
  std::vector<std::uint8_t> file = DdsHeader(4, 4, PF_FOURCC, Code("DXT1"));
  // Offset 28, after the magic, is the header's mip level count, here three levels.
  Put32(file, 28, 3);
  // Each level is one 8-byte DXT1 block with endpoint c, second endpoint 0 and all indices 0, so
  // every pixel of that level is c: red on top, blue below.
  for (int level : {0, 1, 2}) {
    const std::uint16_t c = level == 0 ? 0xF800 : 0x001F;
    file = file + std::vector<std::uint8_t>{std::uint8_t(c), std::uint8_t(c >> 8), 0, 0, 0, 0, 0, 0};
  }
  plat::Image img;
  std::string error;
  ASSERT_TRUE(DecodeExact(file, img, error)) << error;
  ASSERT_EQ(img.width, 4);
  // Byte 2 of a BGRA pixel is red. 255 in all 16 pixels shows that only the first block was
  // decoded.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(img.bgra[i * 4 + 2], 255) << "pixel " << i;
}

// ---------------------------------------------------------------------------
// Broken input: each fails with its reason, leaves the image empty, and reads
// nothing past the end (run under the sanitizers).

struct BrokenCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string error;  // a phrase the error contains
};

std::vector<BrokenCase> BrokenCases() {
  const auto dxt5 = ReadFixture("picture_dxt5.dds");
  const auto argb = ReadFixture("picture_argb.dds");
  const auto png = ReadFixture("picture.png");
  const auto tga = ReadFixture("picture.tga");
  const auto bmp = ReadFixture("picture.bmp");
  // Returns a copy with four bytes overwritten, leaving the fixture itself intact.
  auto patched = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    Put32(b, at, v);
    return b;
  };
  // Keeps the first size bytes; size must not exceed b.size().
  auto cut = [](const std::vector<std::uint8_t>& b, std::size_t size) {
    return std::vector<std::uint8_t>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size));
  };
  std::vector<std::uint8_t> random(1000);
  // The fixed seed makes the bytes identical on every run, so a failure reproduces.
  std::mt19937 gen(7);
  for (auto& b : random) b = static_cast<std::uint8_t>(gen());
  std::vector<std::uint8_t> pngWide = png;  // IHDR width, big-endian
  // The width sits at byte 16, after the 8-byte PNG signature and the IHDR length and type. It is
  // big-endian: 00 00 23 28 is 9000.
  pngWide[16] = 0, pngWide[17] = 0, pngWide[18] = 0x23, pngWide[19] = 0x28;

  // DXT5 at 13x7 is 4x2 blocks of 16 bytes, so its data ends at DATA + 128 and the one-short cut
  // is one byte earlier. ARGB data is 13*7*4 = 364 bytes, cut to 182. The 0x100F flags turn on the
  // pitch bit so the huge pitch is honoured. 0xF0F000 is a red mask with non-adjacent bits.
  return {
      {"empty", {}, "empty image data"},
      {"only the magic", {'D', 'D', 'S', ' '}, "truncated DDS header"},
      {"header cut short", cut(dxt5, 100), "truncated DDS header"},
      {"header size field wrong", patched(dxt5, 4, 128), "bad DDS header size"},
      {"DXT data one byte short", cut(dxt5, DATA + 4 * 2 * 16 - 1), "truncated DDS data"},
      {"uncompressed data cut in half", cut(argb, DATA + 13 * 7 * 2), "truncated DDS data"},
      {"sides claim 8192x8192", patched(patched(dxt5, WIDTH, 8192), HEIGHT, 8192), "truncated DDS data"},
      {"pitch claims 4 GB rows", patched(patched(argb, FLAGS, 0x100F), PITCH, 0xFFFFFFFF), "truncated DDS data"},
      {"unknown FourCC", patched(dxt5, FOURCC, Code("ABCD")), "unsupported DDS pixel format"},
      {"extended header", patched(dxt5, FOURCC, Code("DX10")), "unsupported DDS pixel format"},
      {"neither FourCC nor RGB", patched(argb, PF_FLAGS, 0x20000), "unsupported DDS pixel format"},
      {"8-bit RGB", patched(argb, BITS, 8), "unsupported DDS pixel format"},
      {"mask with a hole", patched(argb, MASKS, 0xF0F000), "unsupported DDS pixel format"},
      {"zero width", patched(dxt5, WIDTH, 0), "zero-sized image"},
      {"9000 wide", patched(argb, WIDTH, 9000), "image too large"},
      {"height 2^31", patched(argb, HEIGHT, 0x80000000u), "image too large"},
      {"random bytes", random, "cannot decode image"},
      {"PNG cut in half", cut(png, png.size() / 2), "cannot decode image"},
      {"PNG header claims 9000 wide", pngWide, "image too large"},
      {"TGA pixels cut short", cut(tga, tga.size() - 10), "truncated image data"},
      {"BMP pixels cut short", cut(bmp, bmp.size() - 10), "truncated image data"},
  };
}

TEST(ImageBroken, EachFailsCleanlyWithItsReason) {
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.name);
    plat::Image img;
    // The image is pre-filled so that each case shows failure clears earlier contents rather than
    // just leaving them.
    img.width = 5;
    img.bgra.assign(8, 1);
    std::string error;
    EXPECT_FALSE(DecodeExact(c.bytes, img, error));
    // The error must contain the phrase, not equal it, so extra detail around it is allowed.
    EXPECT_NE(error.find(c.error), std::string::npos) << "error: " << error;
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.height, 0);
    EXPECT_TRUE(img.bgra.empty());
  }
}

TEST(ImageFiles, PathsAndMissingFiles) {
  plat::Image img;
  std::string error;
  // A backslash path must open the same file, with pixels equal to the forward-slash load.
  EXPECT_TRUE(plat::LoadImageFile("tests\\fixtures\\images\\picture.png", img, error)) << error;
  EXPECT_EQ(img.bgra, Reference().bgra);

  EXPECT_FALSE(plat::LoadImageFile(DIR + "no_such_picture.png", img, error));
  // A missing file yields the system error text after "cannot open file: ".
  EXPECT_EQ(error, "cannot open file: No such file or directory");
  // Failure clears the image even though it still held the PNG from the load above.
  EXPECT_TRUE(img.bgra.empty());
  // A directory path is refused with its own message.
  EXPECT_FALSE(plat::LoadImageFile(DIR, img, error));
  EXPECT_EQ(error, "cannot open file: not a regular file");
}

// ---------------------------------------------------------------------------

class TextureFromFile : public ::testing::Test {
 protected:
  // Each test gets a fresh device, released in TearDown after the test has released its textures.
  GfxDevice* dev = new GfxDevice();
  void TearDown() override { dev->Release(); }
};

TEST_F(TextureFromFile, PixelsAreTheDecodedImage) {
  for (const char* file : {"picture_dxt5.dds", "picture.png"}) {
    SCOPED_TRACE(file);
    plat::Image img;
    std::string error;
    ASSERT_TRUE(plat::LoadImageFile(DIR + file, img, error)) << error;
    LPDIRECT3DTEXTURE9 tex = nullptr;
    // The DXT5 file shows that a compressed file also becomes an uncompressed A8R8G8B8 texture.
    // Its bytes equal LoadImageFile's BGRA, which is A8R8G8B8 as laid out in little-endian memory.
    ASSERT_EQ(D3DXCreateTextureFromFileA(dev, (DIR + file).c_str(), &tex), S_OK);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 13u);
    EXPECT_EQ(tex->Height(), 7u);
    EXPECT_EQ(tex->Format(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(std::memcmp(tex->Pixels(), img.bgra.data(), img.bgra.size()), 0);
    tex->Release();
  }
}

TEST_F(TextureFromFile, BackslashPathOpens) {
  LPDIRECT3DTEXTURE9 tex = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(dev, "tests\\fixtures\\images\\picture_dxt1.dds", &tex), S_OK);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->Width(), 13u);
  tex->Release();
  // Backslashes become forward slashes, and a null name gives an empty string.
  EXPECT_EQ(FilePathFromName("TEXTURE\\a\\b.bmp"), "TEXTURE/a/b.bmp");
  EXPECT_EQ(FilePathFromName(nullptr), "");
}

TEST_F(TextureFromFile, FailureLeavesTheOutPointerNull) {
  // The file exists but holds text, so opening works and decoding fails.
  const std::string broken = ::testing::TempDir() + "glimmerloom_broken_image.png";
  std::FILE* f = std::fopen(broken.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not an image at all", f);
  std::fclose(f);

  // The sentinel is non-null and never dereferenced. Only a call that writes null over it passes
  // the check below, so an out-pointer left untouched is caught.
  auto* sentinel = reinterpret_cast<LPDIRECT3DTEXTURE9>(std::uintptr_t{0x1234});
  struct Case { const char* name; GfxDevice* device; std::string path; HRESULT want; };
  const Case cases[] = {
      {"missing file", dev, DIR + "no_such_picture.png", E_FAIL},
      {"not an image", dev, broken, D3DXERR_INVALIDDATA},
      {"no device", nullptr, DIR + "picture.png", E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LPDIRECT3DTEXTURE9 tex = sentinel;
    EXPECT_EQ(D3DXCreateTextureFromFileA(c.device, c.path.c_str(), &tex), c.want);
    EXPECT_EQ(tex, nullptr);
  }
  LPDIRECT3DTEXTURE9 tex = sentinel;
  // A null path fails and clears the out-pointer; a null out-pointer fails with E_FAIL.
  EXPECT_EQ(D3DXCreateTextureFromFileA(dev, nullptr, &tex), E_FAIL);
  EXPECT_EQ(tex, nullptr);
  EXPECT_EQ(D3DXCreateTextureFromFileA(dev, (DIR + "picture.png").c_str(), nullptr), E_FAIL);
  std::remove(broken.c_str());
}

}  // namespace
