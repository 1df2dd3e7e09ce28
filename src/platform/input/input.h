// Keyboard and mouse devices over the raw state the window's events (and
// scripts) feed. A device reads only while the editor has the input: its
// window receives keyboard input and none of our panels, menus or message
// boxes holds the keyboard. Otherwise a read fails and the device must be
// acquired again, which succeeds once the input is back.
#pragma once

#include <cstdint>

#include "platform/input/keycodes.h"
#include "platform/math/d3d_types.h"

namespace plat {

using HINSTANCE = void*;

enum class InputDeviceKind { Keyboard, Mouse };
constexpr InputDeviceKind GUID_SysKeyboard = InputDeviceKind::Keyboard;
constexpr InputDeviceKind GUID_SysMouse = InputDeviceKind::Mouse;

enum class InputDataFormat { Keyboard, Mouse2 };
constexpr InputDataFormat c_dfDIKeyboard = InputDataFormat::Keyboard;
constexpr InputDataFormat c_dfDIMouse2 = InputDataFormat::Mouse2;

constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;
constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);

// Mouse reading: relative axes (z is the wheel, 120 a notch) and eight buttons.
struct DIMOUSESTATE2 {
  LONG lX = 0, lY = 0, lZ = 0;
  BYTE rgbButtons[8] = {};
};
static_assert(sizeof(DIMOUSESTATE2) == 20);


class InputDevice {
 public:
  explicit InputDevice(InputDeviceKind kind) : m_kind(kind) {}
  HRESULT SetDataFormat(InputDataFormat format);
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags);
  HRESULT Acquire();
  HRESULT Unacquire();
  HRESULT Poll();
  // Keyboard: 256 bytes, bit 7 set = down. Mouse: a DIMOUSESTATE2.
  HRESULT GetDeviceState(DWORD size, void* data);
  unsigned Release();

 private:
  InputDeviceKind m_kind;
  bool m_formatSet = false;
  bool m_cooperative = false;
  bool m_acquired = false;
};

class InputSystem {
 public:
  HRESULT CreateDevice(InputDeviceKind kind, InputDevice** ppDevice, void* outer);
  unsigned Release();
};

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, InputSystem** ppInput, void* outer);

// True while the editor has the keyboard and mouse: see above.
bool HasInput(InputDeviceKind kind);

// What the rule above is told by the window layer, which registers it at
// start: whether the main window receives keyboard input, and whether the
// interface (a panel, an open menu) holds the keyboard. Unset, the editor
// never has the input.
struct FocusSource {
  bool (*windowHasFocus)() = nullptr;
  bool (*interfaceHoldsKeyboard)() = nullptr;
};
void SetFocusSource(const FocusSource& source);

// A recorded session's replay decides alone whether the editor has the input
// (1 or 0, from the recording's focus lines), whatever the window and the
// interface say; -1 returns to the rule above.
void SetRecordedInputFocus(int state);

// Test hooks: force the input focus on or off (-1 returns to the real state),
// and make the next set-up step of a given kind fail.
void SetInputFocusForTesting(int state);
enum class InputSetupStep { None, Create, CreateDevice, DataFormat, Cooperative };
void FailInputSetupForTesting(InputSetupStep step);

using LPDIRECTINPUT8 = InputSystem*;
using LPDIRECTINPUTDEVICE8 = InputDevice*;

}  // namespace plat
