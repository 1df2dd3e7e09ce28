// The runtime's OpenGL renderer and texture loader on an offscreen context:
// the state a host had is the state it gets back, textures are found where
// the editor finds them, and squares show whichever way the rows run.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <glimmerloom/glfx_gl.h>
#include <stb_image.h>
#include <unistd.h>

#include "tests/runtime_gl/player_effects.h"

namespace {

// Fixture that gives each test an offscreen OpenGL 3.3 core context, a texture loader hooked into
// a glfx context, and a GL renderer. The effect and instance start null; Play sets them, and
// TearDown destroys whatever is still held.
class GlRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this before SDL_Init picks a video driver, so it must come first; the overwrite
    // flag replaces any value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Context attributes only apply to contexts created after them, so they precede the window and
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    ASSERT_EQ(glfx_gl_texture_loader_create(&loader, nullptr), GLFX_OK);
    glfx_context_desc desc{};
    io = &desc.io;
    // The loader goes into desc.io before glfx_context_create reads desc, so every effect loaded
    // through ctx gets its textures from this loader. The failure counts checked in the tests
    // depend on this.
    glfx_gl_texture_loader_install(loader, &desc.io);
    ASSERT_EQ(glfx_context_create(&desc, &ctx), GLFX_OK);
    glfx_error e{};
    // The renderer is created after SDL_GL_CreateContext has made a context current.
    ASSERT_EQ(glfx_gl_renderer_create(&renderer, &e), GLFX_OK) << e.message;
  }

  void TearDown() override {
    // Teardown runs in reverse order of creation: the instance before the effect it came from, and
    // every glfx object before the GL context is deleted. Destroying an effect also deletes its
    // textures, so that step needs the context to still be alive.
    glfx_instance_destroy(instance);
    glfx_effect_destroy(effect);
    glfx_gl_renderer_destroy(renderer);
    glfx_context_destroy(ctx);
    glfx_gl_texture_loader_destroy(loader);
    // A failed ASSERT in SetUp can return early and leave these null.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Loads `text` as the effect, and plays it for `updates`.
  void Play(const std::string& text, std::uint32_t updates, const char* folder = nullptr) {
    glfx_effect_desc desc{};
    desc.format = GLFX_FORMAT_EFFECT;
    desc.folder = folder;
    glfx_error e{};
    ASSERT_EQ(glfx_effect_load_memory(ctx, text.data(), text.size(), &desc, &effect, &e), GLFX_OK) << e.message;
    glfx_instance_desc id{};
    id.seed = 3;
    // ASSERTs in a helper only return from the helper, so callers wrap Play in
    // ASSERT_NO_FATAL_FAILURE to stop the test. Play stores into effect and instance without
    // freeing the old ones, so a second Play needs both destroyed first.
    ASSERT_EQ(glfx_instance_create(effect, &id, &instance), GLFX_OK);
    glfx_instance_step(instance, updates);
    // More than 50 live particles after the steps, so the later counts and pictures have something
    // to measure.
    ASSERT_GT(glfx_instance_live_count(instance), 50u);
  }

  // Builds a fixed camera at (0, 12, -50) looking at the origin with +y up. The aspect ratio is
  // width over height; for example, 96 by 64 gives 1.5. The near plane is 1 and the far plane is
  // 1000.
  glfx_gl_draw_desc Camera(std::uint32_t flags, int width, int height) const {
    glfx_gl_draw_desc d{};
    const float eye[3] = {0, 12, -50}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    glfx_look_at(eye, at, up, d.view);
    glfx_perspective(1.0471975f, static_cast<float>(width) / static_cast<float>(height), 1.0f, 1000.0f, d.projection);
    d.flags = flags;
    return d;
  }

  // Draws into a fresh black target of its own; the pixels, rows as GL keeps them (bottom first).
  std::vector<std::uint8_t> Picture(std::uint32_t flags, int w = 96, int h = 64) {
    // Renders into its own RGBA8 colour texture on a fresh framebuffer, so the result does not
    // depend on the window. It clears to opaque black, so any non-black pixel came from the draw.
    GLuint fbo = 0, colour = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const glfx_gl_draw_desc d = Camera(flags, w, h);
    glfx_error e{};
    EXPECT_EQ(glfx_gl_draw(renderer, effect, instance, &d, &e), GLFX_OK) << e.message;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    // With alignment 1 the buffer holds exactly w*h*4 bytes, with no padding after any row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Rebinds framebuffer 0 and deletes both objects, so successive calls share nothing. The pack
    // alignment stays at 1.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &colour);
    return rgba;
  }

  // Each pointer starts null. A test that destroys effect or instance early sets it back to
  // nullptr so TearDown does not destroy it a second time.
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  glfx_gl_texture_loader* loader = nullptr;
  glfx_context* ctx = nullptr;
  glfx_gl_renderer* renderer = nullptr;
  glfx_effect* effect = nullptr;
  glfx_instance* instance = nullptr;
  const glfx_io* io = nullptr;
};

