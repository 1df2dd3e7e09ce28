/*
 * Drives one DirectInput keyboard. InitKeyboard gets the input object through InitInput, creates
 * the device, sets its format and its foreground non-exclusive mode, and acquires it.
 * UpdateKeyboard reads all 256 key bytes each frame and passes them to UpdateKeyTables, which
 * refreshes the press, trigger, release and repeat tables. Each query tests bit 7 of one table.
 * UninitKeyboard releases the device and then the input object itself.
 */
#include "input/keyboard.h"

#include <cstring>

#include "input/key_tables.h"
#include "platform/os/os.h"

namespace {

constexpr int NUM_KEY_MAX = 256;
const char* const WARNING_CAPTION = "警告！";

plat::LPDIRECTINPUT8 g_pInput = nullptr;
plat::LPDIRECTINPUTDEVICE8 g_pDevKeyboard = nullptr;
BYTE g_aKeyState[NUM_KEY_MAX];
BYTE g_aKeyStateTrigger[NUM_KEY_MAX];
BYTE g_aKeyStateRelease[NUM_KEY_MAX];
BYTE g_aKeyStateRepeat[NUM_KEY_MAX];
// Per-key hold counter, capped at HOLD_COUNT_MAX; the repeat byte is non-zero only on the first
// frame of a hold.
std::int32_t g_aKeyStateRepeatCnt[NUM_KEY_MAX];
bool g_bLost = false;  // the latest read failed

HRESULT Warn(plat::HWND hWnd, const char* text) {
  plat::MessageBox(hWnd, text, WARNING_CAPTION, plat::MB_ICONWARNING);
  return E_FAIL;
}

// Codes outside the tables answer "not down" instead of reading past them.
bool Bit7(const BYTE* table, int nKey) { return nKey >= 0 && nKey < NUM_KEY_MAX && (table[nKey] & 0x80) != 0; }

}  // namespace

HRESULT InitInput(plat::HINSTANCE hInstance, plat::HWND) {
  // A second call returns S_OK without making another object, so every user of the object can call
  // it.
  if (g_pInput != nullptr) return S_OK;
  if (FAILED(plat::DirectInput8Create(hInstance, plat::DIRECTINPUT_VERSION, &g_pInput, nullptr))) {
    g_pInput = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

void UninitInput() {
  if (g_pInput != nullptr) {
    g_pInput->Release();
    g_pInput = nullptr;
  }
}

plat::LPDIRECTINPUT8 GetInputObject() { return g_pInput; }

HRESULT InitKeyboard(plat::HINSTANCE hInstance, plat::HWND hWnd) {
  if (FAILED(InitInput(hInstance, hWnd))) return Warn(hWnd, "DirectInputオブジェクトが作れねぇ！");
  if (FAILED(g_pInput->CreateDevice(plat::GUID_SysKeyboard, &g_pDevKeyboard, nullptr))) {
    g_pDevKeyboard = nullptr;
    return Warn(hWnd, "キーボードデバイスを作成できませんでした。");
  }
  if (FAILED(g_pDevKeyboard->SetDataFormat(plat::c_dfDIKeyboard)))
    return Warn(hWnd, "キーボードのデータフォーマットを設定できませんでした。");
  if (FAILED(g_pDevKeyboard->SetCooperativeLevel(hWnd, plat::DISCL_FOREGROUND | plat::DISCL_NONEXCLUSIVE)))
    return Warn(hWnd, "キーボードの協調モードを設定できませんでした。");
  // The result is not checked; if acquiring fails, reads fail, and UpdateKeyboard acquires again
  // on each of them.
  g_pDevKeyboard->Acquire();
  return S_OK;
}

void UninitKeyboard() {
  if (g_pDevKeyboard != nullptr) {
    g_pDevKeyboard->Unacquire();
    g_pDevKeyboard->Release();
    g_pDevKeyboard = nullptr;
  }
  UninitInput();
}

void UpdateKeyboard() {
  BYTE aKeyState[NUM_KEY_MAX];
  // Without a device the tables stay as they are.
  if (g_pDevKeyboard == nullptr) return;
  if (FAILED(g_pDevKeyboard->GetDeviceState(sizeof aKeyState, aKeyState))) {
    // While the editor does not have the keyboard nothing counts as held, so
    // nothing keeps acting; a key still down on return is a fresh press.
    g_pDevKeyboard->Acquire();
    g_bLost = true;
    std::memset(g_aKeyState, 0, sizeof g_aKeyState);
    std::memset(g_aKeyStateTrigger, 0, sizeof g_aKeyStateTrigger);
    std::memset(g_aKeyStateRelease, 0, sizeof g_aKeyStateRelease);
    std::memset(g_aKeyStateRepeat, 0, sizeof g_aKeyStateRepeat);
    std::memset(g_aKeyStateRepeatCnt, 0, sizeof g_aKeyStateRepeatCnt);
    return;
  }
  g_bLost = false;
  // A key held down sets trigger and repeat on its first frame with a hold count of 1; on the
  // second frame trigger and repeat clear and the count becomes 2. The count stops at 5, while
  // repeat stays 0. Letting go sets release and resets the count.
  input::UpdateKeyTables(aKeyState, g_aKeyState, g_aKeyStateTrigger, g_aKeyStateRelease, g_aKeyStateRepeat,
                         g_aKeyStateRepeatCnt, NUM_KEY_MAX);
}

// Each query goes through Bit7, so any out-of-range code answers false.
bool GetKeyboardPress(int nKey) { return Bit7(g_aKeyState, nKey); }
bool GetKeyboardTrigger(int nKey) { return Bit7(g_aKeyStateTrigger, nKey); }
bool GetKeyboardRepeat(int nKey) { return Bit7(g_aKeyStateRepeat, nKey); }
bool GetKeyboardRelease(int nKey) { return Bit7(g_aKeyStateRelease, nKey); }
bool GetKeyboardLost() { return g_bLost; }
