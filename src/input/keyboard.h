// The keyboard, read once per frame: held, went down, went up and repeat
// states per key code (DIK_ values). Also owns the input object the mouse shares.
#pragma once

#include "platform/input/input.h"

HRESULT InitInput(plat::HINSTANCE hInstance, plat::HWND hWnd);
void UninitInput();
plat::LPDIRECTINPUT8 GetInputObject();

HRESULT InitKeyboard(plat::HINSTANCE hInstance, plat::HWND hWnd);
void UninitKeyboard();
void UpdateKeyboard();

bool GetKeyboardPress(int nKey);
bool GetKeyboardTrigger(int nKey);
bool GetKeyboardRepeat(int nKey);
bool GetKeyboardRelease(int nKey);
// Whether the latest update found the keyboard lost (the editor did not have the input).
bool GetKeyboardLost();
