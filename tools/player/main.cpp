// glimmerloom-player: plays one effect file with the runtime and its OpenGL
// renderer, in a window in real time, or headless for one picture.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <glimmerloom/glfx.h>
#include <glimmerloom/glfx_gl.h>

#include "effect_watch.h"
#include "picture.h"
#include "player_options.h"

namespace {

// The window's size when neither --headless nor --export-size gives one.
constexpr int WINDOW_WIDTH = 1280, WINDOW_HEIGHT = 720;
constexpr double FILE_CHECK_SECONDS = 0.25;  // how often the file is looked at
// A frame that took 2 seconds advances the effect by 0.25 s only.
constexpr double LONGEST_STEP = 0.25;        // a stall is not played back all at once
constexpr float TURN_PER_PIXEL = 0.01f;      // radians, as the editor's mouse orbit
constexpr float PITCH_LIMIT = 1.4707963f;    // just short of straight up or down
constexpr float ZOOM_PER_STEP = 0.9f;        // distance factor per wheel step toward the point

// Every message goes to stderr behind the program's name and is flushed at once.
void Say(const std::string& text) {
  std::fprintf(stderr, "glimmerloom-player: %s\n", text.c_str());
  std::fflush(stderr);
}

// The GL side of a run: window (hidden when headless), context, and what is drawn with it.
struct Gl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  glfx_gl_texture_loader* loader = nullptr;
  glfx_gl_renderer* renderer = nullptr;
  glfx_context* runtime = nullptr;

