/* Glimmerloom particle runtime, OpenGL renderer: draws an instance of an
 * effect with OpenGL 3.3 core exactly as the editor draws it (the same
 * squares, colours, textures, blending and light, to the pixel), into
 * whatever framebuffer the host has bound. A host with an engine of its own
 * needs none of this: glimmerloom/glfx.h fills the squares, and the host
 * draws them its own way.
 *
 * Conventions are glfx.h's: row-vector matrices as float[16] row by row,
 * a projection mapping view depth to 0..1, rgba8 colours, straight alpha.
 *
 * Threads and contexts
 *   Making, destroying and drawing with a renderer, and loading or
 *   destroying effects whose textures come from the texture loader, need an
 *   OpenGL 3.3 context current on the calling thread: the same one (or one
 *   sharing its objects) for everything made with one renderer or loader.
 *   Nothing here has locks: use a renderer or a loader from one thread at a
 *   time. glfx_gl_default_light needs no context.
 *
 * Memory: the renderer keeps CPU arrays for the squares of the largest
 * instance it has drawn (from the C heap) and one vertex and one index
 * buffer on the GPU.
 *
 * Errors: calls that can fail return a glfx_result and, where given, fill a
 * glfx_error the caller owns. Nothing here aborts or prints.
 */
#ifndef GLIMMERLOOM_GLFX_GL_H
#define GLIMMERLOOM_GLFX_GL_H

#include <glimmerloom/glfx.h>

/* Only what GLFX_GL_API marks is exported from the shared library. */
#if !defined(GLFX_GL_SHARED)
#define GLFX_GL_API
#elif defined(_WIN32) && defined(GLFX_GL_BUILD)
#define GLFX_GL_API __declspec(dllexport)
#elif defined(_WIN32)
#define GLFX_GL_API __declspec(dllimport)
#else
#define GLFX_GL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct glfx_gl_renderer glfx_gl_renderer;             /* opaque */
typedef struct glfx_gl_texture_loader glfx_gl_texture_loader; /* opaque */

/* ---- Textures from files ---------------------------------------------- */

/* A ready-made texture source for glfx_io: every texture of an effect
 * loaded through the context becomes a GL texture (its name is the batch's
 * `texture` handle), read with stb_image (PNG, JPEG, TGA, BMP, GIF, PSD, HDR,
 * PIC, PNM) from the texture's `path` (beside the effect), else from its
 * `name` in the working folder with '\' read as '/' (the editor's built-in
 * names are "data\TEXTURE\effect001.jpg"). A texture that cannot be read
 * gets handle 0 and its squares are drawn untextured, as the editor draws a
 * missing entry; the loader counts such failures and keeps the last reason.
 *
 * Effects loaded with such a context must be loaded and destroyed on the
 * thread whose GL context is current (the callbacks make and delete GL
 * textures). Destroy the loader after the last of those effects. */
GLFX_GL_API glfx_result glfx_gl_texture_loader_create(glfx_gl_texture_loader** out, glfx_error* error);
/* NULL does nothing. Textures still alive are not deleted. */
GLFX_GL_API void glfx_gl_texture_loader_destroy(glfx_gl_texture_loader* loader);

/* Sets io->texture_acquire, io->texture_release and io->user to the
 * loader's. io->read and io->release, when set, keep working: the loader
 * keeps them and the old io->user, and passes that user to them. Call it
 * once per glfx_io, before glfx_context_create. */
GLFX_GL_API void glfx_gl_texture_loader_install(glfx_gl_texture_loader* loader, glfx_io* io);

/* Textures that could not be read so far, and the reason for the last one
 * ("data/TEXTURE/x.png: cannot open the file"); "" when none. The text
 * lives until the next load through the loader. */
GLFX_GL_API uint32_t glfx_gl_texture_loader_failures(const glfx_gl_texture_loader* loader);
GLFX_GL_API const char* glfx_gl_texture_loader_last_failure(const glfx_gl_texture_loader* loader);

