// The debug text overlay: the status block (frame rate, emitters, the edited
// emitter's parameters, the mouse, the global particle vectors) on the left
// and the list of loaded particle textures on the right, drawn over every frame.
#pragma once

#include <cstddef>

#include "platform/math/d3d_types.h"

// Size of each block's text buffer, terminating zero included.
constexpr std::size_t DEBUG_TEXT_MAX = 8192;
constexpr D3DCOLOR DEBUG_TEXT_COLOR = 0xFF64FFFF;

HRESULT InitDebugText();
void UninitDebugText();
void UpdateDebugText();
void DrawDebugText();

// The blocks as composed by the last DrawDebugText (empty before it).
const char* GetDebugTextStatus();
const char* GetDebugTextTextures();

// Composes the status block from the current values of the other modules.
void ComposeDebugStatus(char* str, std::size_t size);
// Composes the texture list: the header, then one "\nindex[i] : name" line
// per texture while the next line still fits the buffer; returns how many
// entries were listed.
int ComposeDebugTextureList(char* texString, std::size_t size, char* const* names, int count);
