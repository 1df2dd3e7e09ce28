#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/input/input_device.h"
#include "platform/math/d3dx_math.h"
#include "tests/support/headless_input.h"
#include "view/camera.h"
#include "view/kept_view.h"

namespace {

constexpr float TOL = 1e-5f;

// Input goes through the raw devices and the per-frame tables, as in the
// program; each Frame() is one pass of input update then camera update.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::RawCursor(640, 360);
    testsupport::StartHeadlessInput();
    InitCamera();
  }
  void TearDown() override {
    UninitCamera();
    testsupport::StopHeadlessInput();
    device->Release();
  }

  void Frame() {
    UpdateKeyboard();
    UpdateMouse();
    UpdateCameraOn(device);
  }
  // Holds the keys for `frames` frames, then lets them go (the release is
  // seen by the next frame).
  void Hold(std::initializer_list<int> keys, int frames) {
    for (int key : keys) plat::RawKeyEvent(key, true);
    for (int i = 0; i < frames; ++i) Frame();
    for (int key : keys) plat::RawKeyEvent(key, false);
  }
  void Tap(int key) {
    Hold({key}, 1);
    Frame();
  }

  GfxDevice* device = new GfxDevice();
};

void ExpectVec(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tol = TOL) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

void ExpectMatrix(const D3DXMATRIX& actual, const float (&expected)[4][4], float tol = TOL) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected[r][c], tol) << "element " << r + 1 << c + 1;
}

void ExpectSame(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(a.m[r][c], b.m[r][c]) << "element " << r + 1 << c + 1;
}

bool AllFinite(const D3DXMATRIX& m) {
  for (const auto& row : m.m)
    for (float e : row)
      if (!std::isfinite(e)) return false;
  return true;
}

// Vertical orbit angle of the eye around the look-at point: from +y toward +z.
float VerticalAngle(const CameraState& s) { return std::atan2(s.eye.z - s.lookAt.z, s.eye.y - s.lookAt.y); }

// Reference values computed independently (double precision) for the eye at
// (0, 12, -50) looking at the origin, 60 degrees, aspect 1280/720, 1..1000.
constexpr float START_VIEW[4][4] = {{1, 0, 0, 0},
                                    {0, 0.972387302f, -0.233372952f, 0},
                                    {0, 0.233372952f, 0.972387302f, 0},
                                    {0, 0, 51.4198405f, 1}};
constexpr float START_INVERSE_VIEW[4][4] = {{1, 0, 0, 0},
                                            {0, 0.972387302f, 0.233372952f, 0},
                                            {0, -0.233372952f, 0.972387302f, 0},
                                            {0, 0, 0, 1}};
constexpr float START_PROJECTION[4][4] = {{0.974278579f, 0, 0, 0},
                                          {0, 1.73205081f, 0, 0},
                                          {0, 0, 1.001001f, 1},
                                          {0, 0, -1.001001f, 0}};

TEST_F(CameraTest, StartViewProjectionAndInverseView) {
  Frame();
  const CameraState s = GetCameraState();
  EXPECT_EQ(s.eye, D3DXVECTOR3(0, 12, -50));
  EXPECT_EQ(s.lookAt, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(s.up, D3DXVECTOR3(0, 1, 0));
  EXPECT_EQ(s.fov, 60.0f);
  EXPECT_TRUE(s.keyboardControl);
  ExpectMatrix(s.view, START_VIEW);
  ExpectMatrix(s.projection, START_PROJECTION);
  ExpectMatrix(s.inverseView, START_INVERSE_VIEW);
  ExpectSame(GetInverseViewMatrix(), s.inverseView);

  // The same matrices are the device's transforms.
  D3DXMATRIX view, projection;
  ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &view), S_OK);
  ASSERT_EQ(device->GetTransform(D3DTS_PROJECTION, &projection), S_OK);
  ExpectSame(view, s.view);
  ExpectSame(projection, s.projection);

  // A camera reset brings every value back.
  Hold({DIK_LEFT, DIK_W, DIK_Z}, 3);
  Tap(DIK_F1);
  ASSERT_FALSE(GetCameraState().keyboardControl);
  InitCamera();
  Frame();
  const CameraState reset = GetCameraState();
  EXPECT_EQ(reset.eye, D3DXVECTOR3(0, 12, -50));
  EXPECT_EQ(reset.lookAt, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(reset.fov, 60.0f);
  EXPECT_TRUE(reset.keyboardControl);
  ExpectMatrix(reset.view, START_VIEW);
}

