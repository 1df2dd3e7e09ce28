/*
 * Decodes image bytes into top-first BGRA pixels. DecodeImage sends data that starts with the DDS
 * magic to the DDS reader here and everything else to stb_image, and LoadImageFile first reads the
 * whole file through ReadFileBytes. The DDS path reads the 124-byte header itself, then either
 * unpacks masked uncompressed pixels through Channel or expands DXT1/3/5 4x4 blocks through
 * ColourPalette and InterpolatedAlpha. The stb path checks the header's sides and, for
 * uncompressed BMP and TGA, the declared data length before decoding, then swaps R and B. Every
 * check reports through Fail, and DecodeImage empties the output on any failure.
 */
#include "platform/draw/image.h"

#include <stb_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat {
namespace {

// No image within the side limit needs a bigger file (an uncompressed
// 8192x8192 DDS with all its mip levels is about 360 MB).
constexpr std::uint64_t MAX_FILE_BYTES = 512ull << 20;

// Stores the message and returns false, so any check can fail in one return statement.
bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is widened to unsigned before its shift so a byte of 0x80 or more never shifts into
// the sign bit of int.
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Takes 64-bit sides so the unsigned 32-bit DDS fields and stb's int sides both compare without
// wrapping: a DDS width of 0x80000000 stays positive here and is refused as too large, not seen as
// negative.
bool CheckSides(std::int64_t width, std::int64_t height, std::string& error) {
  if (width <= 0 || height <= 0) return Fail(error, "zero-sized image");
  if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
    return Fail(error, "image too large: " + std::to_string(width) + "x" + std::to_string(height) +
                           " (at most " + std::to_string(MAX_IMAGE_SIDE) + " per side)");
  }
  return true;
}

// Callers pass sides already checked by CheckSides, so the size is at most 8192 * 8192 * 4 = 256
// MiB and the product cannot overflow.
void Allocate(Image& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

// ---------------------------------------------------------------------------
// DDS

constexpr std::size_t DDS_HEADER_SIZE = 124;
// Header offsets below count from after the four-byte magic: 4 flags, 8 height, 12 width, 16
// pitch, 72 pixel format.
constexpr std::size_t DDS_DATA_OFFSET = 4 + DDS_HEADER_SIZE;
constexpr std::uint32_t DDSD_PITCH = 0x8;
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;

// Packs the characters the way Le32 reads them from the file, so FourCC("DXT1") equals the stored
// code and can serve as a switch case label.
constexpr std::uint32_t FourCC(const char (&s)[5]) {
  return static_cast<std::uint8_t>(s[0]) | (static_cast<std::uint8_t>(s[1]) << 8) |
         (static_cast<std::uint8_t>(s[2]) << 16) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[3])) << 24);
}

