#include "platform/image_out/image_out.h"

#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdio>

#include "platform/os/system.h"

namespace plat {
namespace {

bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// ---------------------------------------------------------------------------
// PNG

// Where libpng's callbacks put the bytes and the reason for a failure.
struct PngSink {
  std::string* out = nullptr;
  char message[200] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<PngSink*>(png_get_error_ptr(png))->message, sizeof(PngSink::message), "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  try {
    static_cast<PngSink*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), size);
    return;
  } catch (...) {
  }
  // Out of the handler first: the jump must not leave a live exception behind.
  png_error(png, "out of memory");
}

void OnPngFlush(png_structp) {}

// Every libpng call that may jump back sits here, among objects without
// destructors, so the jump skips nothing that needed cleaning up.
bool WritePngRows(png_structp png, png_infop info, const RgbaImage& image, PngSink& sink) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &sink, OnPngWrite, OnPngFlush);
  // The left-neighbour filter leaves the smooth gradients of glows as runs of
  // near-zero bytes; run-length deflate packs those within about a tenth of
  // level 6's size in a quarter of its time, which is what an export of many
  // frames needs. (Paeth packs particles alone about an eighth smaller but
  // takes a third longer; on whole scenes the two are the same size.)
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_strategy(png, Z_RLE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y) png_write_row(png, image.pixels.data() + y * stride);
  png_write_end(png, nullptr);
  return true;
}

// ---------------------------------------------------------------------------
// GIF

// The quantizer's trade of time for palette quality (1 slowest to 10): the
// fastest that still refines the palette (k-means) and dithers only flat
// areas, where dither noise does not crawl along moving edges.
constexpr int QUANTIZER_SPEED = 5;
// Full Floyd-Steinberg where it dithers: glows would band without it.
constexpr float DITHERING = 1.0f;
constexpr int MAX_GIF_SIDE = 65535;
constexpr int MAX_DELAY = 65535;

std::string GifReason(int code) {
  const char* text = GifErrorString(code);
  return std::string("GIF encoder: ") + (text ? text : "error " + std::to_string(code));
}

// The GIF as giflib writes it.
struct GifSink {
  std::string bytes;
  bool outOfMemory = false;
};

int OnGifWrite(GifFileType* gif, const GifByteType* data, int size) {
  auto* sink = static_cast<GifSink*>(gif->UserData);
  try {
    sink->bytes.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return size;
  } catch (...) {
    sink->outOfMemory = true;
    return 0;
  }
}

// Runs libimagequant's OpenMP loops on the calling thread alone, then gives
// the thread its setting back. Its results depend on the number of threads
// (the speed setting reads it, and partial sums are added up per thread), so
// this is what makes the same frames give the same bytes on every machine.
// The setting belongs to the thread: other threads are not touched.
class SerialQuantizer {
 public:
  SerialQuantizer() : m_threads(omp_get_max_threads()) { omp_set_num_threads(1); }
  ~SerialQuantizer() { omp_set_num_threads(m_threads); }
  SerialQuantizer(const SerialQuantizer&) = delete;
  SerialQuantizer& operator=(const SerialQuantizer&) = delete;

 private:
  int m_threads;
};

template <typename T, void (*Destroy)(T*)>
struct Deleter {
  void operator()(T* p) const { Destroy(p); }
};
template <typename T, void (*Destroy)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Destroy>>;

void FreeMap(ColorMapObject* map) { GifFreeMapObject(map); }

// One frame in at most 256 colours.
struct IndexedFrame {
  std::vector<GifColorType> palette;  // a power of two from 2 to 256 entries
  std::vector<GifPixelType> indices;  // one a pixel, rows top first
  int transparentIndex = NO_TRANSPARENT_COLOR;
};