// One frame of each camera key from the start position.
TEST_F(CameraTest, EachKeyForOneFrameFromTheStart) {
  struct Case {
    int key;
    D3DXVECTOR3 eye, lookAt;
    float fov;
  };
  for (const Case& c : {
           Case{DIK_Z, {0, 12, -50}, {0, 0, 0}, 61},
           Case{DIK_X, {0, 12, -50}, {0, 0, 0}, 59},
           Case{DIK_LEFT, {4.99167083f, 12, -49.7502083f}, {0, 0, 0}, 60},
           Case{DIK_RIGHT, {-4.99167083f, 12, -49.7502083f}, {0, 0, 0}, 60},
           Case{DIK_UP, {0, 11.4254060f, -48.6771004f}, {0, 0, 0}, 60},
           Case{DIK_DOWN, {0, 11.9115976f, -48.5604144f}, {0, 0, 0}, 60},
           Case{DIK_O, {0, 12, -50}, {-4.99167083f, 0, -0.249791736f}, 60},
           Case{DIK_P, {0, 12, -50}, {4.99167083f, 0, -0.249791736f}, 60},
           Case{DIK_W, {0, 12, -49}, {0, 0, 1}, 60},
           Case{DIK_S, {0, 12, -51}, {0, 0, -1}, 60},
           Case{DIK_D, {1, 12, -50}, {1, 0, 0}, 60},
           Case{DIK_A, {-1, 12, -50}, {-1, 0, 0}, 60},
       }) {
    SCOPED_TRACE(c.key);
    InitCamera();
    Hold({c.key}, 1);
    const CameraState s = GetCameraState();
    ExpectVec(s.eye, c.eye, 1e-4f);
    ExpectVec(s.lookAt, c.lookAt, 1e-4f);
    EXPECT_EQ(s.fov, c.fov);
    Frame();
  }
}

// Opposite keys held for the same number of frames undo each other, from a
// direction that is not along an axis.
TEST_F(CameraTest, OppositeKeysReturnToTheStart) {
  struct Case {
    int there, back;
    D3DXVECTOR3 eyeMidway, lookAtMidway;  // after 20 frames of `there`
  };
  // Looking at (30, 0, -10) from (0, 12, -50): forward is (0.6, 0, 0.8),
  // right (0.8, 0, -0.6), and both points are 50 apart horizontally.
  for (const Case& c : {Case{DIK_W, DIK_S, {12, 12, -34}, {42, 0, 6}},
                        Case{DIK_D, DIK_A, {16, 12, -62}, {46, 0, -22}},
                        Case{DIK_LEFT, DIK_RIGHT, {78.8563022f, 12, -20.6330493f}, {30, 0, -10}},
                        Case{DIK_O, DIK_P, {0, 12, -50}, {-48.8563022f, 0, -39.3669507f}}}) {
    SCOPED_TRACE(c.there);
    InitCamera();
    SetCameraLookAt(D3DXVECTOR3(30, 0, -10));
    Frame();
    const CameraState start = GetCameraState();
    Hold({c.there}, 20);
    const CameraState midway = GetCameraState();
    ExpectVec(midway.eye, c.eyeMidway, 1e-3f);
    ExpectVec(midway.lookAt, c.lookAtMidway, 1e-3f);
    Hold({c.back}, 20);
    const CameraState end = GetCameraState();
    ExpectVec(end.eye, start.eye, 1e-3f);
    ExpectVec(end.lookAt, start.lookAt, 1e-3f);
    Frame();
  }
}

