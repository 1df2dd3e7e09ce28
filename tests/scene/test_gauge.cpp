/*
 * Drives the gauge billboard and the gauge quad on a recording GfxDevice with headless input, then
 * checks the vertices, draw state and render state they leave behind. Each test inits one or both
 * gauges, updates the camera on the device, and draws between BeginScene and Present. The
 * billboard should face the camera with its lower edge centred on (0, 0, 50) and leave lighting
 * on. The quad should sit at the origin under the caller's lighting. A missing texture should give
 * one message per init and draw untextured.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/d3dx_math.h"
#include "platform/os/os.h"
#include "frame/renderer.h"
#include "scene/gauge_billboard.h"
#include "tests/support/headless_input.h"
#include "view/camera.h"

namespace fs = std::filesystem;

namespace {

// The exact caption text each failed texture load is expected to show, compared as bytes.
const char* const TEXTURE_ERROR_TEXT = "FINSIHERGAZEテクスチャファイルの読み込みに失敗しました!";

class GaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartHeadlessInput();
    // The device is installed before InitCamera, and each test inits its own gauges.
    SetDeviceForTesting(device);
    InitCamera();
  }
  void TearDown() override {
    UninitGauge();
    UninitGaugeQuad();
    UninitCamera();
    // The device is uninstalled before it is released, so nothing is left holding it.
    SetDeviceForTesting(nullptr);
    device->Release();
    testsupport::StopHeadlessInput();
  }
  // The vertices and state of the only draw of the frame so far.
  const GfxDrawState& OnlyDrawState() const {
    const GfxFrame& f = device->Recorded();
    EXPECT_EQ(f.drawCalls, 1u);
    return f.states[f.commands.back().state];
  }
  const GfxVertex& Vertex(int i) const { return device->Recorded().vertices.at(i); }

  // Each test gets a fresh device, which TearDown releases.
  GfxDevice* device = new GfxDevice();
};

D3DXVECTOR3 Pos(const GfxVertex& v) { return {v.x, v.y, v.z}; }

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(GaugeTest, BillboardFacesTheCameraWithItsFootAtTheSamePoint) {
  InitGauge();
  const D3DXVECTOR3 lookAts[] = {{0, 0, 0}, {60, -20, 40}};
  for (const D3DXVECTOR3& lookAt : lookAts) {
    SCOPED_TRACE(lookAt.x);
    SetCameraLookAt(lookAt);
    UpdateCameraOn(device);
    device->BeginScene();
    DrawGauge();
    ASSERT_EQ(device->Recorded().vertices.size(), 4u);

    // In view space the quad stands upright, square on to the viewer: all
    // corners at one depth, 0 to 1 along +x, 2 to 0 along +y, 20 each.
    const D3DXMATRIX view = GetCameraState().view;
    D3DXVECTOR3 v[4];
    for (int i = 0; i < 4; ++i) {
      const D3DXVECTOR3 world = Pos(Vertex(i));
      // The corners are moved into view space with the camera's view matrix, where an upright quad
      // facing the viewer has a constant z.
      D3DXVec3TransformCoord(&v[i], &world, &view);
    }
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(v[i].z, v[0].z, 1e-3f);
    ExpectNear(v[1] - v[0], {20, 0, 0});
    ExpectNear(v[0] - v[2], {0, 20, 0});
    ExpectNear(v[3] - v[2], {20, 0, 0});

    // The lower edge's centre stays at (0, 0, 50).
    ExpectNear((Pos(Vertex(2)) + Pos(Vertex(3))) * 0.5f, {0, 0, 50});

    const GfxDrawState& s = OnlyDrawState();
    EXPECT_EQ(s.lighting, 0u);
    EXPECT_NE(s.texture, nullptr);
    EXPECT_EQ(Vertex(0).color, 0xFFFFFFFFu);
    EXPECT_EQ(Vertex(3).u, 1.0f);
    EXPECT_EQ(Vertex(3).v, 1.0f);
    // Present ends the frame, so the next pass records only its own draw.
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

TEST_F(GaugeTest, LightingIsOnAfterTheBillboardWhateverItWasBefore) {
  InitGauge();
  UpdateCameraOn(device);
  for (DWORD before : {FALSE, TRUE}) {
    // Lighting starts both off and on, to show the billboard sets it on whatever it was before.
    device->SetRenderState(D3DRS_LIGHTING, before);
    device->BeginScene();
    DrawGauge();
    DWORD after = 0;
    device->GetRenderState(D3DRS_LIGHTING, &after);
    EXPECT_EQ(after, static_cast<DWORD>(TRUE)) << before;
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

TEST_F(GaugeTest, QuadCoversTheSquareAtTheOriginUnderTheCurrentLighting) {
  InitGaugeQuad();
  UpdateCameraOn(device);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 100, 100, 100);
  for (DWORD lighting : {FALSE, TRUE}) {
    // The world is moved to (100, 100, 100), so corners found at the origin prove the quad
    // replaced the world transform.
    device->SetTransform(D3DTS_WORLD, &moved);  // the quad sets its own identity world
    device->SetRenderState(D3DRS_LIGHTING, lighting);
    device->BeginScene();
    DrawGaugeQuad();
    ASSERT_EQ(device->Recorded().vertices.size(), 4u);
    const D3DXVECTOR3 corners[] = {{0, 10, 0}, {10, 10, 0}, {0, 0, 0}, {10, 0, 0}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Pos(Vertex(i)), corners[i]) << i;
      EXPECT_EQ(Vertex(i).ny, 1.0f) << i;
    }
    const GfxDrawState& s = OnlyDrawState();
    EXPECT_EQ(s.lighting, lighting);
    EXPECT_NE(s.texture, nullptr);
    DWORD after = 0;
    device->GetRenderState(D3DRS_LIGHTING, &after);
    EXPECT_EQ(after, lighting);
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

TEST_F(GaugeTest, MissingTextureWarnsOncePerModuleAndDrawsUntextured) {
  const fs::path dir = fs::temp_directory_path() / ("glimmerloom-gauge-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path home = fs::current_path();
  // Messages from earlier tests stay in the list, so only the ones added after this count are
  // checked.
  const std::size_t shown = plat::ShownMessages().size();
  // Inits run in an empty folder so no texture file can be found. The working folder is restored
  // before any assertion can end the test.
  fs::current_path(dir);
  InitGauge();
  InitGaugeQuad();
  fs::current_path(home);
  fs::remove_all(dir);

  // Two messages, one from each init.
  ASSERT_EQ(plat::ShownMessages().size(), shown + 2);
  for (std::size_t i = shown; i < shown + 2; ++i) {
    EXPECT_EQ(plat::ShownMessages()[i].caption, "TEXTURE LOAD ERROR!!");
    EXPECT_EQ(plat::ShownMessages()[i].text, TEXTURE_ERROR_TEXT);
  }
  UpdateCameraOn(device);
  device->BeginScene();
  DrawGauge();
  DrawGaugeQuad();
  EXPECT_EQ(device->Recorded().drawCalls, 2u);
  for (const GfxDrawState& s : device->Recorded().states) EXPECT_EQ(s.texture, nullptr);
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