bool IsDds(const std::uint8_t* data, std::size_t size) { return size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

// One colour channel of an uncompressed pixel: a contiguous bit mask.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;  // the mask's value range, (mask >> shift)

  // A zero mask means the channel is absent and is accepted. Otherwise the mask must fit in the
  // pixel's bits and its set bits must be contiguous: 0xF800 at 16 bits gives shift 11 and max 31,
  // and 31 & 32 is 0, while 0x5 gives max 5, and 5 & 6 is not 0, so it is refused. The bits < 32
  // guard avoids a shift by 32.
  bool Set(std::uint32_t m, unsigned bits) {
    mask = m;
    if (m == 0) return true;
    if (bits < 32 && (m >> bits) != 0) return false;
    shift = std::countr_zero(m);
    max = m >> shift;
    return (max & (max + 1)) == 0;  // no holes
  }
  // Scales the value to 0..255 with rounding: value 16 of max 31 gives (16 * 255 + 15) / 31 = 4095
  // / 31 = 132. The 64-bit product keeps a full 32-bit mask from overflowing.
  std::uint8_t Extract(std::uint32_t pixel, std::uint8_t absent) const {
    if (mask == 0) return absent;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

bool DecodeDdsRgb(const std::uint8_t* header, const std::uint8_t* pixels, std::size_t available, int width,
                  int height, Image& out, std::string& error) {
  const std::uint8_t* pf = header + 72;
  const std::uint32_t pfFlags = Le32(pf + 4);
  const std::uint32_t bits = Le32(pf + 12);
  if (bits != 16 && bits != 24 && bits != 32) return Fail(error, "unsupported DDS pixel format");
  Channel r, g, b, a;
  // Alpha comes from the mask at +28 only when DDPF_ALPHAPIXELS is set; otherwise the channel is
  // absent and every pixel gets alpha 255.
  const std::uint32_t alphaMask = (pfFlags & DDPF_ALPHAPIXELS) ? Le32(pf + 28) : 0;
  // At least one colour mask must be non-zero; a colour channel that is absent reads as 0.
  if (!r.Set(Le32(pf + 16), bits) || !g.Set(Le32(pf + 20), bits) || !b.Set(Le32(pf + 24), bits) ||
      !a.Set(alphaMask, bits) || (r.mask | g.mask | b.mask) == 0) {
    return Fail(error, "unsupported DDS pixel format");
  }

  // Rows may be padded: a pitch given in the header is the distance between
  // rows, unless it is too small to hold one (then rows are packed).
  const std::uint64_t bytesPerPixel = bits / 8;
  const std::uint64_t rowBytes = bytesPerPixel * static_cast<std::uint64_t>(width);
  const std::uint32_t flags = Le32(header + 4);
  const std::uint32_t declaredPitch = Le32(header + 16);
  // Example: 3 bytes a pixel and width 5 give rowBytes 15; a declared pitch of 16 is used, while a
  // declared pitch of 12 falls back to 15.
  const std::uint64_t pitch = (flags & DDSD_PITCH) && declaredPitch >= rowBytes ? declaredPitch : rowBytes;
  // Only the last row must hold rowBytes rather than the full pitch. CheckSides guarantees height
  // is at least 1, so height - 1 never goes negative.
  if (pitch * static_cast<std::uint64_t>(height - 1) + rowBytes > available) {
    return Fail(error, "truncated DDS data");
  }

  Allocate(out, width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = pixels + pitch * static_cast<std::uint64_t>(y);
    std::uint8_t* dst = &out.bgra[static_cast<std::size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x, src += bytesPerPixel, dst += 4) {
      // Builds the pixel little-endian from just bytesPerPixel bytes, so no read passes the end of
      // the pixel.
      std::uint32_t p = src[0] | (src[1] << 8);
      if (bytesPerPixel >= 3) p |= src[2] << 16;
      if (bytesPerPixel == 4) p |= static_cast<std::uint32_t>(src[3]) << 24;
      dst[0] = b.Extract(p, 0);
      dst[1] = g.Extract(p, 0);
      dst[2] = r.Extract(p, 0);
      dst[3] = a.Extract(p, 255);
    }
  }
  return true;
}

enum class Dxt { Bc1, Bc2, Bc3 };

// The four colours of a colour block, BGRA. DXT1 blocks whose first
// endpoint is not greater than the second have three colours and
// transparent black; DXT3/5 colour blocks always have four.
void ColourPalette(const std::uint8_t* block, bool threeColourMode, std::uint8_t palette[4][4]) {
  // Both endpoints are 5:6:5 RGB. expand copies the top bits into the low ones so the full range
  // maps onto 0..255: red 31 gives 248 | 7 = 255.
  const std::uint32_t c0 = Le16(block), c1 = Le16(block + 2);
  auto expand = [](std::uint32_t c, std::uint8_t bgra[4]) {
    const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    bgra[0] = static_cast<std::uint8_t>((b << 3) | (b >> 2));
    bgra[1] = static_cast<std::uint8_t>((g << 2) | (g >> 4));
    bgra[2] = static_cast<std::uint8_t>((r << 3) | (r >> 2));
    bgra[3] = 255;
  };
  expand(c0, palette[0]);
  expand(c1, palette[1]);
  // Only DXT1 asks for the comparison. Four-colour blocks use thirds: endpoints 255 and 0 give
  // (510 + 1) / 3 = 170 and (255 + 1) / 3 = 85.
  if (threeColourMode && c0 <= c1) {
    for (int i = 0; i < 3; ++i) palette[2][i] = static_cast<std::uint8_t>((palette[0][i] + palette[1][i] + 1) / 2);
    palette[2][3] = 255;
    std::memset(palette[3], 0, 4);
  } else {
    for (int i = 0; i < 3; ++i) {
      palette[2][i] = static_cast<std::uint8_t>((2 * palette[0][i] + palette[1][i] + 1) / 3);
      palette[3][i] = static_cast<std::uint8_t>((palette[0][i] + 2 * palette[1][i] + 1) / 3);
    }
    palette[2][3] = palette[3][3] = 255;
  }
}

// Alphas of the 16 pixels of a DXT5 alpha block: two endpoints, 3-bit indices.
void InterpolatedAlpha(const std::uint8_t* block, std::uint8_t alpha[16]) {
  // With a0 > a1 six values are interpolated in sevenths; otherwise four are interpolated in
  // fifths, plus a fixed 0 and 255. Example a0 = 255, a1 = 0: values[2] = (6 * 255 + 3) / 7 = 219.
  const int a0 = block[0], a1 = block[1];
  int values[8] = {a0, a1};
  if (a0 > a1) {
    for (int i = 2; i < 8; ++i) values[i] = ((8 - i) * a0 + (i - 1) * a1 + 3) / 7;
  } else {
    for (int i = 2; i < 6; ++i) values[i] = ((6 - i) * a0 + (i - 1) * a1 + 2) / 5;
    values[6] = 0;
    values[7] = 255;
  }
  // The 48 index bits of bytes 2..7 are gathered little-endian into one integer, so pixel i's
  // 3-bit index is read at bit 3 * i even where it spans two bytes.
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) alpha[i] = static_cast<std::uint8_t>(values[(bits >> (3 * i)) & 7]);
}

bool DecodeDdsDxt(Dxt kind, const std::uint8_t* pixels, std::size_t available, int width, int height, Image& out,
                  std::string& error) {
  // Each 4x4 block takes 8 bytes for DXT1 and 16 for DXT3/5, whose 8 alpha bytes come before the
  // colour bytes. Example: a 10x6 image has 3x2 blocks, so DXT5 needs 96 bytes.
  const std::uint64_t blockBytes = kind == Dxt::Bc1 ? 8 : 16;
  const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  if (static_cast<std::uint64_t>(blocksX) * static_cast<std::uint64_t>(blocksY) * blockBytes > available) {
    return Fail(error, "truncated DDS data");
  }

  Allocate(out, width, height);
  const std::uint8_t* block = pixels;
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx, block += blockBytes) {
      std::uint8_t alpha[16];
      const std::uint8_t* colour = block;
      if (kind == Dxt::Bc2) {
        // DXT3 alpha is 4 bits a pixel, two pixels a byte with the lower nibble first; times 17
        // maps 15 to 255.
        for (int i = 0; i < 16; ++i) alpha[i] = static_cast<std::uint8_t>(((block[i / 2] >> (4 * (i % 2))) & 15) * 17);
        colour += 8;
      } else if (kind == Dxt::Bc3) {
        InterpolatedAlpha(block, alpha);
        colour += 8;
      }
      std::uint8_t palette[4][4];
      ColourPalette(colour, kind == Dxt::Bc1, palette);
      // Sixteen 2-bit palette indices, pixel i at bits 2 * i, row by row.
      const std::uint32_t indices = Le32(colour + 4);
      // Edge blocks of sizes that are not multiples of 4 hold pixels outside
      // the image; those are skipped.
      for (int py = 0; py < 4 && by * 4 + py < height; ++py) {
        for (int px = 0; px < 4 && bx * 4 + px < width; ++px) {
          const int i = py * 4 + px;
          std::uint8_t* dst = &out.bgra[(static_cast<std::size_t>(by * 4 + py) * width + bx * 4 + px) * 4];
          std::memcpy(dst, palette[(indices >> (2 * i)) & 3], 4);
          // DXT1 keeps the palette's alpha (0 only for the transparent entry); the other kinds
          // overwrite it from their alpha block.
          if (kind != Dxt::Bc1) dst[3] = alpha[i];
        }
      }
    }
  }
  return true;
}