bool Quantize(const RgbaImage& frame, bool transparent, IndexedFrame& out, std::string& error) {
  const std::size_t count = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  // A GIF pixel is opaque or clear: the quantizer sees exactly that, and all
  // clear pixels as one colour.
  std::vector<std::uint8_t> rgba(frame.pixels);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = &rgba[i * 4];
    if (transparent && p[3] < 128) {
      p[0] = p[1] = p[2] = p[3] = 0;
    } else {
      p[3] = 255;
    }
  }

  const SerialQuantizer serial;
  const Owned<liq_attr, liq_attr_destroy> attr(liq_attr_create());
  if (!attr) return Fail(error, "colour quantizer: out of memory");
  liq_set_speed(attr.get(), QUANTIZER_SPEED);
  // One index stays free for the clear pixels.
  liq_set_max_colors(attr.get(), transparent ? 255 : 256);
  const Owned<liq_image, liq_image_destroy> image(
      liq_image_create_rgba(attr.get(), rgba.data(), frame.width, frame.height, 0));
  if (!image) return Fail(error, "colour quantizer: the frame was refused");
  liq_result* quantized = nullptr;
  const liq_error quantizeResult = liq_image_quantize(image.get(), attr.get(), &quantized);
  const Owned<liq_result, liq_result_destroy> result(quantized);
  if (quantizeResult != LIQ_OK || !result)
    return Fail(error, "colour quantizer: error " + std::to_string(quantizeResult));
  liq_set_dithering_level(result.get(), DITHERING);
  std::vector<std::uint8_t> remapped(count);
  const liq_error remapResult = liq_write_remapped_image(result.get(), image.get(), remapped.data(), count);
  if (remapResult != LIQ_OK) return Fail(error, "colour quantizer: error " + std::to_string(remapResult));
  const liq_palette* palette = liq_get_palette(result.get());

  // The entries opaque pixels use, in the quantizer's order. Clear pixels all
  // take one more entry after them, whatever the quantizer made of them.
  std::array<bool, 256> used{};
  for (std::size_t i = 0; i < count; ++i)
    if (rgba[i * 4 + 3] != 0) used[remapped[i]] = true;
  std::array<GifPixelType, 256> renumbered{};
  out.palette.clear();
  for (unsigned i = 0; i < palette->count && i < used.size(); ++i) {
    if (!used[i]) continue;
    renumbered[i] = static_cast<GifPixelType>(out.palette.size());
    out.palette.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
  }
  out.transparentIndex = NO_TRANSPARENT_COLOR;
  if (transparent) {
    out.transparentIndex = static_cast<int>(out.palette.size());
    out.palette.push_back({0, 0, 0});
  }
  std::size_t size = 2;
  while (size < out.palette.size()) size *= 2;
  out.palette.resize(size, GifColorType{0, 0, 0});

  out.indices.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    out.indices[i] = rgba[i * 4 + 3] == 0 ? static_cast<GifPixelType>(out.transparentIndex) : renumbered[remapped[i]];
  return true;
}

}  // namespace

bool CheckRgbaImage(const RgbaImage& image, std::string& error) {
  const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
  if (image.width <= 0 || image.height <= 0) {
    error = "image size " + size + " is not positive";
    return false;
  }
  const std::uint64_t expected = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * 4;
  if (image.pixels.size() != expected) {
    error = "pixel buffer of " + std::to_string(image.pixels.size()) + " bytes for a " + size + " image (" +
            std::to_string(expected) + " expected)";
    return false;
  }
  return true;
}

bool EncodePng(const RgbaImage& image, std::string& out, std::string& error) {
  if (!CheckRgbaImage(image, error)) return false;
  std::string bytes;
  PngSink sink;
  sink.out = &bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = info && WritePngRows(png, info, image, sink);
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    error = std::string("PNG encoder: ") + (sink.message[0] ? sink.message : "out of memory");
    return false;
  }
  out = std::move(bytes);
  return true;
}

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error) {
  std::string bytes;
  return EncodePng(image, bytes, error) && WriteFileReplacing(path, bytes, error);
}

struct GifWriter::State {
  GifSink sink;
  GifFileType* gif = nullptr;
  int width = 0;
  int height = 0;
  int delay = 0;
  bool transparent = false;
  int frames = 0;

  ~State() {
    if (gif) EGifCloseFile(gif, nullptr);
  }
  // The reason for giflib's last failure.
  std::string GifError() const { return sink.outOfMemory ? "GIF encoder: out of memory" : GifReason(gif->Error); }
};

GifWriter::GifWriter() = default;
GifWriter::~GifWriter() = default;