// Every GL state a host could have set that drawing or loading touches, by name.
std::map<std::string, std::vector<GLint>> StateSnapshot() {
  // Maps each state name to its values. Two snapshots compare equal with == only if every entry
  // matches.
  std::map<std::string, std::vector<GLint>> s;
  auto ints = [&](const char* name, GLenum what, int count = 1) {
    // Any slot the query leaves unwritten keeps -7, which shows up as a mismatch instead of stray
    // memory. The vector is then cut to the count the state really has.
    std::vector<GLint> v(4, -7);
    glGetIntegerv(what, v.data());
    v.resize(count);
    s[name] = v;
  };
  auto enabled = [&](const char* name, GLenum what) { s[name] = {glIsEnabled(what)}; };
  ints("program", GL_CURRENT_PROGRAM);
  ints("vertex array", GL_VERTEX_ARRAY_BINDING);
  ints("array buffer", GL_ARRAY_BUFFER_BINDING);
  ints("element buffer", GL_ELEMENT_ARRAY_BUFFER_BINDING);
  ints("active texture", GL_ACTIVE_TEXTURE);
  // The per-unit bindings below can only be read by switching the active unit, so the current unit
  // is saved here and restored afterwards. Otherwise the snapshot would change the state it
  // records.
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  // Units 0 and 3 are the ones the state test binds host textures and a sampler on.
  for (int unit : {0, 3}) {
    glActiveTexture(GL_TEXTURE0 + unit);
    ints(("texture of unit " + std::to_string(unit)).c_str(), GL_TEXTURE_BINDING_2D);
    ints(("sampler of unit " + std::to_string(unit)).c_str(), GL_SAMPLER_BINDING);
  }
  glActiveTexture(static_cast<GLenum>(active));
  enabled("blend", GL_BLEND);
  ints("blend equation rgb", GL_BLEND_EQUATION_RGB);
  ints("blend equation alpha", GL_BLEND_EQUATION_ALPHA);
  ints("blend src rgb", GL_BLEND_SRC_RGB);
  ints("blend dst rgb", GL_BLEND_DST_RGB);
  ints("blend src alpha", GL_BLEND_SRC_ALPHA);
  ints("blend dst alpha", GL_BLEND_DST_ALPHA);
  enabled("depth test", GL_DEPTH_TEST);
  ints("depth func", GL_DEPTH_FUNC);
  ints("depth mask", GL_DEPTH_WRITEMASK);
  enabled("cull face", GL_CULL_FACE);
  ints("cull face mode", GL_CULL_FACE_MODE);
  ints("front face", GL_FRONT_FACE);
  ints("polygon mode", GL_POLYGON_MODE, 2);
  ints("viewport", GL_VIEWPORT, 4);
  enabled("scissor test", GL_SCISSOR_TEST);
  ints("colour mask", GL_COLOR_WRITEMASK, 4);
  ints("unpack alignment", GL_UNPACK_ALIGNMENT);
  ints("unpack row length", GL_UNPACK_ROW_LENGTH);
  ints("pixel unpack buffer", GL_PIXEL_UNPACK_BUFFER_BINDING);
  // This catches a renderer that leaves its own framebuffer bound after drawing.
  ints("framebuffer", GL_DRAW_FRAMEBUFFER_BINDING);
  return s;
}