  ~Gl() {
    // Effects (and their textures) are gone before this; then the GL objects, then the context.
    glfx_gl_renderer_destroy(renderer);
    // The runtime got its file reading from the loader in Start, so the loader is destroyed only
    // after the runtime.
    glfx_context_destroy(runtime);
    glfx_gl_texture_loader_destroy(loader);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  bool Start(bool headless, int width, int height, const std::string& title, std::string& error) {
    // Without a display the offscreen driver gives a context through EGL.
    if (headless && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot open the display: ") + SDL_GetError();
      if (!headless) error += " (to make a picture without one, add --headless)";
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const Uint32 flags = SDL_WINDOW_OPENGL | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
      error = std::string("cannot make the window: ") + SDL_GetError();
      return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
      error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // epoxy reports the version times ten, so 33 is OpenGL 3.3; a context that came up older is
    // refused here.
    if (epoxy_gl_version() < 33) {
      error = "OpenGL 3.3 is not available";
      return false;
    }
    // Vsync paces the window to the display; headless has nothing to wait for.
    SDL_GL_SetSwapInterval(headless ? 0 : 1);
    glfx_error e{};
    // The renderer is created only once the loader is; the reason for either failure is left in e.
    if (glfx_gl_texture_loader_create(&loader, &e) != GLFX_OK || glfx_gl_renderer_create(&renderer, &e) != GLFX_OK) {
      error = e.message;
      return false;
    }
    glfx_context_desc desc{};
    // The runtime reads textures through the loader, whose failure count ReportTextures reads.
    glfx_gl_texture_loader_install(loader, &desc.io);
    if (glfx_context_create(&desc, &runtime) != GLFX_OK) {
      error = "the runtime cannot start";
      return false;
    }
    return true;
  }

  // Textures that did not load since the last call, said once each.
  void ReportTextures(std::uint32_t& reported) const {
    // failures is a running total: with reported at 2 and failures at 5, the message says 3 and
    // reported becomes 5.
    const std::uint32_t failures = glfx_gl_texture_loader_failures(loader);
    if (failures == reported) return;
    Say(std::to_string(failures - reported) + " texture(s) could not be read and are drawn plain; the last: " +
        glfx_gl_texture_loader_last_failure(loader));
    reported = failures;
  }
};

// The clear colour of a picture or window: transparent, else the colour opaque.
void ClearColour(const player::Options& o, float out[4]) {
  // 0xRRGGBB is split into its bytes; 0x3366CC gives 0.2, 0.4, 0.8.
  out[0] = static_cast<float>((o.backgroundRgb >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((o.backgroundRgb >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(o.backgroundRgb & 0xFF) / 255.0f;
  out[3] = 1.0f;
  // Transparent zeroes all four, which a window shows as black because it clears with alpha 1.
  if (o.transparent) out[0] = out[1] = out[2] = out[3] = 0.0f;
}

// N fixed updates, one picture into an offscreen target of the picture's
// size, read back, saved.
int RunHeadless(const player::Options& o, Gl& gl, player::PlayedEffect& played) {
  // All updates run before anything is drawn, so --frames 0 draws the effect at its start.
  glfx_instance_step(played.Instance(), static_cast<std::uint32_t>(o.frames));

  GLuint colour = 0, depth = 0, fbo = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  // A null data pointer leaves the texture's contents undefined until the clear below.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, o.width, o.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, o.width, o.height);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Say("the offscreen picture of " + std::to_string(o.width) + "x" + std::to_string(o.height) + " cannot be made");
    return 1;
  }
  glViewport(0, 0, o.width, o.height);
  float clear[4];
  ClearColour(o, clear);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glfx_gl_draw_desc desc{};
  player::CameraView(o.eye, o.lookAt, desc.view);
  player::PictureProjection(o.fov, o.width, o.height, desc.projection);
  // Rows top-down, so the read-back is the picture top row first; over a
  // transparent background the alpha gathers coverage, as the export's does.
  desc.flags = static_cast<std::uint32_t>(GLFX_GL_FLIP_Y) | (o.transparent ? static_cast<std::uint32_t>(GLFX_GL_COVERAGE_ALPHA) : 0u);
  glfx_error e{};
  if (glfx_gl_draw(gl.renderer, played.Effect(), played.Instance(), &desc, &e) != GLFX_OK) {
    Say(e.message);
    return 1;
  }
  // Four bytes per pixel for the whole picture, the size WritePng checks for.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(o.width) * o.height * 4);
  // glFinish makes sure the draw has completed before the pixels are read.
  glFinish();
  // Rows are read with no padding, matching the width * 4 stride WritePng writes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, o.width, o.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) {
    Say("the picture cannot be read back");
    return 1;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depth);
  glDeleteTextures(1, &colour);
  if (o.transparent) {
    player::Unpremultiply(rgba);
  } else {
    // Opaque pictures get alpha 255 everywhere, whatever the draw left in it.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0xFF;
  }
  std::string error;
  if (!player::WritePng(o.screenshot, o.width, o.height, rgba, error)) {
    Say(error);
    return 1;
  }
  return 0;
}

// An orbit around the point looked at: drag turns the eye, the wheel brings it closer.
struct Orbit {
  float at[3];
  float yaw, pitch, distance, fov;

  // Turns the eye into angles around the point: yaw from the x and z offsets, pitch from the
  // height over the distance, which Eye turns back into the same eye.
  explicit Orbit(const player::Options& o) : at{o.lookAt[0], o.lookAt[1], o.lookAt[2]}, fov(o.fov) {
    const float d[3] = {o.eye[0] - at[0], o.eye[1] - at[1], o.eye[2] - at[2]};
    distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    yaw = std::atan2(d[0], d[2]);
    // The clamp keeps rounding from pushing the sine past asin's domain.
    pitch = std::asin(std::clamp(d[1] / distance, -1.0f, 1.0f));
  }

  void Eye(float eye[3]) const {
    eye[0] = at[0] + distance * std::cos(pitch) * std::sin(yaw);
    eye[1] = at[1] + distance * std::sin(pitch);
    eye[2] = at[2] + distance * std::cos(pitch) * std::cos(yaw);
  }

  void Drag(int dx, int dy) {
    yaw += static_cast<float>(dx) * TURN_PER_PIXEL;
    // Dragging 100 pixels turns 1 radian; a downward drag (positive dy) raises the pitch.
    pitch = std::clamp(pitch + static_cast<float>(dy) * TURN_PER_PIXEL, -PITCH_LIMIT, PITCH_LIMIT);
  }

  // Each wheel step away from the user multiplies the distance by 0.9, each step toward divides by
  // it: 50 becomes 45 after one step, about 61.7 after two the other way, always held within
  // 1..900.
  void Wheel(int steps) { distance = std::clamp(distance * std::pow(ZOOM_PER_STEP, static_cast<float>(steps)), 1.0f, 900.0f); }
};

int RunWindow(const player::Options& o, Gl& gl, player::PlayedEffect& played) {
  // The path is copied once for the title.
  const std::string name = played.Path();
  auto title = [&](const std::string& trouble) {
    const std::string text = "glimmerloom-player - " + name + (trouble.empty() ? "" : " - " + trouble);
    SDL_SetWindowTitle(gl.window, text.c_str());
  };
  title("");
  Orbit orbit(o);
  std::uint32_t reportedTextures = 0;
  // Reports texture failures from the first load before the loop starts.
  gl.ReportTextures(reportedTextures);
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double sinceCheck = 0.0;
  bool dragging = false;
  for (;;) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT: return 0;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_CLOSE) return 0;
          break;
        case SDL_KEYDOWN:
          if (ev.key.keysym.sym == SDLK_ESCAPE) return 0;
          break;
        case SDL_MOUSEBUTTONDOWN: dragging = true; break;
        // Dragging goes on while any button is still held, since the mouse state is a mask of
        // pressed buttons.
        case SDL_MOUSEBUTTONUP: dragging = (SDL_GetMouseState(nullptr, nullptr) != 0); break;
        case SDL_MOUSEMOTION:
          if (dragging) orbit.Drag(ev.motion.xrel, ev.motion.yrel);
          break;
        case SDL_MOUSEWHEEL: orbit.Wheel(ev.wheel.y); break;
        default: break;
      }
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    // Counter ticks over ticks per second give the frame's seconds, capped at LONGEST_STEP.
    const double seconds = std::min(static_cast<double>(now - last) / frequency, LONGEST_STEP);
    last = now;
    sinceCheck += seconds;
    if (sinceCheck >= FILE_CHECK_SECONDS) {
      // Reset rather than reduced, so checks stay at least 0.25 s apart however long a frame took.
      sinceCheck = 0.0;
      std::string message;
      switch (played.Check(message)) {
        case player::PlayedEffect::Change::None: break;
        case player::PlayedEffect::Change::Reloaded:
          Say(message);
          // A successful reload clears any trouble shown in the title.
          title("");
          gl.ReportTextures(reportedTextures);
          break;
        case player::PlayedEffect::Change::Failed:
          Say(message);
          title("the file on disk does not load (see the terminal)");
          break;
      }
    }
    // Time passes for the effect even on frames with no drawable area, where nothing is drawn.
    glfx_instance_advance(played.Instance(), seconds);

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(gl.window, &width, &height);
    if (width <= 0 || height <= 0) {
      // Nothing to draw into, so the loop waits about one frame instead of spinning.
      SDL_Delay(16);
      continue;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    float clear[4];
    ClearColour(o, clear);
    // Alpha 1 whatever the background, so transparent shows as black in a window.
    glClearColor(clear[0], clear[1], clear[2], 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfx_gl_draw_desc desc{};
    float eye[3];
    orbit.Eye(eye);
    player::CameraView(eye, orbit.at, desc.view);
    // The projection follows the drawable size, so a resized window spreads the same field of view
    // over its new width.
    player::PictureProjection(orbit.fov, width, height, desc.projection);
    glfx_error e{};
    // A draw failure is reported on every frame it happens but does not stop the loop.
    if (glfx_gl_draw(gl.renderer, played.Effect(), played.Instance(), &desc, &e) != GLFX_OK) Say(e.message);
    SDL_GL_SwapWindow(gl.window);
  }
}

}  // namespace

int main(int argc, char** argv) {
  player::Options o;
  std::string error;
  // Bad switches exit with 2; later failures exit with 1.
  if (!player::ParseOptions(argc, argv, o, error)) {
    Say(error + " (see glimmerloom-player --help)");
    return 2;
  }
  if (o.help) {
    std::fputs(player::UsageText().c_str(), stdout);
    return 0;
  }
  // Without --seed each run takes the current time in seconds as its seed.
  const std::uint32_t seed = o.hasSeed ? o.seed : static_cast<std::uint32_t>(std::time(nullptr));
  // A window defaults to 1280x720 unless --export-size was given; headless always uses the
  // options' size.
  const int width = o.headless || o.hasSize ? o.width : WINDOW_WIDTH;
  const int height = o.headless || o.hasSize ? o.height : WINDOW_HEIGHT;
  Gl gl;
  if (!gl.Start(o.headless, width, height, "glimmerloom-player", error)) {
    Say(error);
    return 1;
  }
  int status = 0;
  {
    player::PlayedEffect played(gl.runtime, o.file, seed);
    if (!played.Open(error)) {
      Say(error);
      return 1;
    }
    if (o.headless) {
      std::uint32_t reported = 0;
      // Headless reports texture failures once, after its only load.
      gl.ReportTextures(reported);
      status = RunHeadless(o, gl, played);
    } else {
      status = RunWindow(o, gl, played);
    }
  }
  return status;
}