bool DecodeDds(const std::uint8_t* data, std::size_t size, Image& out, std::string& error) {
  // The magic and the whole header must be present before any field is read.
  if (size < DDS_DATA_OFFSET) return Fail(error, "truncated DDS header");
  const std::uint8_t* header = data + 4;
  if (Le32(header) != DDS_HEADER_SIZE) return Fail(error, "bad DDS header size");
  const std::uint32_t height = Le32(header + 8), width = Le32(header + 12);
  if (!CheckSides(width, height, error)) return false;

  const std::uint8_t* pixels = data + DDS_DATA_OFFSET;
  const std::size_t available = size - DDS_DATA_OFFSET;
  const std::uint8_t* pf = header + 72;
  const std::uint32_t pfFlags = Le32(pf + 4);
  // These casts stay in range because CheckSides has limited both sides to MAX_IMAGE_SIDE.
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // FourCC is tested first, so a header with both the FOURCC and RGB flags is read as compressed.
  if (pfFlags & DDPF_FOURCC) {
    switch (Le32(pf + 8)) {
      case FourCC("DXT1"): return DecodeDdsDxt(Dxt::Bc1, pixels, available, w, h, out, error);
      case FourCC("DXT3"): return DecodeDdsDxt(Dxt::Bc2, pixels, available, w, h, out, error);
      case FourCC("DXT5"): return DecodeDdsDxt(Dxt::Bc3, pixels, available, w, h, out, error);
      default: return Fail(error, "unsupported DDS pixel format");
    }
  }
  if (pfFlags & DDPF_RGB) return DecodeDdsRgb(header, pixels, available, w, h, out, error);
  return Fail(error, "unsupported DDS pixel format");
}

