/*
 * Tests the debug text overlay: the status block and texture list it composes into bounded
 * buffers, the bitmap font it draws them with, and its behaviour without the font or fade texture.
 * Font tests rebuild glyph rectangles from the recorded draws to check cells, tabs, alignment,
 * clipping and restored states. One test draws on an offscreen GL backend and counts lit pixels.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/debug_text.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/draw/font.h"
#include "frame/renderer.h"
#include "tests/diagnostics/diagnostics_fixture.h"
#include "tests/support/gl_context.h"
#include "tests/support/headless_input.h"

namespace {

// The status block's format, written out again here on its own.
const char* const EXPECTED_FORMAT =
    "\n [ %s ] \n\t\t ALL PROCESS FPS : %d \n\t\t ------------------------ \n\t\t EMITTER NUMBER : %d / %d \n\t\t "
    "EDIT EMITTER : [ %d ] \n\t\t ------------------------ \n\t\t MOUSE X:%d Y:%d Z:%d \n\t\t "
    "------------------------ \n\t\t \n\t\t EMIITER [ EDIT : %d ] < > \n\t\t operation :[ <,> ] ChangeIndex \n\t\t "
    "\n\t\t center   : x;%f y:%f z:%f \n\t\t speed\t   : x;%f y:%f z:%f \n\t\t velocity : x;%f y:%f z:%f \n\t\t "
    "color\t   : r;%f g:%f b:%f a:%f \n\t\t radius\t  : r = %f \n\t\t theta\t   : %d \n\t\t  ->offset: %d \n\t\t "
    "phy      : %d \n\t\t  ->offset: %d \n\t\t life     : %d \n\t\t textureIndex : %d \n\t\t \n\t\t gravity  : "
    "x;%f y:%f z:%f \n\t\t amibent  : x;%f y:%f z:%f \n\t\t rotation : x;%f y:%f z:%f \n\t\t ";

// The composed status must equal snprintf of the copied format. It is filled with the first fresh
// emitter's fields, the cursor at (123, 45), no wheel, and zeroed gravity, ambient and rotation.
TEST(DebugTextFormat, StartStateMatchesTheFormatValueForValue) {
  // The length check catches an edit to the copied format before it is compared.
  ASSERT_EQ(std::strlen(EXPECTED_FORMAT), 631u);
  testsupport::StartHeadlessInput();
  plat::RawCursor(123, 45);
  UpdateMouse();
  InitEmitter();
  g_vecGravity = g_vecAmbient = g_vecRotation = D3DXVECTOR3(0, 0, 0);
  const EMITTER& e = GetEmitter()[0];
  char expected[DEBUG_TEXT_MAX];
  std::snprintf(expected, sizeof expected, EXPECTED_FORMAT, "Glimmerloom ver1.01", 0, 1, 32, 0, 123, 45, 0, 0,
                e.center.x, e.center.y, e.center.z, e.speed.x, e.speed.y, e.speed.z, e.velocity.x, e.velocity.y,
                e.velocity.z, e.color.r, e.color.g, e.color.b, e.color.a, e.radius, e.theta, e.theta_offset, e.phy,
                e.phy_offset, e.life, e.textureIndex, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
  char str[DEBUG_TEXT_MAX];
  ComposeDebugStatus(str, sizeof str);
  EXPECT_STREQ(str, expected);
  const std::string s = str;
  for (const char* part : {"ALL PROCESS FPS : 0 ", "EMITTER NUMBER : 1 / 32 ", "EDIT EMITTER : [ 0 ] ",
                           "MOUSE X:123 Y:45 Z:0 ", "radius\t  : r = 5.000000 ", "theta\t   : 628 ",
                           "phy      : 628 ", " ->offset: 0 ", "life     : 100 ", "textureIndex : 0 ",
                           "gravity  : x;0.000000 y:0.000000 z:0.000000 "})
    EXPECT_NE(s.find(part), std::string::npos) << part;
  // The block ends with its last line's newline, two tabs and a space.
  EXPECT_EQ(s.substr(s.size() - 4), "\n\t\t ");

  // An emitter slot not in use shows its record: all zero in a fresh run.
  SetEditEmitterIndex(5);
  ComposeDebugStatus(str, sizeof str);
  EXPECT_NE(std::string(str).find("EMIITER [ EDIT : 5 ] "), std::string::npos);
  EXPECT_NE(std::string(str).find("life     : 0 "), std::string::npos);
  // Edit index 0 is restored for the tests that follow.
  SetEditEmitterIndex(0);
  UninitEmitter();
  testsupport::StopHeadlessInput();
}

// Each name becomes one line, "\nindex[i] : name", after the fixed header. The return is the count
// listed; with no names, only the header is written.
TEST(DebugTextFormat, TextureListHeaderLinesAndItsBound) {
  char text[DEBUG_TEXT_MAX];
  const std::string header = " \n\n\n LOAD TEXTURE  >>>>>>>>>>\n\t\t\t\t\t\t\t      ------------------------ ";
  EXPECT_EQ(ComposeDebugTextureList(text, sizeof text, nullptr, 0), 0);
  EXPECT_EQ(std::string(text), header);

  char a[] = "data\\TEXTURE\\effect001.jpg", b[] = "spark.png";
  char* names[] = {a, b};
  EXPECT_EQ(ComposeDebugTextureList(text, sizeof text, names, 2), 2);
  EXPECT_EQ(std::string(text), header + "\nindex[0] : data\\TEXTURE\\effect001.jpg\nindex[1] : spark.png");

  // 256 names of 300 characters would need some 80 KB: the list stops before the first line that does not fit.
  std::vector<std::string> longNames(TEXTURE_MAX, std::string(300, 'n'));
  std::vector<char*> pointers;
  for (std::string& n : longNames) pointers.push_back(n.data());
  std::memset(text, 'X', sizeof text);
  const int listed = ComposeDebugTextureList(text, sizeof text, pointers.data(), TEXTURE_MAX);
  // The 25th line has a two-digit index, 13 characters plus the name.
  const std::size_t lineLength = std::strlen("\nindex[10] : ") + 300;
  EXPECT_EQ(listed, 25);  // 68 + 10 x 312 + 15 x 313 = 7883; one more line would pass 8191
  const std::string list = text;
  // The text is still terminated and fits the buffer, although the 'X' prefill would show
  // otherwise.
  EXPECT_LT(list.size(), DEBUG_TEXT_MAX);
  EXPECT_EQ(list.substr(list.size() - lineLength), "\nindex[" + std::to_string(listed - 1) + "] : " + std::string(300, 'n'));
}

// Each test gets a fresh recording device with default states and an 18-pixel font; creation needs
// the face named in the failure message.
class FontTest : public ::testing::Test {
 protected:
  GfxDevice* dev = nullptr;
  LPD3DXFONT font = nullptr;
  void SetUp() override {
    dev = new GfxDevice();
    SetDefaultRenderStates(dev);
    ASSERT_EQ(D3DXCreateFontA(dev, 18, 0, FW_DONTCARE, 0, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, 0, "terminal", &font),
              S_OK)
        << "the fonts-ipafont-gothic package provides the face";
  }
  void TearDown() override {
    SafeRelease(font);
    dev->Release();
  }
  // Left and right pixel edges of the quads drawn, per line top.
  struct Quad {
    float left, top, right, bottom;
  };
  // Six indices, two triangles, make one glyph quad. Adding 0.5 turns the vertices'
  // half-pixel-shifted positions back into pixel edges.
  std::vector<Quad> Quads() {
    std::vector<Quad> quads;
    const GfxFrame& f = dev->Recorded();
    for (const GfxCommand& c : f.commands) {
      if (c.kind != GfxCommandKind::Draw) continue;
      for (std::uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 6) {
        // The edges start inverted so the first vertex sets all four.
        Quad q{1e9f, 1e9f, -1e9f, -1e9f};
        for (int k = 0; k < 6; ++k) {
          const GfxVertex& v = f.vertices[f.indices[i + k]];
          q.left = std::min(q.left, v.x + 0.5f);
          q.right = std::max(q.right, v.x + 0.5f);
          q.top = std::min(q.top, v.y + 0.5f);
          q.bottom = std::max(q.bottom, v.y + 0.5f);
        }
        quads.push_back(q);
      }
    }
    return quads;
  }
};

TEST_F(FontTest, LaysOutFixedCellsLinesTabsAndRightAlignment) {
  EXPECT_EQ(font->LineHeight(), 18);
  const int cell = font->CellWidth();
  EXPECT_EQ(cell, 9);  // half of the 18-pixel em: a fixed half-width cell
  RECT rect{100, 50, 1280, 720};
  dev->BeginScene();
  // The return is the height drawn: 3 lines times 18.
  EXPECT_EQ(font->DrawTextA(nullptr, "I\n\tI\n\t\tI", -1, &rect, DT_LEFT, 0xFF64FFFF), 3 * 18);
  std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 3u);
  // One blank cell per tab, one line per newline; every glyph within its cell.
  for (int line = 0; line < 3; ++line) {
    EXPECT_GE(q[line].left, 100.0f + line * cell) << line;
    EXPECT_LE(q[line].right, 100.0f + (line + 1) * cell) << line;
    EXPECT_GE(q[line].top, 50.0f + line * 18) << line;
    EXPECT_LE(q[line].bottom, 50.0f + (line + 1) * 18) << line;
  }
  const GfxFrame& f = dev->Recorded();
  // The text colour is copied into the vertices.
  const GfxDrawState& s = f.states[f.commands.back().state];
  EXPECT_EQ(s.pretransformed, 1u);
  EXPECT_NE(s.texture, nullptr);
  EXPECT_EQ(s.zEnable, 0u);
  EXPECT_EQ(s.cullMode, static_cast<DWORD>(D3DCULL_NONE));
  EXPECT_EQ(s.magFilter, static_cast<DWORD>(D3DTEXF_POINT));
  EXPECT_EQ(f.vertices[0].color, 0xFF64FFFFu);
  dev->EndScene();
  dev->Present(nullptr, nullptr, nullptr, nullptr);

  // Right-aligned, each line against the right edge; trailing blanks take their room.
  dev->BeginScene();
  font->DrawTextA(nullptr, "I\nI \nあ", -1, &rect, DT_RIGHT, 0xFF64FFFF);
  q = Quads();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_GT(q[0].left, 1280.0f - cell);
  EXPECT_LE(q[0].right, 1280.0f);
  EXPECT_GT(q[1].left, 1280.0f - 2 * cell);
  EXPECT_LE(q[1].right, 1280.0f - cell);
  EXPECT_GE(q[2].left, 1280.0f - 2 * cell);  // a full-width glyph takes two cells
  EXPECT_LT(q[2].left, 1280.0f - cell);
  dev->EndScene();
  dev->Present(nullptr, nullptr, nullptr, nullptr);

  // A line wider than the rectangle keeps its beginning in view.
  dev->BeginScene();
  // 201 cells of 9 pixels (1809) exceed the 1180-pixel width. The line then starts at the left
  // edge, 100, and nothing is drawn past 1280.
  const std::string wide = "W" + std::string(200, 'n');
  font->DrawTextA(nullptr, wide.c_str(), -1, &rect, DT_RIGHT, 0xFF64FFFF);
  q = Quads();
  ASSERT_FALSE(q.empty());
  EXPECT_GE(q[0].left, 100.0f);
  EXPECT_LT(q[0].left, 100.0f + cell);
  EXPECT_LE(q.back().right, 1280.0f);
  dev->EndScene();

  // Every state the text changed is back as it was.
  DWORD v = 0;
  for (const auto& [state, value] : {std::pair{D3DRS_ZENABLE, DWORD{TRUE}}, std::pair{D3DRS_CULLMODE, DWORD{D3DCULL_CCW}},
                                     std::pair{D3DRS_FILLMODE, DWORD{D3DFILL_SOLID}}}) {
    dev->GetRenderState(state, &v);
    EXPECT_EQ(v, value) << state;
  }
  dev->GetSamplerState(0, D3DSAMP_MAGFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(dev->GetTexture(0), nullptr);
}

TEST_F(FontTest, ClipsToTheRectangle) {
  // Line two runs from 18 to 36, so its glyphs are cut at 30; line three starts at 36 and is
  // dropped, leaving 4 + 4 quads.
  RECT rect{0, 0, 1280, 30};  // room for one line and a part of the next
  dev->BeginScene();
  font->DrawTextA(nullptr, "AAAA\nBBBB\nCCCC", -1, &rect, DT_LEFT, 0xFFFFFFFF);
  std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 8u);  // the third line lies below the rectangle
  for (const Quad& quad : q) EXPECT_LE(quad.bottom, 30.0f);
  dev->EndScene();
}

// With only a nonexistent font file, creation fails with a null font and InitDebugText fails, with
// one warning on stderr. Drawing then issues no draw calls, though the status text is still
// composed.
TEST(FontFiles, MissingFontWarnsOnceAndTheOverlayDrawsNothing) {
  testsupport::StartHeadlessInput();
  testsupport::ScratchDir dir;
  dir.Enter(true, true);
  GfxDevice* dev = new GfxDevice();
  SetDeviceForTesting(dev);
  InitEmitter();
  plat::SetFontFilesForTesting({"/nonexistent/font.ttf"});
  testing::internal::CaptureStderr();
  LPD3DXFONT font = nullptr;
  EXPECT_EQ(D3DXCreateFontA(dev, 18, 0, 0, 0, FALSE, 128, 0, 0, 0, "terminal", &font), E_FAIL);
  EXPECT_EQ(font, nullptr);
  EXPECT_TRUE(FAILED(InitDebugText()));
  const std::string err = testing::internal::GetCapturedStderr();
  std::size_t warnings = 0;
  for (std::size_t at = err.find("warning"); at != std::string::npos; at = err.find("warning", at + 1)) ++warnings;
  EXPECT_EQ(warnings, 1u) << err;
  EXPECT_NE(err.find("fonts-ipafont-gothic"), std::string::npos) << err;

  dev->BeginScene();
  DrawDebugText();
  dev->EndScene();
  EXPECT_EQ(dev->Recorded().drawCalls, 0u);
  EXPECT_NE(std::string(GetDebugTextStatus()).find("EMITTER NUMBER : 1 / 32"), std::string::npos);
  UninitDebugText();
  plat::SetFontFilesForTesting({}, true);
  UninitEmitter();
  SetDeviceForTesting(nullptr);
  dev->Release();
  dir.Leave();
  testsupport::StopHeadlessInput();
}

// A data folder without textures: InitDebugText still returns S_OK after one message, and update
// and shutdown work without the texture.
TEST(DebugTextFiles, MissingFadeTextureGivesItsMessageAndGoesOn) {
  testsupport::StartHeadlessInput();
  testsupport::ScratchDir dir;
  dir.Enter(true, false);
  GfxDevice* dev = new GfxDevice();
  SetDeviceForTesting(dev);
  const std::size_t before = plat::ShownMessages().size();
  EXPECT_EQ(InitDebugText(), S_OK);
  ASSERT_EQ(plat::ShownMessages().size(), before + 1);
  EXPECT_EQ(plat::ShownMessages().back().text, "DEBUGテクスチャファイルの読み込みに失敗しました!");
  EXPECT_EQ(plat::ShownMessages().back().caption, "TEXTURE LOAD ERROR!!");
  UpdateDebugText();
  UninitDebugText();
  SetDeviceForTesting(nullptr);
  dev->Release();
  dir.Leave();
  testsupport::StopHeadlessInput();
}

// On the real backend: the glyphs come out as solid strokes of the text colour.
TEST(FontImage, AsciiAndJapaneseGlyphsReachTheBackBuffer) {
  testsupport::OffscreenGl gl;
  gl.Start();
  GfxDevice* dev = gl.device();
  ASSERT_NE(dev, nullptr);
  SetDefaultRenderStates(dev);
  LPD3DXFONT font = nullptr;
  ASSERT_EQ(D3DXCreateFontA(dev, 18, 0, 0, 0, FALSE, 128, 0, 0, 0, "terminal", &font), S_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->BeginScene();
  RECT rect{10, 10, 1280, 720};
  font->DrawTextA(nullptr, "H\n処", -1, &rect, DT_LEFT, 0xFF64FFFF);
  dev->EndScene();
  const auto img = gl.PresentAndRead();
  // lit counts pixels whose green channel is above 60; full counts those equal to the text colour
  // exactly.
  auto count = [&](int x0, int y0, int x1, int y1, int& full) {
    int lit = 0;
    full = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = testsupport::OffscreenGl::Px(img, x, y);
        if (p[1] > 60) ++lit;
        if (p[0] == 100 && p[1] == 255 && p[2] == 255) ++full;
      }
    return lit;
  };
  int full = 0;
  // The first glyph's cell is 9 by 18 at (10, 10). The second line's box is 18 wide for the
  // two-cell character.
  const int h = count(10, 10, 19, 28, full);
  EXPECT_GE(h, 20);  // two stems and a bar
  EXPECT_GE(full, 1);  // texels fully covered show the exact text colour
  const int kanji = count(10, 28, 28, 46, full);
  EXPECT_GE(kanji, 60);
  int none = 0;
  // The area to the right of both lines must stay unlit.
  EXPECT_EQ(count(40, 10, 200, 46, none), 0);  // nothing beside them
  font->Release();
  gl.Stop();
}

}  // namespace
