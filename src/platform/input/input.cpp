#include "platform/input/input.h"

#include <cstring>

#include "platform/input/input_device.h"

namespace plat {
namespace {
int g_focusOverride = -1;
int g_recordedFocus = -1;
FocusSource g_focus;
InputSetupStep g_failStep = InputSetupStep::None;

bool Failing(InputSetupStep step) {
  if (g_failStep != step) return false;
  g_failStep = InputSetupStep::None;
  return true;
}
}  // namespace

void SetInputFocusForTesting(int state) { g_focusOverride = state; }
void SetFocusSource(const FocusSource& source) { g_focus = source; }
void SetRecordedInputFocus(int state) { g_recordedFocus = state; }
void FailInputSetupForTesting(InputSetupStep step) { g_failStep = step; }

// The one focus rule: keyboard and mouse both belong to the editor exactly
// while its main window receives keyboard input and no menu or panel holds
// the keyboard. Clicks over a panel are kept from the scene where they happen.
bool HasInput(InputDeviceKind) {
  if (g_focusOverride >= 0) return g_focusOverride != 0;
  if (g_recordedFocus >= 0) return g_recordedFocus != 0;
  const bool windowHasFocus = g_focus.windowHasFocus && g_focus.windowHasFocus();
  return windowHasFocus && !(g_focus.interfaceHoldsKeyboard && g_focus.interfaceHoldsKeyboard());
}

HRESULT InputDevice::SetDataFormat(InputDataFormat format) {
  if (Failing(InputSetupStep::DataFormat)) return DIERR_INVALIDPARAM;
  const bool matches = (m_kind == InputDeviceKind::Keyboard) == (format == InputDataFormat::Keyboard);
  if (!matches) return DIERR_INVALIDPARAM;
  m_formatSet = true;
  return S_OK;
}

HRESULT InputDevice::SetCooperativeLevel(HWND hwnd, DWORD flags) {
  if (Failing(InputSetupStep::Cooperative)) return DIERR_INVALIDPARAM;
  if (!hwnd || (flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE)) == 0) return DIERR_INVALIDPARAM;
  m_cooperative = true;
  return S_OK;
}

HRESULT InputDevice::Acquire() {
  if (!m_formatSet) return DIERR_INVALIDPARAM;
  if (m_acquired) return S_OK;
  if (!HasInput(m_kind)) return DIERR_OTHERAPPHASPRIO;
  m_acquired = true;
  // Input that happened while the device was lost is not delivered.
  if (m_kind == InputDeviceKind::Mouse) TakeRawWheel();
  return S_OK;
}

HRESULT InputDevice::Unacquire() {
  m_acquired = false;
  return S_OK;
}

HRESULT InputDevice::Poll() { return m_acquired ? S_OK : DIERR_NOTACQUIRED; }

HRESULT InputDevice::GetDeviceState(DWORD size, void* data) {
  if (!data) return DIERR_INVALIDPARAM;
  // Keys pressed while the editor does not have the keyboard are not its presses.
  if (m_kind == InputDeviceKind::Keyboard && (!m_acquired || !HasInput(m_kind))) ForgetQuickPresses();
  if (!m_acquired) return DIERR_NOTACQUIRED;
  if (!HasInput(m_kind)) {
    m_acquired = false;
    return DIERR_INPUTLOST;
  }
  if (m_kind == InputDeviceKind::Keyboard) {
    if (size != RAW_KEY_COUNT) return DIERR_INVALIDPARAM;
    SampleRawKeys(static_cast<std::uint8_t*>(data));
    return S_OK;
  }
  if (size != sizeof(DIMOUSESTATE2)) return DIERR_INVALIDPARAM;
  DIMOUSESTATE2 state;
  state.lX = 0;
  state.lY = 0;
  state.lZ = TakeRawWheel();
  std::memcpy(state.rgbButtons, RawButtons(), RAW_BUTTON_COUNT);
  std::memcpy(data, &state, sizeof state);
  return S_OK;
}

unsigned InputDevice::Release() {
  delete this;
  return 0;
}

HRESULT InputSystem::CreateDevice(InputDeviceKind kind, InputDevice** ppDevice, void*) {
  if (!ppDevice) return DIERR_INVALIDPARAM;
  if (Failing(InputSetupStep::CreateDevice)) return E_FAIL;
  *ppDevice = new InputDevice(kind);
  return S_OK;
}

unsigned InputSystem::Release() {
  delete this;
  return 0;
}

HRESULT DirectInput8Create(HINSTANCE, DWORD version, InputSystem** ppInput, void*) {
  if (!ppInput || version != DIRECTINPUT_VERSION) return DIERR_INVALIDPARAM;
  if (Failing(InputSetupStep::Create)) return E_FAIL;
  *ppInput = new InputSystem();
  return S_OK;
}

}  // namespace plat