// ---------------------------------------------------------------------------
// Formats read through stb_image

// stb_image fills missing pixel data of truncated uncompressed TGA and BMP
// files instead of failing, so their declared data size is checked first.
bool CheckUncompressedLength(const std::uint8_t* data, std::size_t size, std::string& error) {
  std::uint64_t needed = 0;
  // BMP pixel data starts at the offset in bytes 10..13, and each row is padded to 4 bytes: 3
  // pixels at 24 bits take (72 + 31) / 32 * 4 = 12 bytes. The 12-byte header has 16-bit sides;
  // larger headers have 32-bit sides, with a negative height for top-first rows, hence the
  // absolute value.
  if (size >= 30 && data[0] == 'B' && data[1] == 'M') {
    const std::uint32_t headerSize = Le32(data + 14);
    std::uint64_t w, h, bpp, compression = 0;
    if (headerSize == 12) {
      w = Le16(data + 18);
      h = Le16(data + 20);
      bpp = Le16(data + 24);
    } else {
      if (size < 34) return true;  // stb_image rejects the header itself
      w = Le32(data + 18);
      h = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(Le32(data + 22)))));
      bpp = Le16(data + 28);
      compression = Le32(data + 30);
    }
    // Compressions other than 0, 3 and 6 are left to stb_image without a length check.
    if (compression != 0 && compression != 3 && compression != 6) return true;  // run-length coded
    needed = Le32(data + 10) + (w * bpp + 31) / 32 * 4 * h;
  } else if (size >= 18 && data[1] <= 1 && data[2] >= 1 && data[2] <= 3) {
    // TGA has no signature; stb_image took it for one, and types 1-3 are uncompressed.
    const std::uint64_t colourMap = data[1] == 1 ? Le16(data + 5) * ((data[7] + 7u) / 8) : 0;
    // TGA needs the 18-byte header, data[0] ID bytes, the colour map and width * height * bytes
    // per pixel: 4x2 at 24 bits with no ID or map needs 18 + 24 = 42 bytes.
    needed = 18 + data[0] + colourMap + std::uint64_t{Le16(data + 12)} * Le16(data + 14) * ((data[16] + 7u) / 8);
  }
  if (needed > size) return Fail(error, "truncated image data");
  return true;
}

