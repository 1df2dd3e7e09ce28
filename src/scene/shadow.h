// The blob shadow: a fixed 30 x 30 textured square just above the ground at
// the origin, drawn with reverse-subtract blending so it darkens what lies beneath.
#pragma once

#include "platform/gfx/gfx.h"

void InitShadow();
void UninitShadow();
void UpdateShadow();
void DrawShadow();
HRESULT BuildShadow(LPDIRECT3DDEVICE9 pDevice);