/* ---- Renderer --------------------------------------------------------- */

/* Makes the renderer's program, buffers and sampler in the current context.
 * `error` gets the GL's own words when a program does not build. */
GLFX_GL_API glfx_result glfx_gl_renderer_create(glfx_gl_renderer** out, glfx_error* error);
/* Deletes its GL objects (the context must be current). NULL does nothing. */
GLFX_GL_API void glfx_gl_renderer_destroy(glfx_gl_renderer* renderer);

/* A directional light for lit effects. Particles are lit as the editor
 * lights them: each corner's colour times diffuse times max(0, N.L), plus
 * `ambient`; the editor's particles reflect no ambient, specular or
 * emissive light of their own, so its ambient here is 0. */
typedef struct glfx_gl_light {
  float direction[3]; /* where the light travels (need not be unit length) */
  float diffuse[3];
  float ambient[3];
} glfx_gl_light;

/* The editor's light: direction (0, -1, 1), white diffuse, no ambient. */
GLFX_GL_API void glfx_gl_default_light(glfx_gl_light* out);

enum {
  /* Rows run top-down in the target: row 0 is the picture's top row, as in
   * an image read back with glReadPixels and written top row first. The
   * editor's offscreen pictures are drawn this way. Default: GL's own
   * bottom-up rows, as a window shows them. */
  GLFX_GL_FLIP_Y = 1u << 0,
  /* The target's alpha gathers coverage (alpha = a + dst * (1 - a) for
   * every blend), so a picture drawn over a transparent clear is
   * premultiplied and can be composited or un-premultiplied later. Default:
   * alpha blends like the colours. */
  GLFX_GL_COVERAGE_ALPHA = 1u << 1,
  /* Draw squares that face away (turned by their own rotation) too. The
   * editor culls them. */
  GLFX_GL_TWO_SIDED = 1u << 2
};

typedef struct glfx_gl_draw_desc {
  float view[16];       /* world to view, as glfx_camera's (also turns the squares to face it) */
  float projection[16]; /* view to clip, depth 0..1 (glfx_perspective) */
  uint32_t flags;       /* GLFX_GL_* */
  const glfx_gl_light* light; /* NULL: the editor's light; used by effects with lighting on */
} glfx_gl_draw_desc;

/* Draws the instance's live particles (instance of `effect`) into the bound
 * framebuffer, over what is there, in the current viewport: depth test on
 * (less or equal) if the target has depth, depth writes off, blending by the
 * effect's switches (plain alpha, additive or subtractive), one draw per
 * batch. Additive and subtractive squares are drawn grouped by texture, in
 * the order the editor draws them (the colours do not depend on the order,
 * the rounded coverage alpha does). The scissor, stencil, colour mask and
 * sRGB state are the host's and are honoured. Squares of a texture whose
 * handle is 0 are drawn untextured.
 *
 * State: every GL state it changes is put back before it returns: the
 * program, vertex array, array buffer, active texture unit, texture and
 * sampler of unit 0, blend enable, equations and factors, depth test, depth
 * function and mask, face culling, cull face, front face and polygon mode.
 * It leaves nothing else changed.
 *
 * GLFX_ERR_INVALID_ARG for a NULL renderer, effect, instance or desc;
 * GLFX_ERR_OUT_OF_MEMORY when its arrays cannot grow. */
GLFX_GL_API glfx_result glfx_gl_draw(glfx_gl_renderer* renderer, const glfx_effect* effect,
                                     const glfx_instance* instance, const glfx_gl_draw_desc* desc, glfx_error* error);

/* Squares drawn and GL draw calls made by the last glfx_gl_draw. */
GLFX_GL_API void glfx_gl_last_draw_stats(const glfx_gl_renderer* renderer, uint32_t* quads, uint32_t* draws);

#ifdef __cplusplus
}
#endif

#endif /* GLIMMERLOOM_GLFX_GL_H */