bool DecodeWithStb(const std::uint8_t* data, std::size_t size, Image& out, std::string& error) {
  // stb_image takes the length as an int.
  if (size > static_cast<std::size_t>(INT_MAX)) return Fail(error, "image file too large");
  const int length = static_cast<int>(size);
  // The header alone first, so a lying size is refused before anything is allocated.
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
    return Fail(error, std::string("cannot decode image: ") + stbi_failure_reason());
  }
  if (!CheckSides(width, height, error) || !CheckUncompressedLength(data, size, error)) return false;

  // Asking for 4 components makes stb_image return RGBA for every source, with alpha 255 where the
  // file has none. The unique_ptr frees the pixels through stbi_image_free on every return.
  std::unique_ptr<stbi_uc, void (*)(void*)> rgba(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                 stbi_image_free);
  if (!rgba) return Fail(error, std::string("cannot decode image: ") + stbi_failure_reason());
  // The sides are checked again because the load reports its own width and height.
  if (!CheckSides(width, height, error)) return false;

  Allocate(out, width, height);
  const std::size_t count = static_cast<std::size_t>(width) * height;
  const stbi_uc* src = rgba.get();
  std::uint8_t* dst = out.bgra.data();
  // RGBA to BGRA: only R and B trade places.
  for (std::size_t i = 0; i < count; ++i, src += 4, dst += 4) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
    dst[3] = src[3];
  }
  return true;
}

}  // namespace

// The output is cleared first and again on failure, so a caller never sees a partly filled image.
bool DecodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string& error) {
  out = Image{};
  bool ok;
  if (!data || size == 0) {
    ok = Fail(error, "empty image data");
  } else if (IsDds(data, size)) {
    ok = DecodeDds(data, size, out, error);
  } else {
    ok = DecodeWithStb(data, size, out, error);
  }
  if (!ok) out = Image{};
  return ok;
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  std::string name = path;
  // Backslashes in the path become slashes before the file is opened.
  std::replace(name.begin(), name.end(), '\\', '/');
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), std::fclose);
  if (!file) return Fail(error, "cannot open file: " + std::string(std::strerror(errno)));
  struct stat info {};
  // fstat on the open handle checks the same file that will be read.
  if (fstat(fileno(file.get()), &info) != 0) {
    return Fail(error, "cannot open file: " + std::string(std::strerror(errno)));
  }
  // Directories and other non-regular files are refused before their size is used.
  if (!S_ISREG(info.st_mode)) return Fail(error, "cannot open file: not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > MAX_FILE_BYTES) return Fail(error, "file too large");

  bytes.resize(static_cast<std::size_t>(info.st_size));
  // An empty file skips the read and succeeds with no bytes; DecodeImage then reports empty image
  // data.
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    bytes.clear();
    return Fail(error, "cannot read file");
  }
  return true;
}

bool LoadImageFile(const std::string& path, Image& out, std::string& error) {
  out = Image{};
  std::vector<std::uint8_t> bytes;
  // Short-circuits: a read failure keeps its own message and decoding is skipped.
  return ReadFileBytes(path, bytes, error) && DecodeImage(bytes.data(), bytes.size(), out, error);
}

}  // namespace plat
