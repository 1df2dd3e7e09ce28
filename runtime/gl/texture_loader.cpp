// The ready-made texture source: an effect's textures become GL textures
// read from image files, found where the editor finds them.
#include <epoxy/gl.h>

#include <stb_image.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <glimmerloom/glfx_gl.h>

#include "glfx/regular_file.h"

// Created once and handed to glfx_gl_texture_loader_install; the context's texture callbacks then
// reach it through io.user.
struct glfx_gl_texture_loader {
  // The host's own file reading, kept when the loader takes over io.user.
  int (*read)(const char* path, void** data, size_t* size, void* user) = nullptr;
  // May be null even when read is set; it is called only when present.
  void (*release)(void* data, size_t size, void* user) = nullptr;
  // The host's own io.user, passed back on each call to read or release.
  void* user = nullptr;
  // Counts each texture that Acquire could not supply.
  std::uint32_t failures = 0;
  // The pointer from last_failure stays valid until the next failure or until the loader is
  // destroyed.
  std::string lastFailure;
};

namespace {

// The decoded image of a file, straight RGBA; null with a reason when it cannot be had.
stbi_uc* Decode(glfx_gl_texture_loader& loader, const std::string& path, int& width, int& height,
                std::string& reason) {
  // Asking for 4 channels makes stb convert every image to RGBA; channels receives the file's own
  // count.
  stbi_uc* pixels = nullptr;
  int channels = 0;
  if (loader.read) {
    void* data = nullptr;
    size_t size = 0;
    // A nonzero result is a failure, and then nothing is released.
    if (loader.read(path.c_str(), &data, &size, loader.user) != 0) {
      reason = "cannot read the file";
      return nullptr;
    }
    // stb takes the length as an int, so larger inputs are refused before the call.
    if (size > static_cast<size_t>(INT_MAX)) {
      reason = "the file is too large";
    } else {
      pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &width, &height,
                                     &channels, 4);
      if (!pixels) reason = std::string("not an image: ") + stbi_failure_reason();
    }
    // The bytes are released whether or not decoding worked, once stb is done with them.
    if (loader.release) loader.release(data, size, loader.user);
    return pixels;
  }
  std::string why;
  // Used when the host gave no reader; why receives the reason the file could not be opened.
  std::FILE* file = glfx::OpenRegularFile(path.c_str(), why);
  if (!file) {
    reason = "cannot open the file (" + why + ")";
    return nullptr;
  }
  pixels = stbi_load_from_file(file, &width, &height, &channels, 4);
  // The file is closed right after decoding, whatever the result.
  std::fclose(file);
  if (!pixels) reason = std::string("not an image: ") + stbi_failure_reason();
  return pixels;
}

// A GL texture of the pixels as the editor keeps a particle texture: RGBA8,
// one level (no mipmaps); its sampling is set by the renderer's sampler.
GLuint Upload(const stbi_uc* pixels, int width, int height) {
  // Saves the active unit, unit 0's 2D binding, the unpack buffer and four unpack settings. Upload
  // then sets them so glTexImage2D reads tightly packed rows from client memory. Unbinding the
  // unpack buffer makes pixels a client pointer. Alignment 4 suits RGBA8 rows, since width * 4 is
  // always a multiple of 4.
  GLint bound = 0, active = 0, unpackBuffer = 0, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
  glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A maximum level of 0 makes the single level complete with no mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Any error counts as this upload's, because Acquire clears older errors just before calling.
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &texture);
    texture = 0;
  }

  // Puts back everything saved above, in the same state as before.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glActiveTexture(static_cast<GLenum>(active));
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
  return texture;
}

