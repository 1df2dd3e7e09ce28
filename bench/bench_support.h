// What the benchmark programs share: the thread's processor time, and an
// offscreen OpenGL 3.3 context with the device's backend on it.
#pragma once

#include <SDL2/SDL.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/gfx/gfx_gl.h"

namespace bench {

// Seconds of processor time this thread has used: what a benchmark's own
// work costs, whatever else the machine does meanwhile.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct OffscreenContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<GlBackend> backend;

  bool Start() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    std::string error;
    backend = context ? CreateGlBackend(error) : nullptr;
    return backend != nullptr;
  }
  ~OffscreenContext() {
    backend.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

}  // namespace bench
