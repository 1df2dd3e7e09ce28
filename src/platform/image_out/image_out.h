// The export encoders: PNG files and looping animated GIFs of RGBA pictures.
//
// Nothing in the output depends on the clock, the machine or the
// environment: the same pictures always give the same bytes. Every failure
// leaves a one-line reason in `error`. Nothing is shared between calls or
// writers, so any thread may encode (one writer on one thread at a time).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Straight (not premultiplied) alpha, rows top first: 4 * width * height
// bytes in the order R, G, B, A.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// False, with a one-line reason in `error`, for a side below 1 or a pixel
// buffer of any length but 4 * width * height.
bool CheckRgbaImage(const RgbaImage& image, std::string& error);

// 8-bit RGBA PNG of `image` (no time stamp or text chunks) in `out`. False
// with `out` untouched.
bool EncodePng(const RgbaImage& image, std::string& out, std::string& error);
// EncodePng, then WriteFileReplacing: a failure leaves whatever was at `path`.
bool WritePng(const std::string& path, const RgbaImage& image, std::string& error);

// An animated GIF, built in memory a frame at a time and written in one go by
// Finish. Each frame has a palette of its own (at most 256 colours, chosen by
// libimagequant); the GIF loops forever.
class GifWriter {
 public:
  GifWriter();
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Starts a GIF of `width` x `height` pixels (1 to 65535 each), each frame
  // shown for `delayCentiseconds` (0 to 65535), and drops any GIF begun
  // before. With `transparent`, pixels of alpha below 128 are see-through and
  // each frame is cleared away before the next; without, alpha is ignored.
  bool Begin(int width, int height, int delayCentiseconds, bool transparent, std::string& error);
  // Appends a frame of the size given to Begin. A frame refused for its size
  // leaves the GIF as it was; any other failure drops the GIF.
  bool AddFrame(const RgbaImage& frame, std::string& error);
  // Ends the GIF and writes it with WriteFileReplacing. The writer is idle
  // afterwards either way.
  bool Finish(const std::string& path, std::string& error);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace plat
