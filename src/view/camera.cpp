#include "view/camera.h"

#include <cmath>

#include "glfx/math.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/input/keycodes.h"
#include "platform/math/d3dx_math.h"
#include "frame/renderer.h"

namespace {

constexpr D3DXVECTOR3 START_EYE(0.0f, 12.0f, -50.0f);
constexpr D3DXVECTOR3 START_LOOKAT(0.0f, 0.0f, 0.0f);
constexpr D3DXVECTOR3 START_UP(0.0f, 1.0f, 0.0f);
constexpr D3DXVECTOR3 START_DIRECTION(0.0f, 0.0f, 1.0f);
constexpr float START_FOV = 60.0f;        // degrees
constexpr float START_DISTANCE = 50.0f;   // radius of the mouse orbits

constexpr float WHEEL_MOVE = 1.5f;        // units per wheel step
constexpr float MOUSE_TURN = 0.01f;       // radians per pixel of movement
constexpr float KEY_RADIUS = 50.0f;       // radius of the key orbits and turns
constexpr float KEY_ORBIT = 0.1f;         // radians per frame, horizontal orbit and turn
constexpr float KEY_PITCH = 0.005f;       // radians per frame, vertical orbit
constexpr float PITCH_LIMIT = 1.4707963f; // pi/2 - 0.1
constexpr float KEY_MOVE = 1.0f;          // units per frame
constexpr float FOV_STEP = 1.0f;          // degrees per frame

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float ASPECT = 1.7777778f;      // 1280 / 720
constexpr float NEAR_Z = 1.0f;
constexpr float FAR_Z = 1000.0f;

D3DXVECTOR3 g_posV;     // eye
D3DXVECTOR3 g_posR;     // look-at point
D3DXVECTOR3 g_vecU;     // up
float g_fFov = START_FOV;
float g_fDistance = START_DISTANCE;
bool g_bKeyControl = true;
D3DXMATRIX g_mtxView;
D3DXMATRIX g_mtxProjection;
D3DXMATRIX g_mtxViewInverse;
// Last horizontal direction that could be normalised; used while the eye is
// straight above or below the look-at point.
D3DXVECTOR3 g_vecDirLast = START_DIRECTION;
// A view placed looking straight along up (from a file or the command line,
// say straight down onto a ground effect) is meant: it takes another up axis
// until the camera leaves that line. The camera steered there keeps its last
// good view instead.
bool g_bPlacedAlongUp = false;
D3DXVECTOR3 g_vecUpInForce = START_UP;  // the up axis of the current view

bool IsFinite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const D3DXMATRIX& m) {
  for (const auto& row : m.m)
    for (float e : row)
      if (!std::isfinite(e)) return false;
  return true;
}

float ColumnLength(const D3DXMATRIX& m, int col) {
  return std::sqrt(m.m[0][col] * m.m[0][col] + m.m[1][col] * m.m[1][col] + m.m[2][col] * m.m[2][col]);
}

// Look-at minus eye, flattened and normalised; the last good one when it has
// no horizontal part.
D3DXVECTOR3 HorizontalDirection() {
  D3DXVECTOR3 vec = g_posR - g_posV;
  vec.y = 0.0f;
  D3DXVECTOR3 dir;
  D3DXVec3Normalize(&dir, &vec);
  if (IsFinite(dir) && D3DXVec3Length(&dir) > 0.5f) g_vecDirLast = dir;
  return g_vecDirLast;
}

void MoveBoth(const D3DXVECTOR3& offset) {
  g_posV += offset;
  g_posR += offset;
}

// Eye around the look-at point in the x-z plane; eye.y stays.
void OrbitHorizontal(float delta, float radius) {
  const D3DXVECTOR3 vec = g_posV - g_posR;
  const float angle = std::atan2(vec.z, vec.x) + delta;
  g_posV.x = g_posR.x + radius * std::cos(angle);
  g_posV.z = g_posR.z + radius * std::sin(angle);
}