// Builds a minimal linked program that only has to be a non-zero current program different from
// the renderer's. Compile and link status are never checked. Deleting the shaders after linking is
// fine because GL defers the deletion while they stay attached.
GLuint HostProgram() {
  auto shader = [](GLenum type, const char* text) {
    const GLuint s = glCreateShader(type);
    const char* parts[1] = {text};
    glShaderSource(s, 1, parts, nullptr);
    glCompileShader(s);
    return s;
  };
  const GLuint vs = shader(GL_VERTEX_SHADER, "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n");
  const GLuint fs = shader(GL_FRAGMENT_SHADER, "#version 330 core\nout vec4 c; void main() { c = vec4(1.0); }\n");
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return p;
}

}  // namespace

// A host's own settings, unlike the renderer's in every state it touches,
// come back as they were after loading textures and after drawing, lit or
// not, with every flag.
TEST_F(GlRendererTest, LoadingAndDrawingPutBackTheHostsState) {
  // Every binding and state is given a non-default value that the renderer would not choose.
  // Examples: blending off but with MAX/MIN equations, culling of FRONT_AND_BACK, line polygon
  // mode, a viewport of (1, 2, 30, 40), and green writes masked. A renderer that resets state to
  // defaults, instead of restoring it, then fails.
  const GLuint program = HostProgram();
  GLuint vao = 0, buffers[3] = {}, textures[2] = {}, sampler = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(3, buffers);
  glGenTextures(2, textures);
  glGenSamplers(1, &sampler);
  glUseProgram(program);
  glBindVertexArray(vao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[2]);
  // While a pixel unpack buffer with storage is bound, GL reads texture uploads from it as
  // offsets, and a row length of 3 changes the upload stride. Both must still be set after
  // loading.
  glBufferData(GL_PIXEL_UNPACK_BUFFER, 64, nullptr, GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures[0]);
  glBindSampler(0, sampler);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, textures[1]);
  glDisable(GL_BLEND);
  glBlendEquationSeparate(GL_MAX, GL_MIN);
  glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT_AND_BACK);
  glFrontFace(GL_CW);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glViewport(1, 2, 30, 40);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
  const auto before = StateSnapshot();

  playertest::Look look;
  look.lighting = true;
  look.autoRotation = true;
  look.rotation = glfx::Vec3(0.1f, 0.2f, 0.3f);
  // Textures are loaded inside Play, so the first check covers loading before any drawing happens.
  ASSERT_NO_FATAL_FAILURE(Play(playertest::EffectText(look), 40));
  EXPECT_EQ(glfx_gl_texture_loader_failures(loader), 0u) << glfx_gl_texture_loader_last_failure(loader);
  EXPECT_EQ(StateSnapshot(), before) << "after loading textures";

  // First pass with no flags, then a pass with all three flags set at once.
  for (std::uint32_t flags : {0u, static_cast<unsigned>(GLFX_GL_FLIP_Y | GLFX_GL_COVERAGE_ALPHA | GLFX_GL_TWO_SIDED)}) {
    SCOPED_TRACE(flags);
    // The 30 by 40 aspect matches the host's viewport size.
    const glfx_gl_draw_desc d = Camera(flags, 30, 40);
    glfx_error e{};
    ASSERT_EQ(glfx_gl_draw(renderer, effect, instance, &d, &e), GLFX_OK) << e.message;
    std::uint32_t quads = 0, draws = 0;
    glfx_gl_last_draw_stats(renderer, &quads, &draws);
    // One quad per live particle.
    EXPECT_EQ(quads, glfx_instance_live_count(instance));
    EXPECT_GE(draws, 3u) << "one draw per texture at least";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto after = StateSnapshot();
    // Checks entry by entry instead of comparing whole maps, so a failure names the state that
    // changed.
    for (const auto& [name, value] : before) EXPECT_EQ(after.at(name), value) << name;
  }
  glDeleteProgram(program);
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(3, buffers);
  glDeleteTextures(2, textures);
  glDeleteSamplers(1, &sampler);
}

