// Screen text drawn through the graphics device: glyphs are rasterised from a
// fixed-pitch face with Japanese coverage (IPA Gothic) on first use, kept in
// an atlas texture, and drawn as textured screen quads, so text lands in the
// back buffer like any other draw.
//
// Text is UTF-8. A line ends at '\n' ('\r' is skipped). Without DT_EXPANDTABS
// a tab takes the room of one blank, which keeps the colons of tab-indented
// label columns in line; with it, tabs go to the next multiple of 8 cells.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"

struct RECT {
  int left = 0, top = 0, right = 0, bottom = 0;
};

constexpr DWORD DT_TOP = 0x0;
constexpr DWORD DT_LEFT = 0x0;
constexpr DWORD DT_CENTER = 0x1;
constexpr DWORD DT_RIGHT = 0x2;
constexpr DWORD DT_EXPANDTABS = 0x40;
constexpr DWORD DT_NOCLIP = 0x100;

constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr UINT FW_DONTCARE = 0;

class GfxFontFace;

class GfxFont {
 public:
  ~GfxFont();
  GfxFont(const GfxFont&) = delete;
  GfxFont& operator=(const GfxFont&) = delete;
  unsigned AddRef() { return ++m_refs; }
  unsigned Release();

  // Draws `count` bytes of `text` (-1: up to its terminating zero) inside
  // `rect`, clipped to it unless DT_NOCLIP, left-, centre- or right-aligned
  // line by line (a line wider than the rectangle starts at its left edge),
  // from the rectangle's top. Returns the height of the text in pixels, 0
  // when nothing could be drawn. `sprite` is not used.
  int DrawTextA(void* sprite, const char* text, int count, const RECT* rect, DWORD format, D3DCOLOR color);

  // Line height and the advance of one half-width cell, in pixels.
  int LineHeight() const;
  int CellWidth() const;

 private:
  friend HRESULT D3DXCreateFontA(LPDIRECT3DDEVICE9, int, UINT, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD,
                                 const char*, GfxFont**);
  struct Glyph;
  struct Impl;
  GfxFont(LPDIRECT3DDEVICE9 device, std::shared_ptr<GfxFontFace> face, int height);
  unsigned m_refs = 1;
  std::unique_ptr<Impl> m;
};

using ID3DXFont = GfxFont;
using LPD3DXFONT = GfxFont*;

// Creates a font of the given cell height in pixels (negative: character
// height). Every face name is served by the fixed-pitch Japanese face; width,
// weight, mip levels, italic, character set, precision, quality and pitch are
// accepted and not used. Without a font file it prints one warning on
// standard error (once per run) and fails with *ppFont null.
HRESULT D3DXCreateFontA(LPDIRECT3DDEVICE9 pDevice, int height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        const char* pFaceName, GfxFont** ppFont);

namespace plat {
// Tests replace the font files searched for (empty: none); an empty call
// with `restore` brings back the system's list.
void SetFontFilesForTesting(const std::vector<std::string>& paths, bool restore = false);
}  // namespace plat
