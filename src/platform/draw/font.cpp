#include "platform/draw/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/draw/image.h"
#include "platform/draw/overlay_draw.h"

namespace {

const char* const SYSTEM_FONT_FILES[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

std::vector<std::string> g_testFontFiles;
bool g_useTestFontFiles = false;
bool g_warned = false;

// Side of the square glyph atlas; a full one is replaced by a fresh one.
constexpr int ATLAS_SIZE = 1024;
constexpr int GLYPH_PAD = 1;  // empty texels around every glyph
constexpr int TAB_CELLS = 8;  // with DT_EXPANDTABS

// Decodes one UTF-8 character at p (before end); malformed input gives U+FFFD.
std::uint32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = 0;
  std::uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
  else return 0xFFFD;
  for (int i = 0; i < extra; ++i) {
    if (p == end || (*p & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  static const std::uint32_t MIN_OF[] = {0, 0x80, 0x800, 0x10000};
  if (cp < MIN_OF[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

}  // namespace

// One font file in memory, shared by every font made from it.
class GfxFontFace {
 public:
  std::vector<std::uint8_t> bytes;
  stbtt_fontinfo info{};

  static std::shared_ptr<GfxFontFace> Load(std::string& triedPaths) {
    static std::map<std::string, std::weak_ptr<GfxFontFace>> cache;
    const std::vector<std::string> paths =
        g_useTestFontFiles ? g_testFontFiles : std::vector<std::string>(std::begin(SYSTEM_FONT_FILES), std::end(SYSTEM_FONT_FILES));
    for (const std::string& path : paths) {
      if (!triedPaths.empty()) triedPaths += ", ";
      triedPaths += path;
      if (auto cached = cache[path].lock()) return cached;
      auto face = std::make_shared<GfxFontFace>();
      std::string error;
      if (!plat::ReadFileBytes(path, face->bytes, error) || face->bytes.empty()) continue;
      const int offset = stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
      if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) continue;
      cache[path] = face;
      return face;
    }
    return nullptr;
  }
};

struct GfxFont::Glyph {
  int advance = 0;          // pen movement, pixels
  int x0 = 0, y0 = 0;       // bitmap offset from the pen on the baseline
  int w = 0, h = 0;         // bitmap size; 0 for blanks
  int atlasX = 0, atlasY = 0;
  unsigned generation = 0;  // atlas the bitmap was placed in; 0: not placed
  bool known = false;
};

struct GfxFont::Impl {
  LPDIRECT3DDEVICE9 device = nullptr;
  std::shared_ptr<GfxFontFace> face;
  float scale = 1.0f;
  int ascent = 0;      // pixels above the baseline
  int lineHeight = 0;  // pixels from one line's top to the next
  int cellWidth = 0;   // advance of a blank
  LPDIRECT3DTEXTURE9 atlas = nullptr;
  unsigned generation = 0;  // counts the atlases made
  int penX = 0, penY = 0, rowHeight = 0;  // shelf packing state
  Glyph ascii[128];
  std::unordered_map<std::uint32_t, Glyph> others;
  std::vector<plat::OverlayVertex> vertices;
  std::vector<std::uint32_t> line;  // code points of the line being laid out

  ~Impl() { SafeRelease(atlas); }

  // The code point whose outline a character is drawn with. Japanese faces
  // draw code 0x5C as a yen sign; paths read better with a real backslash,
  // drawn as the face's slash mirrored.
  static std::uint32_t SourceOf(std::uint32_t cp) { return cp == '\\' ? '/' : cp; }

  Glyph& Metrics(std::uint32_t cp) {
    Glyph& g = cp < 128 ? ascii[cp] : others[cp];
    if (g.known) return g;
    const int source = static_cast<int>(SourceOf(cp));
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&face->info, source, &advance, &lsb);
    g.advance = static_cast<int>(std::lround(advance * scale));
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetCodepointBitmapBox(&face->info, source, scale, scale, &ix0, &iy0, &ix1, &iy1);
    g.w = std::max(0, ix1 - ix0);
    g.h = std::max(0, iy1 - iy0);
    g.x0 = source == static_cast<int>(cp) ? ix0 : g.advance - (ix0 + g.w);
    g.y0 = iy0;
    g.known = true;
    return g;
  }

  bool NewAtlas() {
    SafeRelease(atlas);
    if (FAILED(device->CreateTexture(ATLAS_SIZE, ATLAS_SIZE, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas, nullptr))) {
      atlas = nullptr;
      return false;
    }
    ++generation;
    penX = penY = rowHeight = 0;
    return true;
  }

  // Finds room for a w x h bitmap (padding included); false when the atlas is full.
  bool Place(int w, int h, int& x, int& y) {
    if (w > ATLAS_SIZE || h > ATLAS_SIZE) return false;
    if (penX + w > ATLAS_SIZE) {
      penX = 0;
      penY += rowHeight;
      rowHeight = 0;
    }
    if (penY + h > ATLAS_SIZE) return false;
    x = penX;
    y = penY;
    penX += w;
    rowHeight = std::max(rowHeight, h);
    return true;
  }

  // Rasterises the glyph into the atlas. False when it does not fit.
  bool Bake(std::uint32_t cp, Glyph& g) {
    int x = 0, y = 0;
    if (!atlas || !Place(g.w + 2 * GLYPH_PAD, g.h + 2 * GLYPH_PAD, x, y)) return false;
    std::vector<unsigned char> coverage(static_cast<std::size_t>(g.w) * g.h);
    const std::uint32_t source = SourceOf(cp);
    stbtt_MakeCodepointBitmap(&face->info, coverage.data(), g.w, g.h, g.w, scale, scale, static_cast<int>(source));
    if (source != cp)
      for (int row = 0; row < g.h; ++row)
        std::reverse(coverage.begin() + static_cast<std::ptrdiff_t>(row) * g.w,
                     coverage.begin() + static_cast<std::ptrdiff_t>(row + 1) * g.w);
    D3DLOCKED_RECT locked;
    if (FAILED(atlas->LockRect(0, &locked, nullptr, 0))) return false;
    for (int row = 0; row < g.h; ++row) {
      auto* out = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y + GLYPH_PAD + row) * locked.Pitch +
                  static_cast<std::size_t>(x + GLYPH_PAD) * 4;
      for (int col = 0; col < g.w; ++col) {
        out[col * 4 + 0] = out[col * 4 + 1] = out[col * 4 + 2] = 255;  // white, tinted by the vertex colour
        out[col * 4 + 3] = coverage[static_cast<std::size_t>(row) * g.w + col];
      }
    }
    atlas->UnlockRect(0);
    g.atlasX = x + GLYPH_PAD;
    g.atlasY = y + GLYPH_PAD;
    g.generation = generation;
    return true;
  }

  void Flush(plat::OverlayStateScope& scope) {
    if (vertices.empty()) return;
    scope.SetTexture(atlas);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                            sizeof(plat::OverlayVertex));
    vertices.clear();
  }

  // Adds the quad of a glyph whose pen sits at (penX, baseline), clipped to `clip` (null: none).
  void AddQuad(plat::OverlayStateScope& scope, std::uint32_t cp, Glyph& g, int pen, int baseline, const RECT* clip,
               D3DCOLOR color) {
    if (g.w == 0 || g.h == 0) return;
    float x0 = static_cast<float>(pen + g.x0), y0 = static_cast<float>(baseline + g.y0);
    float x1 = x0 + static_cast<float>(g.w), y1 = y0 + static_cast<float>(g.h);
    if (clip && (x1 <= static_cast<float>(clip->left) || x0 >= static_cast<float>(clip->right) ||
                 y1 <= static_cast<float>(clip->top) || y0 >= static_cast<float>(clip->bottom))) {
      return;
    }
    if (g.generation != generation) {
      if (!Bake(cp, g)) {
        // The atlas is full: what was laid out so far is drawn from it, the rest from a new one.
        Flush(scope);
        if (!NewAtlas() || !Bake(cp, g)) return;
      }
    }
    const float inv = 1.0f / ATLAS_SIZE;
    float u0 = static_cast<float>(g.atlasX) * inv, v0 = static_cast<float>(g.atlasY) * inv;
    float u1 = u0 + static_cast<float>(g.w) * inv, v1 = v0 + static_cast<float>(g.h) * inv;
    if (clip) {
      auto cut = [inv](float& a0, float& a1, float& t0, float& t1, float lo, float hi) {
        if (a0 < lo) { t0 += (lo - a0) * inv; a0 = lo; }
        if (a1 > hi) { t1 -= (a1 - hi) * inv; a1 = hi; }
      };
      cut(x0, x1, u0, u1, static_cast<float>(clip->left), static_cast<float>(clip->right));
      cut(y0, y1, v0, v1, static_cast<float>(clip->top), static_cast<float>(clip->bottom));
    }
    // Screen vertices address pixel centres; half a pixel back puts texel centres on them.
    x0 -= 0.5f; x1 -= 0.5f; y0 -= 0.5f; y1 -= 0.5f;
    const std::size_t at = vertices.size();
    vertices.resize(at + 6);
    plat::OverlayVertex* v = vertices.data() + at;
    v[0] = {x0, y0, 0, 1, color, u0, v0};
    v[1] = {x1, y0, 0, 1, color, u1, v0};
    v[2] = {x0, y1, 0, 1, color, u0, v1};
    v[3] = v[2];
    v[4] = v[1];
    v[5] = {x1, y1, 0, 1, color, u1, v1};
  }
};

GfxFont::GfxFont(LPDIRECT3DDEVICE9 device, std::shared_ptr<GfxFontFace> face, int height) : m(std::make_unique<Impl>()) {
  m->device = device;
  m->face = std::move(face);
  const stbtt_fontinfo* info = &m->face->info;
  if (height == 0) height = 16;
  m->scale = height > 0 ? stbtt_ScaleForPixelHeight(info, static_cast<float>(height))
                        : stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(-height));
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(info, &ascent, &descent, &lineGap);
  m->ascent = static_cast<int>(std::lround(ascent * m->scale));
  m->lineHeight = std::max(1, static_cast<int>(std::lround((ascent - descent) * m->scale)));
  m->cellWidth = m->Metrics(' ').advance;
}

GfxFont::~GfxFont() = default;

unsigned GfxFont::Release() {
  const unsigned left = --m_refs;
  if (left == 0) delete this;
  return left;
}

int GfxFont::LineHeight() const { return m->lineHeight; }
int GfxFont::CellWidth() const { return m->cellWidth; }

int GfxFont::DrawTextA(void*, const char* text, int count, const RECT* rect, DWORD format, D3DCOLOR color) {
  if (!text || !rect || !m->device) return 0;
  const std::size_t length = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  if (!m->atlas && !m->NewAtlas()) return 0;
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
  const bool expandTabs = (format & DT_EXPANDTABS) != 0;

  plat::OverlayStateScope scope(m->device, m->atlas, true);
  m->vertices.clear();
  int top = rect->top;
  int lines = 0;
  while (p <= end) {
    // One line: its code points, then its width, then its quads.
    m->line.clear();
    while (p < end && *p != '\n') {
      const std::uint32_t cp = DecodeUtf8(p, end);
      if (cp != '\r') m->line.push_back(cp);
    }
    const bool more = p < end;  // stopped at a newline
    if (more) ++p;
    ++lines;
    const bool visible = !clip || (top < clip->bottom && top + m->lineHeight > clip->top);
    if (visible && !m->line.empty()) {
      auto advanceOf = [&](std::uint32_t cp, int x) {
        if (cp == '\t') {
          if (!expandTabs) return m->cellWidth;
          const int tab = TAB_CELLS * m->cellWidth;
          return tab - x % tab;
        }
        if (cp < 0x20 || cp == 0x7F) return 0;
        return m->Metrics(cp).advance;
      };
      int width = 0;
      for (std::uint32_t cp : m->line) width += advanceOf(cp, width);
      int x = 0;
      const int baseline = top + m->ascent;
      // A line wider than the rectangle starts at its left edge whatever the
      // alignment, so its beginning stays in view and its end is cut.
      const bool fits = width <= rect->right - rect->left;
      const int left = fits && (format & DT_RIGHT)    ? rect->right - width
                       : fits && (format & DT_CENTER) ? rect->left + (rect->right - rect->left - width) / 2
                                                      : rect->left;
      for (std::uint32_t cp : m->line) {
        const int step = advanceOf(cp, x);
        if (cp > 0x20 && cp != 0x7F) m->AddQuad(scope, cp, m->Metrics(cp), left + x, baseline, clip, color);
        x += step;
      }
    }
    top += m->lineHeight;
    if (!more) break;
  }
  m->Flush(scope);
  return lines * m->lineHeight;
}

HRESULT D3DXCreateFontA(LPDIRECT3DDEVICE9 pDevice, int height, UINT, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD,
                        const char*, GfxFont** ppFont) {
  if (!ppFont) return D3DERR_INVALIDCALL;
  *ppFont = nullptr;
  if (!pDevice) return D3DERR_INVALIDCALL;
  std::string tried;
  std::shared_ptr<GfxFontFace> face = GfxFontFace::Load(tried);
  if (!face) {
    if (!g_warned) {
      g_warned = true;
      std::fprintf(stderr,
                   "glimmerloom: warning: no font file for screen text (looked for %s; install the "
                   "fonts-ipafont-gothic package); the debug text is not drawn\n",
                   tried.empty() ? "none" : tried.c_str());
    }
    return E_FAIL;
  }
  *ppFont = new GfxFont(pDevice, std::move(face), height);
  return S_OK;
}

namespace plat {
void SetFontFilesForTesting(const std::vector<std::string>& paths, bool restore) {
  g_testFontFiles = paths;
  g_useTestFontFiles = !restore;
  g_warned = false;
}
}  // namespace plat