TEST_F(CameraTest, MouseWorksWithKeyboardControlOffAndKeysDoNot) {
  Tap(DIK_F1);
  ASSERT_FALSE(GetCameraState().keyboardControl);

  // One wheel notch is 3 steps of 1.5 units forward; the held keys are ignored.
  plat::RawMouseWheel(120);
  Hold({DIK_LEFT, DIK_W, DIK_Z}, 1);
  CameraState s = GetCameraState();
  ExpectVec(s.eye, {0, 12, -45.5f});
  ExpectVec(s.lookAt, {0, 0, 4.5f});
  EXPECT_EQ(s.fov, 60.0f);
  Frame();

  // Movement without the right button does nothing.
  plat::RawCursor(600, 300);
  Frame();
  ExpectVec(GetCameraState().eye, {0, 12, -45.5f});

  // Right-drag 10 pixels left: movement x = +10, horizontal angle + 0.1 rad,
  // radius the fixed distance 50 around the moved look-at point.
  InitCamera();
  Tap(DIK_F1);
  plat::RawMouseButton(1, true);
  plat::RawCursor(590, 300);
  Frame();
  s = GetCameraState();
  ExpectVec(s.eye, {4.99167083f, 12, -49.7502083f}, 1e-4f);

  // Dragging 10 pixels up: movement y = +10, vertical angle - 0.1 rad.
  InitCamera();
  Tap(DIK_F1);
  plat::RawCursor(590, 290);
  Frame();
  s = GetCameraState();
  ExpectVec(s.eye, {0, 6.75651566f, -49.5413917f}, 1e-4f);
  plat::RawMouseButton(1, false);
  Frame();

  // F1 again: the keys work once more.
  Tap(DIK_F1);
  ASSERT_TRUE(GetCameraState().keyboardControl);
  Hold({DIK_Z}, 1);
  EXPECT_EQ(GetCameraState().fov, 61.0f);
}

// The upper limit applies only on the key that lowers the angle, the lower
// limit only on the key that raises it.
TEST_F(CameraTest, VerticalKeyLimitsOnTheirOwnSide) {
  constexpr float LIMIT = 1.4707963f;
  struct Case {
    int key;
    float before, after;
  };
  for (const Case& c : {
           Case{DIK_UP, 2.0f, LIMIT},          // 1.995 is above the limit
           Case{DIK_UP, 1.4f, 1.395f},
           Case{DIK_UP, -1.5f, -1.505f},       // no lower limit on this key
           Case{DIK_DOWN, -1.5f, -LIMIT},      // -1.495 is at or below -limit
           Case{DIK_DOWN, -1.0f, -0.995f},
           Case{DIK_DOWN, 1.5f, 1.505f},       // no upper limit on this key
       }) {
    SCOPED_TRACE(::testing::Message() << c.key << " from " << c.before);
    InitCamera();
    // The eye stays at (0, 12, -50); the look-at point is placed at the wanted angle.
    const D3DXVECTOR3 eye(0, 12, -50);
    SetCameraLookAt(eye - D3DXVECTOR3(0, 20 * std::cos(c.before), 20 * std::sin(c.before)));
    Hold({c.key}, 1);
    const CameraState s = GetCameraState();
    EXPECT_NEAR(VerticalAngle(s), c.after, TOL);
    EXPECT_EQ(s.eye.x, 0.0f);
    const D3DXVECTOR3 v = s.eye - s.lookAt;
    EXPECT_NEAR(D3DXVec3Length(&v), 50.0f, 1e-4f);
    Frame();
  }
}

