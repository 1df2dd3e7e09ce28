// The mouse, read once per frame: buttons (0 left, 1 right, 2 middle) with
// held, went down, went up and repeat states, wheel steps, the cursor in
// client pixels and its movement (previous minus current position).
#pragma once

#include "platform/input/input.h"

HRESULT InitMouse(plat::HINSTANCE hInstance, plat::HWND hWnd);
void UninitMouse();
void UpdateMouse();

bool GetMousePress(int nButton);
bool GetMouseTrigger(int nButton);
bool GetMouseRepeat(int nButton);
bool GetMouseRelease(int nButton);
int GetMouseX();
int GetMouseY();
int GetMouseWheel();
int GetMouseMoveX();
int GetMouseMoveY();
int GetMouseWheelTotal();
plat::DIMOUSESTATE2 GetMouseState();
