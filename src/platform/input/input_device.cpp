#include "platform/input/input_device.h"

#include <algorithm>
#include <climits>

#include "platform/input/input_observer.h"

namespace plat {
namespace {
std::uint8_t g_keys[RAW_KEY_COUNT];
// Presses since the last sample not yet seen by one, and what the last sample read.
int g_presses[RAW_KEY_COUNT];
std::uint8_t g_sampled[RAW_KEY_COUNT];
bool g_countQuick = false;
std::uint8_t g_buttons[RAW_BUTTON_COUNT];
int g_cursorX = 0, g_cursorY = 0;
int g_wheel = 0;

// Sets one entry of a state table; a change is noted for a recorder.
void Set(std::uint8_t& entry, bool down, InputEntry downEntry, InputEntry upEntry, int code) {
  const std::uint8_t value = down ? 0x80 : 0x00;
  if (entry == value) return;
  entry = value;
  NoteInput(down ? downEntry : upEntry, code);
}
}  // namespace

void RawKeyEvent(int keyCode, bool down) {
  if (keyCode <= 0 || keyCode >= RAW_KEY_COUNT) return;
  if (down && g_keys[keyCode] == 0 && g_presses[keyCode] < INT_MAX) ++g_presses[keyCode];
  Set(g_keys[keyCode], down, InputEntry::KeyDown, InputEntry::KeyUp, keyCode);
}
void RawMouseButton(int button, bool down) {
  if (button >= 0 && button < RAW_BUTTON_COUNT)
    Set(g_buttons[button], down, InputEntry::ButtonDown, InputEntry::ButtonUp, button);
}
// Wheel movement piles up between samples; the sum stops at the int range.
void RawMouseWheel(int rawDelta) {
  const long long sum = static_cast<long long>(g_wheel) + rawDelta;
  g_wheel = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
  if (rawDelta != 0) NoteInput(InputEntry::Wheel, rawDelta);
}
void RawCursor(int x, int y) {
  g_cursorX = x;
  g_cursorY = y;
}
// Each release is a change of its own, so a recording holds the keys let go.
void RawReleaseAll() {
  for (int k = 0; k < RAW_KEY_COUNT; ++k) RawKeyEvent(k, false);
  ForgetQuickPresses();  // presses made before the focus went are not played back when it returns
  for (int b = 0; b < RAW_BUTTON_COUNT; ++b) RawMouseButton(b, false);
}
const std::uint8_t* RawKeys() { return g_keys; }
void SampleRawKeys(std::uint8_t* out) {
  for (int k = 0; k < RAW_KEY_COUNT; ++k) {
    bool down = (g_keys[k] & 0x80) != 0;
    if (down || !g_countQuick) {
      g_presses[k] = 0;  // a key held now is its press: the tap is this one
    } else if (g_presses[k] > 0 && g_sampled[k] == 0) {
      down = true;  // a tap between two samples; up again in the next one
      --g_presses[k];
    }
    out[k] = g_sampled[k] = down ? 0x80 : 0x00;
  }
}
void SetCountQuickPresses(bool on) { g_countQuick = on; }
void ForgetQuickPresses() {
  for (int k = 0; k < RAW_KEY_COUNT; ++k) {
    g_presses[k] = 0;
    g_sampled[k] = 0;
  }
}
const std::uint8_t* RawButtons() { return g_buttons; }
int RawCursorX() { return g_cursorX; }
int RawCursorY() { return g_cursorY; }
int TakeRawWheel() {
  const int w = g_wheel;
  g_wheel = 0;
  return w;
}
}  // namespace plat