TEST_F(CameraTest, LookAtNewPointFromTheSameEyeAndOrbitAroundIt) {
  const D3DXVECTOR3 target(10, 2, 5);
  SetCameraLookAt(target);
  Frame();
  CameraState s = GetCameraState();
  EXPECT_EQ(s.eye, D3DXVECTOR3(0, 12, -50));
  EXPECT_EQ(s.lookAt, target);
  // In view space the eye is the origin and the target lies straight ahead.
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &s.eye, &s.view);
  ExpectVec(p, {0, 0, 0}, 1e-4f);
  D3DXVec3TransformCoord(&p, &target, &s.view);
  const D3DXVECTOR3 toTarget = target - s.eye;
  ExpectVec(p, {0, 0, D3DXVec3Length(&toTarget)}, 1e-4f);

  // The next orbit turns around the new point at radius 50.
  const float before = std::atan2(s.eye.z - target.z, s.eye.x - target.x);
  Hold({DIK_LEFT}, 1);
  s = GetCameraState();
  EXPECT_NEAR(std::hypot(s.eye.x - target.x, s.eye.z - target.z), 50.0f, 1e-4f);
  EXPECT_NEAR(std::atan2(s.eye.z - target.z, s.eye.x - target.x), before + 0.1f, TOL);
  EXPECT_EQ(s.eye.y, 12.0f);
}

TEST_F(CameraTest, InverseViewIsTheRotationOnly) {
  Hold({DIK_LEFT, DIK_UP, DIK_W}, 3);
  const CameraState s = GetCameraState();
  const D3DXMATRIX inv = GetInverseViewMatrix();
  EXPECT_EQ(inv._41, 0.0f);
  EXPECT_EQ(inv._42, 0.0f);
  EXPECT_EQ(inv._43, 0.0f);
  EXPECT_EQ(inv._44, 1.0f);
  // Its third row is the direction of view, and it undoes the view's rotation.
  D3DXVECTOR3 forward = s.lookAt - s.eye;
  D3DXVec3Normalize(&forward, &forward);
  ExpectVec({inv._31, inv._32, inv._33}, forward);
  const D3DXMATRIX product = inv * s.view;
  const float rotationOnly[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {s.view._41, s.view._42, s.view._43, 1}};
  ExpectMatrix(product, rotationOnly);
  // A quad corner turned by it stays around its own position.
  const D3DXVECTOR3 corner(1, 1, 0);
  D3DXVECTOR3 turned;
  D3DXVec3TransformCoord(&turned, &corner, &inv);
  EXPECT_NEAR(D3DXVec3Length(&turned), std::sqrt(2.0f), TOL);
}

TEST_F(CameraTest, DegeneratePositionsKeepTheLastGoodView) {
  // Remember a horizontal direction that is not along an axis: (0.6, 0, 0.8).
  SetCameraLookAt(D3DXVECTOR3(30, 0, -10));
  Frame();
  const CameraState good = GetCameraState();

  // Eye straight above the look-at point, then on it.
  for (const D3DXVECTOR3& target : {D3DXVECTOR3(0, -5, -50), D3DXVECTOR3(0, 12, -50)}) {
    SCOPED_TRACE(target.y);
    SetCameraLookAt(target);
    Frame();
    const CameraState s = GetCameraState();
    ExpectSame(s.view, good.view);
    ExpectSame(s.inverseView, good.inverseView);
    D3DXMATRIX onDevice;
    device->GetTransform(D3DTS_VIEW, &onDevice);
    ExpectSame(onDevice, good.view);
  }

  // The wheel and the keys move along the last good horizontal direction.
  SetCameraLookAt(D3DXVECTOR3(0, -5, -50));
  plat::RawMouseWheel(120);
  Hold({DIK_W}, 1);
  CameraState s = GetCameraState();
  ExpectVec(s.eye, {5.5f * 0.6f, 12, -50 + 5.5f * 0.8f}, 1e-4f);
  ExpectVec(s.lookAt, {5.5f * 0.6f, -5, -50 + 5.5f * 0.8f}, 1e-4f);
  EXPECT_TRUE(AllFinite(s.view) && AllFinite(s.inverseView));
  Frame();

  // Orbits from there stay finite and give a usable view again.
  plat::RawMouseButton(1, true);
  plat::RawCursor(600, 300);
  Frame();
  plat::RawMouseButton(1, false);
  Hold({DIK_LEFT, DIK_DOWN, DIK_UP}, 2);
  s = GetCameraState();
  EXPECT_TRUE(std::isfinite(s.eye.x) && std::isfinite(s.eye.y) && std::isfinite(s.eye.z));
  EXPECT_TRUE(AllFinite(s.view) && AllFinite(s.inverseView) && AllFinite(s.projection));
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &s.lookAt, &s.view);
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_NEAR(p.y, 0, 1e-4f);
  EXPECT_GT(p.z, 0);
}