// Textures are read beside the effect, else by their name from the working
// folder with '\' as '/', else drawn plain and counted with a reason; the
// host's own file reading keeps its user.
TEST_F(GlRendererTest, TexturesAreFoundWhereTheEditorFindsThem) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs apart. remove_all clears anything left from an earlier
  // run that had the same id.
  const fs::path folder = fs::temp_directory_path() / ("glfx-gl-textures-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "tex");
  // The file is copied under a new name, so entry 0 can only be found beside the effect and not by
  // its original name.
  fs::copy_file(GLIMMERLOOM_SOURCE_DIR "/data/TEXTURE/shadow000.png", folder / "tex" / "beside.png");

  // Each of the three emitters uses texture index i, so every texture entry shows up in the
  // batches.
  glfx::EffectDocument d;
  d.nEmitterNum = 3;
  for (int i = 0; i < 3; ++i) {
    d.aEmitter[i] = glfx::DefaultEmitter();
    d.aEmitter[i].textureIndex = i;
  }
  d.field = {{-250.0f, 0.0f, 250.0f}, 50, 50, 10.0f};
  d.wall = d.field;
  // Each entry holds two names: the first is looked up relative to the effect's folder, the second
  // from the working folder. Entry 0 is found by its first name, entry 1 by its second
  // (backslashes read as '/'), and entry 2 by neither.
  d.textures = {{"tex/beside.png", "nothing-here.png"},          // beside the effect
                {"tex/absent.jpg", "data\\TEXTURE\\effect004.jpg"},  // by its name, from the working folder
                {"tex/gone.png", "gone.png"}};                  // nowhere
  std::string text, error;
  ASSERT_TRUE(glfx::EncodeEffect(d, text, error)) << error;
  ASSERT_NO_FATAL_FAILURE(Play(text, 30, folder.c_str()));

  // Which GL texture each entry got, from the squares' batches.
  std::vector<glfx_vertex> vertices(4 * 4096);
  std::vector<glfx_batch> batches(4096);
  glfx_quad_output out{};
  out.vertices = vertices.data();
  out.max_quads = 4096;
  out.batches = batches.data();
  out.max_batches = 4096;
  glfx_camera camera{};
  const float eye[3] = {0, 12, -50}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  glfx_look_at(eye, at, up, camera.view);
  ASSERT_EQ(glfx_instance_fill_quads(instance, &camera, &out), GLFX_OK);
  std::map<int, std::uint64_t> handles;
  // Each batch carries its texture index and GL handle. The map keeps one handle per index, so
  // three keys means all three entries were drawn.
  for (std::uint32_t b = 0; b < out.batches_written; ++b) handles[batches[b].texture_index] = batches[b].texture;
  ASSERT_EQ(handles.size(), 3u);
  // Binds the texture on the active unit to read its level-0 width, then unbinds it so later draws
  // start from binding 0.
  auto width = [](std::uint64_t handle) {
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(handle));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glBindTexture(GL_TEXTURE_2D, 0);
    return w;
  };
  int shadowWidth = 0, effectWidth = 0, n = 0;
  // Only the width is used; n receives both the height and the channel count.
  stbi_info(GLIMMERLOOM_SOURCE_DIR "/data/TEXTURE/shadow000.png", &shadowWidth, &n, &n);
  stbi_info(GLIMMERLOOM_SOURCE_DIR "/data/TEXTURE/effect004.jpg", &effectWidth, &n, &n);
  ASSERT_NE(handles[0], 0u);
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(handles[0])));
  // A matching width shows that the handle holds that exact file, not just some texture.
  EXPECT_EQ(width(handles[0]), shadowWidth);
  ASSERT_NE(handles[1], 0u);
  EXPECT_EQ(width(handles[1]), effectWidth);
  EXPECT_EQ(handles[2], 0u) << "drawn without a texture";
  // Exactly one failure: entry 1's missing first name is not counted because its second name was
  // found.
  EXPECT_EQ(glfx_gl_texture_loader_failures(loader), 1u);
  EXPECT_NE(std::string(glfx_gl_texture_loader_last_failure(loader)).find("gone.png"), std::string::npos)
      << glfx_gl_texture_loader_last_failure(loader);

  // The textures go with their effect.
  const GLuint first = static_cast<GLuint>(handles[0]);
  glfx_instance_destroy(instance);
  instance = nullptr;
  glfx_effect_destroy(effect);
  effect = nullptr;
  EXPECT_FALSE(glIsTexture(first));

  // A host that reads its own files gets its own user back, for the effect and its textures.
  struct Reads {
    int count = 0;
  } reads;
  glfx_context_desc desc{};
  // A captureless lambda, so it converts to the plain function pointer io.read expects. It returns
  // 1 when the file cannot be opened and 0 after handing back a malloc'd copy, which the release
  // callback below later frees.
  desc.io.read = [](const char* path, void** data, size_t* size, void* user) {
    ++static_cast<Reads*>(user)->count;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 1;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *data = std::malloc(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(*data));
    *size = bytes.size();
    return 0;
  };
  desc.io.release = [](void* data, size_t, void*) { std::free(data); };
  desc.io.user = &reads;
  // A second loader, installed into this desc, sends its texture reads through the host's read
  // callback with the host's user pointer.
  glfx_gl_texture_loader* own = nullptr;
  ASSERT_EQ(glfx_gl_texture_loader_create(&own, nullptr), GLFX_OK);
  glfx_gl_texture_loader_install(own, &desc.io);
  glfx_context* hosted = nullptr;
  ASSERT_EQ(glfx_context_create(&desc, &hosted), GLFX_OK);
  const std::string file = (folder / "fx.glfx").string();
  // The effect goes to disk so that glfx_effect_load_file reads it through io.read and increments
  // the count.
  std::ofstream(file, std::ios::binary) << text;
  glfx_effect* fx = nullptr;
  glfx_error e{};
  ASSERT_EQ(glfx_effect_load_file(hosted, file.c_str(), &fx, &e), GLFX_OK) << e.message;
  EXPECT_GE(reads.count, 4) << "the effect, then each texture once or more";
  // gone.png fails here too, just as it did with the default reads.
  EXPECT_EQ(glfx_gl_texture_loader_failures(own), 1u) << glfx_gl_texture_loader_last_failure(own);
  glfx_effect_destroy(fx);
  glfx_context_destroy(hosted);
  glfx_gl_texture_loader_destroy(own);
  fs::remove_all(folder);
}