// Angle of the eye in the y-z plane, from +y toward +z.
float VerticalAngle() {
  const D3DXVECTOR3 vec = g_posV - g_posR;
  return std::atan2(vec.z, vec.y);
}

// Eye placed at `angle` in the y-z plane through it; eye.x stays.
void PlaceVertical(float angle, float radius) {
  g_posV.y = g_posR.y + radius * std::cos(angle);
  g_posV.z = g_posR.z + radius * std::sin(angle);
}

// Look-at point around the eye in the x-z plane; look-at.y stays.
void Turn(float delta) {
  const D3DXVECTOR3 vec = g_posR - g_posV;
  const float angle = std::atan2(vec.z, vec.x) + delta;
  g_posR.x = g_posV.x + KEY_RADIUS * std::cos(angle);
  g_posR.z = g_posV.z + KEY_RADIUS * std::sin(angle);
}

void UpdateKeys() {
  if (GetKeyboardPress(DIK_Z)) g_fFov += FOV_STEP;
  if (GetKeyboardPress(DIK_X)) g_fFov -= FOV_STEP;
  if (GetKeyboardPress(DIK_LEFT)) OrbitHorizontal(KEY_ORBIT, KEY_RADIUS);
  if (GetKeyboardPress(DIK_RIGHT)) OrbitHorizontal(-KEY_ORBIT, KEY_RADIUS);
  if (GetKeyboardPress(DIK_UP)) {
    // Only the upper limit is checked on the key that lowers the angle.
    float angle = VerticalAngle() - KEY_PITCH;
    if (angle > PITCH_LIMIT) angle = PITCH_LIMIT;
    PlaceVertical(angle, KEY_RADIUS);
  }
  if (GetKeyboardPress(DIK_DOWN)) {
    // Only the lower limit is checked on the key that raises the angle.
    float angle = VerticalAngle() + KEY_PITCH;
    if (angle <= -PITCH_LIMIT) angle = -PITCH_LIMIT;
    PlaceVertical(angle, KEY_RADIUS);
  }
  if (GetKeyboardPress(DIK_O)) Turn(KEY_ORBIT);
  if (GetKeyboardPress(DIK_P)) Turn(-KEY_ORBIT);
  if (GetKeyboardPress(DIK_W)) MoveBoth(HorizontalDirection() * KEY_MOVE);
  if (GetKeyboardPress(DIK_D)) {
    const D3DXVECTOR3 dir = HorizontalDirection();
    MoveBoth(D3DXVECTOR3(dir.z, 0.0f, -dir.x) * KEY_MOVE);
  }
  if (GetKeyboardPress(DIK_A)) {
    const D3DXVECTOR3 dir = HorizontalDirection();
    MoveBoth(D3DXVECTOR3(dir.z, 0.0f, -dir.x) * -KEY_MOVE);
  }
  if (GetKeyboardPress(DIK_S)) MoveBoth(HorizontalDirection() * -KEY_MOVE);
}

// View and inverse view from the current points. A degenerate view (eye on
// the look-at point, looking straight along up unless placed so, or
// non-finite) keeps the last good pair, so no NaN ever reaches the device or
// the billboards.
void ComputeView() {
  const D3DXVECTOR3 up = g_bPlacedAlongUp ? glfx::LookAtUp(g_posV, g_posR, g_vecU) : g_vecU;
  if (up == g_vecU) g_bPlacedAlongUp = false;
  D3DXMATRIX mtxView;
  D3DXMatrixLookAtLH(&mtxView, &g_posV, &g_posR, &up);
  // The look-at matrix's first and third columns are the camera's right and
  // forward axes; either collapses to zero when the view is undefined.
  if (!IsFinite(mtxView) || ColumnLength(mtxView, 0) < 0.5f || ColumnLength(mtxView, 2) < 0.5f) return;
  D3DXMATRIX mtxInverse;
  if (D3DXMatrixInverse(&mtxInverse, nullptr, &mtxView) == nullptr || !IsFinite(mtxInverse)) return;
  // Only the rotation is kept: billboards turn but stay where they are.
  mtxInverse._41 = 0.0f;
  mtxInverse._42 = 0.0f;
  mtxInverse._43 = 0.0f;
  g_mtxView = mtxView;
  g_mtxViewInverse = mtxInverse;
  g_vecUpInForce = up;
}

