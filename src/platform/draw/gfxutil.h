// Helpers the modules call beside the device: textures from image files and
// the mapping of the modules' backslash paths to openable ones.
#pragma once

#include <string>

#include "platform/gfx/gfx.h"
#include "platform/math/d3d_types.h"

// The file's data is not a readable image.
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// A name as the modules write it ("TEXTURE\\spark.bmp") as a path to open:
// every '\' becomes '/', and a name under "data\\" is read from the data
// folder in use (plat::DataFilePath: the working folder's, else the
// installed one). Null gives an empty path.
std::string FilePathFromName(const char* name);
// The same for a file the editor writes under "data\\" (its log): see
// plat::DataOutputPath.
std::string OutputPathFromName(const char* name);

// Loads an image file (JPEG, PNG, TGA, BMP or DDS, told by content) into a
// new one-level D3DFMT_A8R8G8B8 texture, pixels copied 1:1. On failure
// *ppTexture is null and the result is E_FAIL (bad arguments, unreadable
// file, texture not created) or D3DXERR_INVALIDDATA (not a readable image).
// Prints nothing: callers report failures themselves.
HRESULT D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, const char* pSrcFile, LPDIRECT3DTEXTURE9* ppTexture);
