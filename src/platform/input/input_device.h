// Raw keyboard and mouse state, fed only by window events and automation
// scripts, so a headless run drives exactly the path a user does.
#pragma once

#include <cstdint>

namespace plat {

constexpr int RAW_KEY_COUNT = 256;
constexpr int RAW_BUTTON_COUNT = 8;

void RawKeyEvent(int keyCode, bool down);
void RawMouseButton(int button, bool down);
void RawMouseWheel(int rawDelta);
void RawCursor(int x, int y);  // scene pixels
// Forgets held keys and buttons (the window lost the focus).
void RawReleaseAll();

const std::uint8_t* RawKeys();  // 256 bytes, bit 7 set = down
// The keyboard as one sample of a frame sees it (256 bytes into `out`). With
// quick presses counted, a key pressed and let go since the last sample reads
// as down in this one and up in the next, once for each such press, so a tap
// shorter than a frame is a press; without, it is what is held now.
void SampleRawKeys(std::uint8_t* out);
void SetCountQuickPresses(bool on);
// While the editor does not have the keyboard, presses are not kept for later.
void ForgetQuickPresses();
const std::uint8_t* RawButtons();  // 8 bytes
int RawCursorX();
int RawCursorY();
// Wheel movement collected since the last call, in raw units (120 a notch).
int TakeRawWheel();

}  // namespace plat
