#include "platform/input/input_device.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace plat {
namespace {
std::uint8_t g_keys[RAW_KEY_COUNT];
std::uint8_t g_buttons[RAW_BUTTON_COUNT];
int g_cursorX = 0, g_cursorY = 0;
int g_wheel = 0;
}  // namespace

void RawKeyEvent(int keyCode, bool down) {
  if (keyCode > 0 && keyCode < RAW_KEY_COUNT) g_keys[keyCode] = down ? 0x80 : 0x00;
}
void RawMouseButton(int button, bool down) {
  if (button >= 0 && button < RAW_BUTTON_COUNT) g_buttons[button] = down ? 0x80 : 0x00;
}
// Wheel movement piles up between samples; the sum stops at the int range.
void RawMouseWheel(int rawDelta) {
  const long long sum = static_cast<long long>(g_wheel) + rawDelta;
  g_wheel = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}
void RawCursor(int x, int y) {
  g_cursorX = x;
  g_cursorY = y;
}
void RawReleaseAll() {
  std::memset(g_keys, 0, sizeof g_keys);
  std::memset(g_buttons, 0, sizeof g_buttons);
}
const std::uint8_t* RawKeys() { return g_keys; }
const std::uint8_t* RawButtons() { return g_buttons; }
int RawCursorX() { return g_cursorX; }
int RawCursorY() { return g_cursorY; }
int TakeRawWheel() {
  const int w = g_wheel;
  g_wheel = 0;
  return w;
}
}  // namespace plat
