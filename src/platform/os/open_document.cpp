/*
 * Builds a percent-encoded absolute file URL for a path and opens it with SDL_OpenURL, or passes
 * it to the test hook when one is set.
 */
#include "platform/os/open_document.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace plat {

namespace {
// When set, OpenDocument hands the URL to this instead of SDL and returns its result.
std::function<bool(const std::string&)> g_opener;
}  // namespace

std::string FileUrlOf(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    // If getcwd fails, the path is left relative.
    std::vector<char> cwd(4096);
    if (::getcwd(cwd.data(), cwd.size())) absolute = std::string(cwd.data()) + "/" + path;
  }
  std::string url = "file://";
  static const char HEX[] = "0123456789ABCDEF";
  for (unsigned char c : absolute) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      // Each other byte becomes two hex digits, high nibble first: a space (0x20) becomes "%20".
      url += '%';
      url += HEX[c >> 4];
      url += HEX[c & 0xF];
    }
  }
  return url;
}

bool OpenDocument(const std::string& path) {
  const std::string url = FileUrlOf(path);
  if (g_opener) return g_opener(url);
  // SDL_OpenURL returns 0 on success.
  if (SDL_OpenURL(url.c_str()) != 0) {
    std::fprintf(stderr, "glimmerloom: cannot open %s for viewing: %s\n", path.c_str(), SDL_GetError());
    return false;
  }
  return true;
}

void SetDocumentOpenerForTesting(std::function<bool(const std::string&)> opener) { g_opener = std::move(opener); }

}  // namespace plat