// A view placed straight down (a kept view, the command line's camera) looks
// down with +Z at the top of the picture and +X on its right, frame after
// frame, and can be kept; once the camera leaves that line the usual up holds
// again. Points a camera cannot look between are refused and change nothing.
TEST_F(CameraTest, AViewPlacedStraightDownTakesAnotherUpAxis) {
  Frame();
  const CameraState start = GetCameraState();
  EXPECT_FALSE(PlaceCamera(D3DXVECTOR3(3e38f, 0, 0), D3DXVECTOR3(-3e38f, 0, 0), 45));
  EXPECT_FALSE(PlaceCamera(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(1, 2, 3), 45));
  ExpectVec(GetCameraState().eye, start.eye);
  ExpectSame(GetCameraState().view, start.view);
  EXPECT_EQ(GetCameraState().fov, start.fov);

  ASSERT_TRUE(PlaceCamera(D3DXVECTOR3(0, 50, 0), D3DXVECTOR3(0, 0, 0), 45));
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const CameraState s = GetCameraState();
    ExpectVec(s.up, {0, 0, 1});
    EXPECT_TRUE(AllFinite(s.view) && AllFinite(s.inverseView));
    D3DXVECTOR3 p;
    const D3DXVECTOR3 origin(0, 0, 0), east(1, 0, 0), north(0, 0, 1);
    D3DXVec3TransformCoord(&p, &origin, &s.view);
    ExpectVec(p, {0, 0, 50}, 1e-4f);
    D3DXVec3TransformCoord(&p, &east, &s.view);
    EXPECT_NEAR(p.x, 1, TOL);
    D3DXVec3TransformCoord(&p, &north, &s.view);
    EXPECT_NEAR(p.y, 1, TOL);
    D3DXMATRIX onDevice;
    device->GetTransform(D3DTS_VIEW, &onDevice);
    if (frame > 0) ExpectSame(onDevice, s.view);
    Frame();
  }
  EXPECT_TRUE(KeepCameraView()) << "a view straight down can be kept";
  ForgetKeptView();

  // Dragged off the line: +Y is up again.
  plat::RawMouseButton(1, true);
  plat::RawCursor(640, 300);
  Frame();
  plat::RawMouseButton(1, false);
  Frame();
  const CameraState s = GetCameraState();
  ExpectVec(s.up, {0, 1, 0});
  EXPECT_LT(s.eye.z, 0);
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &s.lookAt, &s.view);
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_NEAR(p.y, 0, 1e-4f);
}

// The field of view runs past 0 and 180 degrees; the projection follows it
// only while it is strictly between them.
TEST_F(CameraTest, FieldOfViewOutsideTheUsableRangeKeepsTheLastProjection) {
  struct Case {
    int key, frames;
    float fov, projectedFov;
  };
  for (const Case& c : {Case{DIK_X, 59, 1, 1}, Case{DIK_X, 1, 0, 1}, Case{DIK_X, 5, -5, 1},
                        Case{DIK_Z, 35, 30, 30}, Case{DIK_Z, 149, 179, 179}, Case{DIK_Z, 3, 182, 179},
                        Case{DIK_X, 2, 180, 179}, Case{DIK_X, 1, 179, 179}}) {
    SCOPED_TRACE(::testing::Message() << "fov " << c.fov);
    Hold({c.key}, c.frames);
    Frame();
    const CameraState s = GetCameraState();
    EXPECT_EQ(s.fov, c.fov);
    EXPECT_TRUE(AllFinite(s.projection));
    const double yscale = 1.0 / std::tan(c.projectedFov * 3.14159265358979 / 360.0);
    EXPECT_NEAR(s.projection._22, yscale, 1e-4 * yscale);
    EXPECT_NEAR(s.projection._11, yscale / (1280.0 / 720.0), 1e-4 * yscale);
  }
}

}  // namespace