bool GifWriter::Begin(int width, int height, int delayCentiseconds, bool transparent, std::string& error) {
  m_state.reset();
  if (width < 1 || height < 1 || width > MAX_GIF_SIDE || height > MAX_GIF_SIDE)
    return Fail(error, "GIF size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1 to " +
                           std::to_string(MAX_GIF_SIDE));
  if (delayCentiseconds < 0 || delayCentiseconds > MAX_DELAY)
    return Fail(error, "GIF frame delay " + std::to_string(delayCentiseconds) + " is outside 0 to " +
                           std::to_string(MAX_DELAY) + " hundredths of a second");
  auto state = std::make_unique<State>();
  state->width = width;
  state->height = height;
  state->delay = delayCentiseconds;
  state->transparent = transparent;
  int code = 0;
  state->gif = EGifOpen(&state->sink, OnGifWrite, &code);
  if (!state->gif) return Fail(error, GifReason(code));
  // Extensions need GIF89a; giflib's streaming calls do not find that out.
  EGifSetGifVersion(state->gif, true);
  // The application extension that makes viewers loop: sub-block 1, then
  // the loop count (0, forever) as a little-endian word.
  static const char LOOP_ID[] = "NETSCAPE2.0";
  static const GifByteType LOOP_FOREVER[] = {1, 0, 0};
  const bool ok = EGifPutScreenDesc(state->gif, width, height, 8, 0, nullptr) == GIF_OK &&
                  EGifPutExtensionLeader(state->gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                  EGifPutExtensionBlock(state->gif, sizeof(LOOP_ID) - 1, LOOP_ID) == GIF_OK &&
                  EGifPutExtensionBlock(state->gif, sizeof(LOOP_FOREVER), LOOP_FOREVER) == GIF_OK &&
                  EGifPutExtensionTrailer(state->gif) == GIF_OK && !state->sink.outOfMemory;
  if (!ok) return Fail(error, state->GifError());
  m_state = std::move(state);
  return true;
}

bool GifWriter::AddFrame(const RgbaImage& frame, std::string& error) {
  if (!m_state) return Fail(error, "no GIF begun");
  if (!CheckRgbaImage(frame, error)) return false;
  if (frame.width != m_state->width || frame.height != m_state->height)
    return Fail(error, "frame size " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                           " differs from the GIF's " + std::to_string(m_state->width) + "x" +
                           std::to_string(m_state->height));
  IndexedFrame indexed;
  if (!Quantize(frame, m_state->transparent, indexed, error)) {
    m_state.reset();
    return false;
  }

  GraphicsControlBlock control{};
  // Clear frames are wiped before the next one, or they would pile up.
  control.DisposalMode = m_state->transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
  control.DelayTime = m_state->delay;
  control.TransparentColor = indexed.transparentIndex;
  GifByteType controlBytes[4];
  const int controlSize = static_cast<int>(EGifGCBToExtension(&control, controlBytes));
  const Owned<ColorMapObject, FreeMap> map(
      GifMakeMapObject(static_cast<int>(indexed.palette.size()), indexed.palette.data()));
  GifFileType* gif = m_state->gif;
  bool ok = map && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, controlSize, controlBytes) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, map.get()) == GIF_OK;
  for (int y = 0; ok && y < frame.height; ++y)
    ok = EGifPutLine(gif, indexed.indices.data() + static_cast<std::size_t>(y) * frame.width, frame.width) == GIF_OK;
  if (!ok || m_state->sink.outOfMemory) {
    error = map ? m_state->GifError() : "GIF encoder: out of memory";
    m_state.reset();
    return false;
  }
  ++m_state->frames;
  return true;
}

bool GifWriter::Finish(const std::string& path, std::string& error) {
  if (!m_state) return Fail(error, "no GIF begun");
  const std::unique_ptr<State> state = std::move(m_state);
  if (state->frames == 0) return Fail(error, "the GIF has no frames");
  int code = 0;
  const bool closed = EGifCloseFile(state->gif, &code) == GIF_OK;
  state->gif = nullptr;
  if (!closed || state->sink.outOfMemory)
    return Fail(error, state->sink.outOfMemory ? "GIF encoder: out of memory" : GifReason(code));
  return WriteFileReplacing(path, state->sink.bytes, error);
}

}  // namespace plat
