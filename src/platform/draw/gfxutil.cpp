/*
 * Maps resource names to data paths and loads image files into textures. Names have their
 * backslashes turned into slashes before the data-file and output-path lookups.
 * D3DXCreateTextureFromFileA reads and decodes the file, then creates a managed 32-bit texture of
 * the image's size. It copies the decoded BGRA rows into that texture.
 */
#include "platform/draw/gfxutil.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/draw/image.h"
#include "platform/os/system.h"

namespace {

std::string SlashPath(const char* name) {
  std::string path = name ? name : "";
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::string FilePathFromName(const char* name) { return plat::DataFilePath(SlashPath(name)); }

std::string OutputPathFromName(const char* name) { return plat::DataOutputPath(SlashPath(name)); }

HRESULT D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, const char* pSrcFile, LPDIRECT3DTEXTURE9* ppTexture) {
  // The out pointer is cleared before every later check, so each failure after this point leaves
  // it null.
  if (!ppTexture) return E_FAIL;
  *ppTexture = nullptr;
  if (!pDevice || !pSrcFile) return E_FAIL;

  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!plat::ReadFileBytes(FilePathFromName(pSrcFile), bytes, error)) return E_FAIL;
  plat::Image image;
  // Bytes that cannot be decoded return D3DXERR_INVALIDDATA, while an unreadable file returns
  // E_FAIL.
  if (!plat::DecodeImage(bytes.data(), bytes.size(), image, error)) return D3DXERR_INVALIDDATA;

  GfxTexture* texture = nullptr;
  if (FAILED(pDevice->CreateTexture(static_cast<UINT>(image.width), static_cast<UINT>(image.height), 1, 0,
                                    D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)) ||
      !texture) {
    return E_FAIL;
  }
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) {
    // The texture is not handed back on this path, so it is released here.
    texture->Release();
    return E_FAIL;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  // Rows are copied one at a time because the locked Pitch may exceed width × 4; a 10-pixel-wide
  // image copies 40 bytes per row at whatever stride Pitch gives.
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                &image.bgra[y * rowBytes], rowBytes);
  }
  texture->UnlockRect(0);
  *ppTexture = texture;
  return S_OK;
}