// The projection follows the field of view only while it is a usable angle;
// the value itself may run past 0 or 180 degrees.
void ComputeProjection() {
  if (!(g_fFov > 0.0f && g_fFov < 180.0f)) return;
  D3DXMATRIX mtxProjection;
  D3DXMatrixPerspectiveFovLH(&mtxProjection, g_fFov * DEG_TO_RAD, ASPECT, NEAR_Z, FAR_Z);
  if (IsFinite(mtxProjection)) g_mtxProjection = mtxProjection;
}

}  // namespace

void InitCamera() {
  g_posV = START_EYE;
  g_posR = START_LOOKAT;
  g_vecU = START_UP;
  g_fFov = START_FOV;
  g_fDistance = START_DISTANCE;
  g_bKeyControl = true;
  // Start matrices, so the last good view and projection are defined before
  // the first update.
  g_vecDirLast = START_DIRECTION;
  g_bPlacedAlongUp = false;
  g_vecUpInForce = START_UP;
  ComputeView();
  ComputeProjection();
}

void UninitCamera() {}

void UpdateCamera() { UpdateCameraOn(GetDevice()); }

void UpdateCameraOn(GfxDevice* pDevice) {
  // 1. Wheel: both points forward or back.
  if (const int steps = GetMouseWheel(); steps != 0)
    MoveBoth(HorizontalDirection() * (static_cast<float>(steps) * WHEEL_MOVE));

  // 2. Right-button drag: orbit the eye at the fixed distance.
  if (GetMousePress(1)) {
    if (const int moveX = GetMouseMoveX(); moveX != 0)
      OrbitHorizontal(static_cast<float>(moveX) * MOUSE_TURN, g_fDistance);
    if (const int moveY = GetMouseMoveY(); moveY != 0)
      PlaceVertical(VerticalAngle() - static_cast<float>(moveY) * MOUSE_TURN, g_fDistance);
  }

  // 3. Keys.
  if (g_bKeyControl) UpdateKeys();

  // 4. Keyboard control on or off, whichever state it is in.
  if (GetKeyboardTrigger(DIK_F1)) g_bKeyControl = !g_bKeyControl;

  // Remember where the camera faces now, for a later frame that cannot tell.
  HorizontalDirection();

  // 5.-7. Transforms.
  ComputeView();
  ComputeProjection();
  if (pDevice != nullptr) {
    pDevice->SetTransform(D3DTS_VIEW, &g_mtxView);
    pDevice->SetTransform(D3DTS_PROJECTION, &g_mtxProjection);
  }
}

void SetCameraLookAt(const D3DXVECTOR3& posR) { g_posR = posR; }

bool PlaceCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, float fov) {
  if (glfx::FindLookFault(eye, lookAt) != glfx::LookFault::None) return false;
  const D3DXVECTOR3 d = lookAt - eye;
  g_posV = eye;
  g_posR = lookAt;
  g_fDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (fov > 0.0f && fov < 180.0f) g_fFov = fov;
  g_bPlacedAlongUp = true;
  ComputeView();
  ComputeProjection();
  return true;
}

D3DXMATRIX GetInverseViewMatrix() { return g_mtxViewInverse; }

CameraState GetCameraState() {
  CameraState state;
  state.eye = g_posV;
  state.lookAt = g_posR;
  state.up = g_vecUpInForce;
  state.fov = g_fFov;
  state.keyboardControl = g_bKeyControl;
  state.view = g_mtxView;
  state.projection = g_mtxProjection;
  state.inverseView = g_mtxViewInverse;
  return state;
}