// The editor's names use '\' between folders.
std::string SlashPath(const char* name) {
  // A null name becomes an empty path.
  std::string path = name ? name : "";
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Installed as io.texture_acquire, so it runs once for each texture table entry when an effect is
// built. It returns a GL texture name as the handle, or 0 on failure.
uint64_t Acquire(const glfx_texture_info* info, void* user) {
  auto& loader = *static_cast<glfx_gl_texture_loader*>(user);
  if (!info) return 0;
  // Beside the effect first, then the table's own name from the working
  // folder; a failure names the last place tried.
  std::string tried, reason;
  // For example, a path of "fx/smoke.png" and a name of "Texture\smoke.png" are tried as
  // "fx/smoke.png", then "Texture/smoke.png".
  for (const std::string& path : {SlashPath(info->path), SlashPath(info->name)}) {
    // Empty candidates are skipped, as is a second candidate equal to the first.
    if (path.empty() || path == tried) continue;
    tried = path;
    int width = 0, height = 0;
    stbi_uc* pixels = Decode(loader, path, width, height, reason);
    // A decode failure moves on to the next candidate, and its reason is kept only if none
    // succeeds.
    if (!pixels) continue;
    glGetError();  // what went before is not this upload's
    const GLuint texture = Upload(pixels, width, height);
    stbi_image_free(pixels);
    if (texture) return texture;
    // An upload failure ends the search; the other candidate is not tried.
    reason = "OpenGL refused a " + std::to_string(width) + "x" + std::to_string(height) + " texture";
    break;
  }
  // The record names the last path tried, or the raw table name when nothing was tried.
  ++loader.failures;
  loader.lastFailure = (tried.empty() ? std::string(info->name ? info->name : "") : tried) + ": " +
                       (reason.empty() ? "no file named" : reason);
  return 0;
}

// Needs the GL context current, as each texture is deleted through it.
void Release(uint64_t texture, void*) {
  const GLuint name = static_cast<GLuint>(texture);
  glDeleteTextures(1, &name);
}

// Installed as io.read only when the host had a reader. io.user now points at the loader, so the
// host's own user is restored here.
int ReadThrough(const char* path, void** data, size_t* size, void* user) {
  auto& loader = *static_cast<glfx_gl_texture_loader*>(user);
  return loader.read(path, data, size, loader.user);
}

// Forwards only when the host gave a release function.
void ReleaseThrough(void* data, size_t size, void* user) {
  auto& loader = *static_cast<glfx_gl_texture_loader*>(user);
  if (loader.release) loader.release(data, size, loader.user);
}

}  // namespace

extern "C" {

// The new loader has no host reader yet; install supplies one.
GLFX_GL_API glfx_result glfx_gl_texture_loader_create(glfx_gl_texture_loader** out, glfx_error* error) {
  if (!out) {
    if (error) {
      error->code = GLFX_ERR_INVALID_ARG;
      std::snprintf(error->message, sizeof error->message, "glfx_gl_texture_loader_create: no place for the loader");
    }
    return GLFX_ERR_INVALID_ARG;
  }
  *out = new (std::nothrow) glfx_gl_texture_loader();
  if (!*out) {
    if (error) {
      error->code = GLFX_ERR_OUT_OF_MEMORY;
      std::snprintf(error->message, sizeof error->message, "glfx_gl_texture_loader_create: out of memory");
    }
    return GLFX_ERR_OUT_OF_MEMORY;
  }
  if (error) {
    error->code = GLFX_OK;
    error->message[0] = '\0';
  }
  return GLFX_OK;
}

GLFX_GL_API void glfx_gl_texture_loader_destroy(glfx_gl_texture_loader* loader) { delete loader; }

// The context copies its io at creation and effects acquire their textures when built, so this
// must edit the io before glfx_context_create. When the host has no reader, io->read stays null:
// the context then uses its default reader, and Decode opens files itself. texture_acquire and
// texture_release are always replaced.
GLFX_GL_API void glfx_gl_texture_loader_install(glfx_gl_texture_loader* loader, glfx_io* io) {
  if (!loader || !io) return;
  loader->read = io->read;
  loader->release = io->release;
  loader->user = io->user;
  if (io->read) {
    io->read = ReadThrough;
    io->release = ReleaseThrough;
  }
  io->texture_acquire = Acquire;
  io->texture_release = Release;
  io->user = loader;
}

// Returns 0 for a null loader.
GLFX_GL_API uint32_t glfx_gl_texture_loader_failures(const glfx_gl_texture_loader* loader) {
  return loader ? loader->failures : 0;
}

// Returns an empty string for a null loader.
GLFX_GL_API const char* glfx_gl_texture_loader_last_failure(const glfx_gl_texture_loader* loader) {
  return loader ? loader->lastFailure.c_str() : "";
}

}  // extern "C"