// A window's rows run bottom-up, a picture read back top-down: the same
// squares show either way (mirrored), facing the camera; a square turned
// away shows only when drawn two-sided, as the editor culls it.
TEST_F(GlRendererTest, SquaresShowWhicheverWayTheRowsRunAndHideTheirBacks) {
  // Additive blending with zero rotation, so the squares face the camera.
  ASSERT_NO_FATAL_FAILURE(Play(playertest::EffectText({glfx::Blend::Additive, false, false, {0, 0, 0}}), 40));
  const int w = 96, h = 64;
  // Counts pixels with any non-zero RGB. Alpha is skipped because the clear already sets it to 1
  // everywhere.
  auto lit = [](const std::vector<std::uint8_t>& p) {
    int n = 0;
    for (std::size_t i = 0; i < p.size(); i += 4) n += (p[i] | p[i + 1] | p[i + 2]) != 0;
    return n;
  };
  const std::vector<std::uint8_t> window = Picture(0, w, h);
  const std::vector<std::uint8_t> flipped = Picture(GLFX_GL_FLIP_Y, w, h);
  // More than a tenth of the pixels are lit, which is 614 of 96 by 64, so the comparison below is
  // not between two black pictures.
  ASSERT_GT(lit(window), w * h / 10);
  int apart = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Row y of the unflipped picture is compared with row h-1-y of the flipped one. Each channel
      // that differs by more than 8 counts once.
      const std::uint8_t* a = &window[(static_cast<std::size_t>(y) * w + x) * 4];
      const std::uint8_t* b = &flipped[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
      for (int c = 0; c < 3; ++c) apart += std::abs(a[c] - b[c]) > 8;
    }
  // At most w*h/50 differing channels are allowed, which is 122 here.
  EXPECT_LT(apart, w * h / 50) << "the flipped picture is the window's, mirrored";

  // Every square turned half round about the vertical: their backs face the camera.
  glfx_instance_destroy(instance);
  glfx_effect_destroy(effect);
  instance = nullptr;
  effect = nullptr;
  ASSERT_NO_FATAL_FAILURE(Play(playertest::EffectText({glfx::Blend::Additive, false, false, {0, 3.1415927f, 0}}), 40));
  // The back faces must stay hidden whichever way the rows run.
  for (std::uint32_t rows : {0u, static_cast<unsigned>(GLFX_GL_FLIP_Y)}) {
    SCOPED_TRACE(rows);
    EXPECT_EQ(lit(Picture(rows, w, h)), 0);
    EXPECT_GT(lit(Picture(rows | GLFX_GL_TWO_SIDED, w, h)), w * h / 10);
  }
}
