// The scene's one light: white, directional, shining down and forward with a
// reddish ambient part, set once at start with lighting and specular on.
#pragma once

#include "platform/gfx/gfx.h"

// Sets up the light on the shell's device; does nothing without one.
void InitLight();
// The same on a given device (null: nothing happens).
void InitLightOn(GfxDevice* pDevice);
void UninitLight();
void UpdateLight();
