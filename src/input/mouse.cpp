#include "input/mouse.h"

#include <climits>
#include <cstring>

#include "input/key_tables.h"
#include "input/keyboard.h"
#include "platform/os/os.h"

namespace {

constexpr int NUM_BUTTON_MAX = 8;
// Raw wheel units per wheel step: a notch of 120 gives 3 steps.
constexpr int WHEEL_UNITS_PER_STEP = 40;
const char* const WARNING_CAPTION = "警告！";

plat::LPDIRECTINPUTDEVICE8 g_pDevMouse = nullptr;
plat::HWND g_hWnd = nullptr;
plat::DIMOUSESTATE2 g_mouseState;
BYTE g_aButtonTrigger[NUM_BUTTON_MAX];
BYTE g_aButtonRelease[NUM_BUTTON_MAX];
BYTE g_aButtonRepeat[NUM_BUTTON_MAX];
std::int32_t g_aButtonRepeatCnt[NUM_BUTTON_MAX];
float g_fWheelTotal = 0.0f;
D3DXVECTOR2 g_move;
bool g_bLost = false;  // the last read failed

// Float to int for every value: NaN is 0, beyond the int range is its end.
int ToInt(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483648.0f) return INT_MAX;
  if (f <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

HRESULT Warn(plat::HWND hWnd, const char* text) {
  plat::MessageBox(hWnd, text, WARNING_CAPTION, plat::MB_ICONWARNING);
  return E_FAIL;
}

bool Bit7(const BYTE* table, int nButton) {
  return nButton >= 0 && nButton < NUM_BUTTON_MAX && (table[nButton] & 0x80) != 0;
}

}  // namespace

HRESULT InitMouse(plat::HINSTANCE hInstance, plat::HWND hWnd) {
  g_hWnd = hWnd;
  g_bLost = false;
  if (FAILED(InitInput(hInstance, hWnd))) return Warn(hWnd, "DirectInputオブジェクトが作れねぇ！");
  if (FAILED(GetInputObject()->CreateDevice(plat::GUID_SysMouse, &g_pDevMouse, nullptr))) {
    g_pDevMouse = nullptr;
    return Warn(hWnd, "マウスがねぇ！");
  }
  if (FAILED(g_pDevMouse->SetDataFormat(plat::c_dfDIMouse2)))
    return Warn(hWnd, "マウスのデータフォーマットを設定できませんでした。");
  if (FAILED(g_pDevMouse->SetCooperativeLevel(hWnd, plat::DISCL_FOREGROUND | plat::DISCL_NONEXCLUSIVE)))
    return Warn(hWnd, "マウスの協調モードを設定できませんでした。");
  if (FAILED(g_pDevMouse->Poll())) g_pDevMouse->Acquire();
  return S_OK;
}

void UninitMouse() {
  if (g_pDevMouse != nullptr) {
    g_pDevMouse->Unacquire();
    g_pDevMouse->Release();
    g_pDevMouse = nullptr;
  }
  UninitInput();
}

void UpdateMouse() {
  plat::DIMOUSESTATE2 dims;
  plat::POINT pos;
  // Without a device everything stays as it is.
  if (g_pDevMouse == nullptr) return;
  if (FAILED(g_pDevMouse->GetDeviceState(sizeof dims, &dims))) {
    // While the editor does not have the mouse nothing is held and nothing
    // moves; the cursor position keeps its last value.
    g_pDevMouse->Acquire();
    std::memset(g_mouseState.rgbButtons, 0, sizeof g_mouseState.rgbButtons);
    std::memset(g_aButtonTrigger, 0, sizeof g_aButtonTrigger);
    std::memset(g_aButtonRelease, 0, sizeof g_aButtonRelease);
    std::memset(g_aButtonRepeat, 0, sizeof g_aButtonRepeat);
    std::memset(g_aButtonRepeatCnt, 0, sizeof g_aButtonRepeatCnt);
    g_mouseState.lZ = 0;
    g_move = D3DXVECTOR2(0.0f, 0.0f);
    g_bLost = true;
    return;
  }

  // Integer division truncates toward zero: a raw delta below one step is lost.
  const int steps = dims.lZ / WHEEL_UNITS_PER_STEP;
  g_fWheelTotal += static_cast<float>(steps);
  g_mouseState.lZ = steps;

  input::UpdateKeyTables(dims.rgbButtons, g_mouseState.rgbButtons, g_aButtonTrigger, g_aButtonRelease,
                         g_aButtonRepeat, g_aButtonRepeatCnt, NUM_BUTTON_MAX);

  plat::GetCursorPos(&pos);
  plat::ScreenToClient(g_hWnd, &pos);
  if (g_bLost) {
    // The pointer travelled elsewhere while the editor was away: measure from
    // here on, instead of turning the camera by the whole way at once.
    g_move = D3DXVECTOR2(0.0f, 0.0f);
    g_bLost = false;
  } else {
    // Differences in 64 bits: two far-apart positions overflow an int.
    g_move.x = static_cast<float>(static_cast<long long>(g_mouseState.lX) - pos.x);
    g_move.y = static_cast<float>(static_cast<long long>(g_mouseState.lY) - pos.y);
  }
  g_mouseState.lX = pos.x;
  g_mouseState.lY = pos.y;
}

bool GetMousePress(int nButton) { return Bit7(g_mouseState.rgbButtons, nButton); }
bool GetMouseTrigger(int nButton) { return Bit7(g_aButtonTrigger, nButton); }
bool GetMouseRepeat(int nButton) { return Bit7(g_aButtonRepeat, nButton); }
bool GetMouseRelease(int nButton) { return Bit7(g_aButtonRelease, nButton); }
int GetMouseX() { return g_mouseState.lX; }
int GetMouseY() { return g_mouseState.lY; }
int GetMouseWheel() { return g_mouseState.lZ; }
int GetMouseMoveX() { return ToInt(g_move.x); }
int GetMouseMoveY() { return ToInt(g_move.y); }
int GetMouseWheelTotal() { return ToInt(g_fWheelTotal); }
plat::DIMOUSESTATE2 GetMouseState() { return g_mouseState; }
