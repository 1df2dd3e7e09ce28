/*
 * Tests the debug managers that time frames with the performance counter, scroll the times through
 * a 256-point curve drawn into a texture on a draggable panel, and log each frame's curve. A fake
 * counter makes every time exact. The fixture gives each test a scratch directory, a recording
 * device and headless input. The tests cover the panel's border test, millisecond conversion, the
 * entry format, list bookkeeping, logging, dragging, draw order and missing files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "diagnostics/debug_manager.h"
#include "diagnostics/vertex_2d.h"
#include "frame/renderer.h"
#include "tests/diagnostics/diagnostics_fixture.h"
#include "tests/support/headless_input.h"

namespace {

// A counter the tests set by hand.
std::int64_t g_freq = 1000, g_count = 0;
// A zero frequency both writes 0 and reports failure, so the path where measuring is impossible
// can be driven.
bool FakeFrequency(std::int64_t* v) {
  *v = g_freq;
  return g_freq != 0;
}
bool FakeCounter(std::int64_t* v) {
  *v = g_count;
  return true;
}

// A centre of (960, 180) gives a 384 by 216 panel, centre ±192 in x and ±108 in y, except that the
// top edge is the float just below 72.
TEST(DebugPanel, CornersAndStrictBorders) {
  D3DXVECTOR2 start, end;
  DebugPanelCorners(D3DXVECTOR3(960, 180, 0), start, end);
  EXPECT_EQ(start.x, 768.0f);
  EXPECT_EQ(start.y, 71.99999237060547f);  // the float next below 72
  EXPECT_LT(start.y, 72.0f);
  EXPECT_EQ(end.x, 1152.0f);
  EXPECT_EQ(end.y, 288.0f);
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {{768, 180, false}, {1152, 180, false}, {960, 288, false}, {960, 72, true},
               {769, 73, true},   {1151, 287, true},  {960, 71.99999237060547f, false}, {700, 180, false}};
  // IsPointInRect is strict. Points on x 768, x 1152 or y 288 are outside. y 72 is inside only
  // because the top edge lies a hair above it, and that edge itself is outside.
  for (const Case& c : cases)
    EXPECT_EQ(IsPointInRect(start, end, D3DXVECTOR2(c.x, c.y)), c.inside) << c.x << ", " << c.y;
}

// The elapsed counts must come out as whole milliseconds, truncated toward zero and negative for a
// counter that went back. For example, 16999999 counts at 1e9 a second is 16.999999 ms, giving 16.
TEST(DebugTimer, MillisecondsTruncateAndNeverDivideByZero) {
  struct Case {
    std::int64_t start, end, freq, ms;
  } cases[] = {
      {0, 1500, 1000, 1500},
      {100, 16999999 + 100, 1000000000, 16},                 // 16.999999 ms: truncated
      {2000, 500, 1000, -1500},                              // a counter that went back
      {0, -1500, 1000000, -1},                               // -1.5 ms truncates toward zero
      {0, INT64_C(9000000000000000000), 1000000000, INT64_C(9000000000000)},  // no overflow in the product
  };
  for (const Case& c : cases) {
    std::int64_t ms = 12345;
    ASSERT_TRUE(CounterMilliseconds(c.start, c.end, c.freq, ms));
    EXPECT_EQ(ms, c.ms) << c.start << " " << c.end << " " << c.freq;
  }
  std::int64_t ms = 7;
  // A zero or negative frequency returns false and leaves the output at its earlier 7.
  EXPECT_FALSE(CounterMilliseconds(0, 100, 0, ms));
  EXPECT_FALSE(CounterMilliseconds(0, 100, -5, ms));
  EXPECT_EQ(ms, 7);
}

// FormatGraphEntry must return and write exactly what snprintf gives for the entry format. This
// holds for negative zero, huge, infinite and NaN y, and for buffer sizes that cut the text (20)
// or leave room for the terminator only (1).
TEST(DebugTimer, LogEntryIsExactlyTheLibrarysText) {
  const float values[] = {0.0f, 360.0f, 1275.0f, 2910.0f, 720.5f, 0.1f, -0.0f, -5.0f, 42949672960.0f + 360.0f,
                          1e20f, 3.4e38f, std::numeric_limits<float>::infinity(), std::nanf("")};
  for (float y : values) {
    for (std::size_t size : {std::size_t{256}, std::size_t{20}, std::size_t{1}}) {
      char expected[256], got[256];
      // Prefilling with 'X' makes a missing terminator show as a mismatch.
      std::memset(got, 'X', sizeof got);
      const int n = std::snprintf(expected, size, " index : %d \n x : %f  \n y : %f \n ", 255, 1275.0, static_cast<double>(y));
      EXPECT_EQ(FormatGraphEntry(got, size, 255, 1275.0f, y), n) << y << " " << size;
      EXPECT_STREQ(got, expected) << y << " " << size;
    }
  }
}

class DebugManagerTest : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir;
  GfxDevice* dev = nullptr;
  // The device is registered with the renderer before the managers are created. The fake counter
  // starts at 0 with 1000 counts a second.
  void SetUp() override {
    testsupport::StartHeadlessInput();
    dir.Enter(true, true);
    dev = new GfxDevice();
    SetDeviceForTesting(dev);
    SetDefaultRenderStates(dev);
    g_freq = 1000;
    g_count = 0;
    plat::SetPerformanceCounterForTesting(FakeFrequency, FakeCounter);
  }
  // Managers are released, and their log written, before the scratch directory is left and
  // removed.
  void TearDown() override {
    UninitDebugManagers();
    plat::SetPerformanceCounterForTesting(nullptr, nullptr);
    SetDeviceForTesting(nullptr);
    dev->Release();
    dir.Leave();
    testsupport::StopHeadlessInput();
  }
  std::string Log() { return testsupport::ScratchDir::Read(dir.path() / "data" / "log.txt"); }
  // The mouse is read before the managers update, so the cursor and button set with plat::Raw*
  // take effect in that frame.
  static void Frame() {
    UpdateMouse();
    UpdateDebugManagers();
  }
};

// Removing a manager closes the gap, so later managers move down and each index stays equal to its
// position.
TEST_F(DebugManagerTest, ListKeepsIndicesEqualToPositions) {
  CDebugManager* a = CreateDebugManager();
  CDebugManager* b = CreateDebugManager();
  CDebugManager* c = CreateDebugManager();
  ASSERT_EQ(GetDebugManagerNum(), 3);
  EXPECT_EQ(GetDebugManager(1), b);
  b->Uninit();
  ASSERT_EQ(GetDebugManagerNum(), 2);
  EXPECT_EQ(GetDebugManager(0), a);
  EXPECT_EQ(GetDebugManager(1), c);
  EXPECT_EQ(c->GetIndex(), 1);
  b->Erase();  // a second removal finds another manager in its old place and leaves it
  EXPECT_EQ(GetDebugManagerNum(), 2);
  EXPECT_EQ(GetDebugManager(1), c);

  // Each out-of-range index, above or below, returns null and shows one error message.
  const std::size_t before = plat::ShownMessages().size();
  EXPECT_EQ(GetDebugManager(2), nullptr);
  EXPECT_EQ(GetDebugManager(-1), nullptr);
  ASSERT_EQ(plat::ShownMessages().size(), before + 2);
  EXPECT_EQ(plat::ShownMessages().back().text, "参照番号が正しくありません");
  EXPECT_EQ(plat::ShownMessages().back().caption, " ERROR D_MANAGER ");

  UninitDebugManagers();
  EXPECT_EQ(GetDebugManagerNum(), 0);
}

TEST_F(DebugManagerTest, MeasuresWholeMillisecondsScrollsAndLogsTheFrame) {
  CDebugManager* m = CreateDebugManager();
  m->Init();
  // The first curve: the diagonal.
  EXPECT_EQ(m->GetGraph()[0].y, 360.0f);
  // Point i starts at x 5*i and y 360 + 10*i, so point 255 sits at (1275, 2910).
  EXPECT_EQ(m->GetGraph()[255].x, 1275.0f);
  EXPECT_EQ(m->GetGraph()[255].y, 2910.0f);

  g_count = 5000;
  m->StartMeasure();
  g_count = 5036;  // 36 ms at 1000 counts a second: the bottom edge of the target
  m->EndMeasure();
  EXPECT_EQ(m->GetTime(), 36u);
  // The curve scrolls one point left: old point 255 moves to 254 and old point 1 (370) to 0. x
  // values stay fixed, and the new 36 ms point plots at y 720 (0 ms plots at 360).
  EXPECT_EQ(m->GetGraph()[255].y, 720.0f);
  EXPECT_EQ(m->GetGraph()[254].y, 2910.0f);
  EXPECT_EQ(m->GetGraph()[0].y, 370.0f);

  // A frequency of zero: the start writes the message, the end records nothing.
  g_freq = 0;
  m->StartMeasure();
  g_count = 9000;
  m->EndMeasure();
  // The last good time and curve stay.
  EXPECT_EQ(m->GetTime(), 36u);
  EXPECT_EQ(m->GetGraph()[255].y, 720.0f);

  // The log holds one frame, the heading and the 256 entries of the scrolled curve. The message
  // from the zero-frequency start follows it; the failed end adds no frame.
  UninitDebugManagers();
  std::string expected = " -- 処理結果 -- \n";
  for (int i = 0; i < 256; ++i) {
    const float y = i == 255 ? 720.0f : (i == 254 ? 2910.0f : 10.0f * static_cast<float>(i + 1) + 360.0f);
    char entry[128];
    std::snprintf(entry, sizeof entry, " index : %d \n x : %f  \n y : %f \n ", i, 5.0 * i, static_cast<double>(y));
    expected += entry;
  }
  expected += " OSが機能をサポートしていないため計測が出来ませんでした。";
  EXPECT_EQ(Log(), expected);
}

// The counter never moves, so every frame measures 0 ms and ends at y 360. Eleven frames would
// pass the 50000-byte limit, so only whole frames remain: the file begins at a heading, ends with
// a last entry, and holds 2 to 10 headings.
TEST_F(DebugManagerTest, LogStaysUnderItsBoundWithWholeFrames) {
  CDebugManager* m = CreateDebugManager();
  m->Init();
  ASSERT_NE(m->GetLog(), nullptr);
  m->GetLog()->SetLimit(50000);  // room for a few frames of 11 to 18 KB
  for (int frame = 0; frame < 11; ++frame) {
    m->StartMeasure();
    m->EndMeasure();
    EXPECT_LE(m->GetLog()->Size(), 50000);
  }
  UninitDebugManagers();
  const std::string log = Log();
  EXPECT_LE(log.size(), 50000u);
  // Whole frames only: a heading first, the newest frame's last point (0 ms) last.
  const std::string heading = " -- 処理結果 -- \n";
  EXPECT_EQ(log.rfind(heading, 0), 0u);
  const std::string last = " index : 255 \n x : 1275.000000  \n y : 360.000000 \n ";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
  std::size_t frames = 0;
  for (std::size_t at = log.find(heading); at != std::string::npos; at = log.find(heading, at + 1)) ++frames;
  EXPECT_GE(frames, 2u);
  EXPECT_LT(frames, 11u);
}

// The centre is set to the cursor itself, not kept at an offset from it, so the first inside press
// moves it to (960, 72).
TEST_F(DebugManagerTest, PanelFollowsTheHeldButtonOnlyFromInside) {
  CDebugManager* m = CreateDebugManager();
  m->Init();
  struct Step {
    int x, y;
    bool held;
    float px, py;  // panel centre afterwards
  } steps[] = {
      {768, 180, true, 960, 180},    // left border: outside
      {960, 288, true, 960, 180},    // bottom border: outside
      {960, 72, true, 960, 72},      // top edge lies at 71.99999: inside, the centre jumps there
      {900, 150, true, 900, 150},    // follows while held
      {1200, 150, true, 900, 150},   // left the panel within one frame: it stays behind
      {1000, 150, true, 1000, 150},  // back inside with the button still down: picked up again
      {980, 140, false, 1000, 150},  // released
  };
  for (const Step& s : steps) {
    plat::RawCursor(s.x, s.y);
    plat::RawMouseButton(0, s.held);
    Frame();
    EXPECT_EQ(m->GetPos().x, s.px) << s.x << ", " << s.y;
    EXPECT_EQ(m->GetPos().y, s.py) << s.x << ", " << s.y;
  }
  // The quad follows the centre.
  VERTEX_2D* pVtx = nullptr;
  // After the last step the centre is (1000, 150). The quad runs 808 to 1192 in x, and its bottom
  // is 150 plus the float just above 108. Vertex 3 is the corner opposite vertex 0, and vertex 2
  // lies on the texture's bottom row.
  ASSERT_EQ(m->GetVtxBuffer()->Lock(0, 0, reinterpret_cast<void**>(&pVtx), 0), S_OK);
  EXPECT_EQ(pVtx[0].pos.x, 808.0f);
  EXPECT_EQ(pVtx[3].pos.x, 1192.0f);
  EXPECT_EQ(pVtx[3].pos.y, static_cast<float>(150.0 + 108.00000762939453));
  EXPECT_EQ(pVtx[1].col, 0x64C0C0F4u);
  EXPECT_EQ(pVtx[2].tex.y, 1.0f);
  m->GetVtxBuffer()->Unlock();
}

// One draw records six commands in order: target the curve texture, clear it, draw the line (one
// untextured, solid-filled quad per segment), return to the back buffer, draw the background, and
// draw the curve texture as one quad.
TEST_F(DebugManagerTest, DrawsTheCurveIntoItsTargetThenThePanel) {
  CDebugManager* m = CreateDebugManager();
  m->Init();
  dev->BeginScene();
  DrawDebugManagers();
  dev->EndScene();
  const GfxFrame& f = dev->Recorded();
  ASSERT_EQ(f.commands.size(), 6u);
  EXPECT_EQ(f.commands[0].kind, GfxCommandKind::SetTarget);
  ASSERT_NE(f.commands[0].target, nullptr);
  EXPECT_EQ(f.commands[0].target->Texture(), m->GetGraphTexture());
  EXPECT_EQ(f.commands[1].kind, GfxCommandKind::Clear);
  EXPECT_EQ(f.commands[1].clearColor, 0x00C0C0C0u);
  const GfxCommand& line = f.commands[2];
  EXPECT_EQ(line.kind, GfxCommandKind::Draw);
  EXPECT_EQ(line.indexCount, 255u * 6u);  // one quad per segment
  const GfxDrawState& ls = f.states[line.state];
  EXPECT_EQ(ls.pretransformed, 1u);
  EXPECT_EQ(ls.texture, nullptr);
  EXPECT_EQ(ls.fillMode, static_cast<DWORD>(D3DFILL_SOLID));
  EXPECT_EQ(f.vertices[f.indices[line.firstIndex]].color, 0xFFFF0000u);
  EXPECT_EQ(f.commands[3].kind, GfxCommandKind::SetTarget);
  EXPECT_EQ(f.commands[3].target, nullptr);  // back to the back buffer
  EXPECT_EQ(f.states[f.commands[4].state].texture, m->GetBgTexture());
  EXPECT_NE(m->GetBgTexture(), nullptr);
  EXPECT_EQ(f.states[f.commands[5].state].texture, m->GetGraphTexture());
  EXPECT_EQ(f.commands[5].indexCount, 6u);

  // The line put back what it changed; the panel leaves its quad, format and texture bound.
  DWORD v = 0;
  // The values compared are those SetDefaultRenderStates left before the draw.
  dev->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_CCW));
  dev->GetRenderState(D3DRS_ZENABLE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(TRUE));
  dev->GetRenderState(D3DRS_DESTBLEND, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  dev->GetFVF(&v);
  EXPECT_EQ(v, FVF_VERTEX_2D);
  EXPECT_EQ(dev->GetTexture(0), m->GetGraphTexture());
}

// The line forces solid fill for its own draw only; the panel is drawn in the device's current
// fill mode.
TEST_F(DebugManagerTest, WireframeModeReachesThePanelButNotTheCurve) {
  CDebugManager* m = CreateDebugManager();
  m->Init();
  dev->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  dev->BeginScene();
  m->Draw();
  dev->EndScene();
  const GfxFrame& f = dev->Recorded();
  ASSERT_EQ(f.commands.size(), 6u);
  EXPECT_EQ(f.states[f.commands[2].state].fillMode, static_cast<DWORD>(D3DFILL_SOLID));
  EXPECT_EQ(f.states[f.commands[4].state].fillMode, static_cast<DWORD>(D3DFILL_WIREFRAME));
}

// With no data folder, the log and the background picture both fail to open, and each shows one
// message. Later frames must show none and must not create the folder.
TEST(DebugManagerFiles, MissingPictureAndFolderGiveTheirMessagesAndGoOn) {
  testsupport::StartHeadlessInput();
  testsupport::ScratchDir dir;
  dir.Enter(false, false);  // no data folder at all
  GfxDevice* dev = new GfxDevice();
  SetDeviceForTesting(dev);
  const std::size_t before = plat::ShownMessages().size();
  CDebugManager* m = CreateDebugManager();
  m->Init();
  const auto& shown = plat::ShownMessages();
  ASSERT_EQ(shown.size(), before + 2);
  EXPECT_EQ(shown[before].text, "TXT LOAD ERROR !!");
  EXPECT_EQ(shown[before + 1].text, "テクスチャファイルの読み込みに失敗しました!");
  EXPECT_EQ(shown[before + 1].caption, "TEXTURE LOAD ERROR!!");
  // Measuring, drawing and logging go on without a picture and without a log.
  for (int i = 0; i < 3; ++i) {
    m->StartMeasure();
    UpdateDebugManagers();
    dev->BeginScene();
    // EndMeasure runs inside the scene here, so logging without a file is exercised between
    // drawing calls.
    m->EndMeasure();
    DrawDebugManagers();
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(shown.size(), before + 2);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data"));
  UninitDebugManagers();
  SetDeviceForTesting(nullptr);
  dev->Release();
  dir.Leave();
  testsupport::StopHeadlessInput();
}

}  // namespace
