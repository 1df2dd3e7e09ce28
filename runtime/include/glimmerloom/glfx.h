/* Glimmerloom particle runtime: plays an effect made in the Glimmerloom
 * editor exactly as the editor shows it. The editor itself runs on this
 * library's simulation, so the particles a game gets are the editor's,
 * update for update.
 *
 * Conventions
 *   Units:    the editor's world units. Time: one update ("tick") is one fixed
 *             16 ms step, as in the editor (not 1/60 s: the two drift apart by
 *             about 4 %). Seconds are turned into whole updates by
 *             glfx_instance_advance. Angles in radians.
 *   Axes:     left-handed, +Y up; matrices are row vectors (p * M), float[16]
 *             stored row by row, translation in elements 12..14.
 *   Colour:   rgba8 in a uint32_t, straight alpha, R in the lowest byte
 *             (bytes R, G, B, A in memory on a little-endian machine).
 *   UV:       (0, 0) is the first texel row of the image file (its top-left).
 *
 * Objects and threads
 *   glfx_context   made once, never changed: may be shared by threads; its
 *                  callbacks must then be thread-safe.
 *   glfx_effect    read-only once loaded: any number of threads may make
 *                  instances of it and read it at once. Destroy it only after
 *                  its last instance.
 *   glfx_instance  no locks: use each from one thread at a time; different
 *                  instances may run in parallel. Filling quads takes a const
 *                  instance, so several cameras may fill from one at once
 *                  while nothing steps it.
 *   The library starts no threads, reads no clock, keeps no global state,
 *   never aborts and never prints: calls that can fail return a glfx_result
 *   and, where given, fill a glfx_error the caller owns.
 *
 * Memory
 *   Everything an effect or instance keeps comes from the context's
 *   allocator. Loading a document parses it with temporary memory from the C
 *   heap, all of it freed before the load returns. An instance takes its
 *   whole pool when it is made: stepping, advancing and filling never
 *   allocate and cannot fail for want of memory.
 *
 * Binary compatibility: none is promised between versions before 1.0.
 */
#ifndef GLIMMERLOOM_GLFX_H
#define GLIMMERLOOM_GLFX_H

#include <stddef.h>
#include <stdint.h>

#define GLFX_VERSION_MAJOR 0
#define GLFX_VERSION_MINOR 2
#define GLFX_VERSION_PATCH 0
#define GLFX_VERSION ((GLFX_VERSION_MAJOR << 16) | (GLFX_VERSION_MINOR << 8) | GLFX_VERSION_PATCH)

/* Only what GLFX_API marks is exported from the shared library. */
#if !defined(GLFX_SHARED)
#define GLFX_API
#elif defined(_WIN32) && defined(GLFX_BUILD)
#define GLFX_API __declspec(dllexport)
#elif defined(_WIN32)
#define GLFX_API __declspec(dllimport)
#else
#define GLFX_API __attribute__((visibility("default")))
#endif

/* C99 has no static assertion: an array of negative size fails instead. */
#define GLFX_STATIC_ASSERT(c, tag) typedef char glfx__assert_##tag[(c) ? 1 : -1]

#ifdef __cplusplus
extern "C" {
#endif

typedef struct glfx_context glfx_context;   /* opaque: shareable, see above */
typedef struct glfx_effect glfx_effect;     /* opaque: read-only once loaded */
typedef struct glfx_instance glfx_instance; /* opaque: one thread at a time */

typedef enum glfx_result {
  GLFX_OK = 0,
  GLFX_ERR_INVALID_ARG = 1,       /* a NULL where an object is needed, a value out of range */
  GLFX_ERR_OUT_OF_MEMORY = 2,     /* the allocator said no */
  GLFX_ERR_IO = 3,                /* the file could not be read */
  GLFX_ERR_PARSE = 4,             /* not an effect document nor an emitter file, or a field is wrong */
  GLFX_ERR_FILE_TOO_NEW = 5,      /* an effect file of a newer format version */
  GLFX_ERR_BUFFER_TOO_SMALL = 6   /* the output arrays were filled as far as they go */
} glfx_result;

/* A static text for a result code, never NULL; safe from any thread. */
GLFX_API const char* glfx_result_string(glfx_result result);

/* The library's version, as GLFX_VERSION: compare its major number with the
 * header's to catch a mismatched build. */
GLFX_API uint32_t glfx_version(void);

/* What went wrong in one call, written only during that call. */
/* A refusal names the file and the field ("spark.glfx: emitters.slots[3].life
 * must be a whole number"); a document that is no JSON names the line and
 * column where it stops being JSON (both from 1, the column counted in UTF-8
 * characters) and what was expected there: "spark.glfx: not a JSON document:
 * line 12, column 5: unexpected end of input; expected '}'". */
typedef struct glfx_error {
  uint32_t code;      /* a glfx_result */
  char message[256];  /* as above, cut to fit; always terminated */
} glfx_error;

/* ---- Context ---------------------------------------------------------- */

/* Memory: set both functions or neither (then malloc and free). `free` is
 * given the size that was allocated. */
typedef struct glfx_allocator {
  void* (*alloc)(size_t size, size_t align, void* user);
  void (*free)(void* ptr, size_t size, void* user);
  void* user;
} glfx_allocator;

/* Describes one texture of an effect to the host. Strings live as long as the effect. */
typedef struct glfx_texture_info {
  const char* name;  /* the editor's name for it: "data\TEXTURE\effect001.jpg" or "spark.png" */
  const char* file;  /* where the image is: relative to the effect's folder ('/' separated) or absolute */
  const char* path;  /* `file` joined to the effect's folder when loaded from a file; else `file` */
} glfx_texture_info;

/* Files and textures. All NULL: files through stdio, no texture handles. */
typedef struct glfx_io {
  /* Reads a whole file into memory the callback owns; returns 0 on success.
   * Both of read/release or neither. */
  int (*read)(const char* path, void** data, size_t* size, void* user);
  void (*release)(void* data, size_t size, void* user);
  /* Called once per texture of an effect when it is loaded; returns the
   * host's own handle (a GL texture name, a pointer, an index), carried back
   * in every batch. 0 means "none". */
  uint64_t (*texture_acquire)(const glfx_texture_info* texture, void* user);
  /* Called for every handle texture_acquire gave, when the effect is destroyed. */
  void (*texture_release)(uint64_t texture, void* user);
  void* user;
} glfx_io;

typedef struct glfx_context_desc {
  glfx_allocator allocator; /* zero: malloc and free */
  glfx_io io;               /* zero: stdio, no texture handles */
} glfx_context_desc;

/* Makes a context; `desc` may be NULL (all defaults). *out is NULL on failure. */
GLFX_API glfx_result glfx_context_create(const glfx_context_desc* desc, glfx_context** out);
/* Destroy after every effect made with it. NULL does nothing. */
GLFX_API void glfx_context_destroy(glfx_context* ctx);

/* ---- Effects ---------------------------------------------------------- */

enum {
  GLFX_FORMAT_AUTO = 0,   /* a JSON document is an effect file, 120 bytes otherwise an emitter file */
  GLFX_FORMAT_EFFECT = 1, /* .glfx */
  GLFX_FORMAT_EMITTER = 2 /* .bin: the record plays in slot 0, with the file's vectors and the built-in textures */
};

typedef struct glfx_effect_desc {
  uint32_t format;    /* GLFX_FORMAT_*; 0: by the name's extension, else by the content */
  const char* name;   /* for messages and the extension; NULL: "effect" */
  const char* folder; /* textures' `file` is relative to this; NULL: the working folder */
} glfx_effect_desc;

/* Loads an effect from memory. The library copies what it needs: `data` may
 * be freed when the call returns. `desc` may be NULL. */
GLFX_API glfx_result glfx_effect_load_memory(glfx_context* ctx, const void* data, size_t size,
                                             const glfx_effect_desc* desc, glfx_effect** out, glfx_error* error);
/* Loads an effect file (.glfx or .bin, by its extension; any other name by
 * its content) through the context's io.read; textures are relative to the
 * file's folder. */
GLFX_API glfx_result glfx_effect_load_file(glfx_context* ctx, const char* path, glfx_effect** out,
                                           glfx_error* error);
/* Releases the effect's textures through io.texture_release. Destroy its
 * instances first. NULL does nothing. */
GLFX_API void glfx_effect_destroy(glfx_effect* effect);

/* The effect's texture table: an emitter's textureIndex names an entry. */
GLFX_API uint32_t glfx_effect_texture_count(const glfx_effect* effect);
/* Entry `index`; GLFX_ERR_INVALID_ARG when there is none. */
GLFX_API glfx_result glfx_effect_texture(const glfx_effect* effect, uint32_t index, glfx_texture_info* out);

/* How particles are blended over what is behind them. */
enum {
  GLFX_BLEND_ALPHA = 0,       /* colour * alpha + picture * (1 - alpha) */
  GLFX_BLEND_ADDITIVE = 1,    /* picture + colour * alpha */
  GLFX_BLEND_SUBTRACTIVE = 2  /* picture - colour * alpha */
};

/* The effect's switches, as the editor's particle panel shows them. */
typedef struct glfx_effect_switches {
  uint32_t blend;         /* GLFX_BLEND_* (subtractive wins over additive) */
  uint32_t auto_rotation; /* 1: particles turn by `rotation` every update */
  uint32_t lighting;      /* 1: particles are lit by the scene's light */
  float rotation[3];      /* pitch, yaw, roll given to new particles (radians) */
} glfx_effect_switches;
GLFX_API glfx_result glfx_effect_get_switches(const glfx_effect* effect, glfx_effect_switches* out);

/* ---- Instances -------------------------------------------------------- */

typedef struct glfx_instance_desc {
  uint32_t seed;          /* same effect, seed and updates: same particles. 0 is an ordinary seed */
  uint32_t max_particles; /* pool slots; 0: the effect's own (as the editor plays it: 4096 unless the file says); at most 16777216 (GLFX_ERR_INVALID_ARG above) */
  float time_scale;       /* for glfx_instance_advance; 0 means 1 */
} glfx_instance_desc;

/* Makes an instance: takes its whole pool now. `desc` may be NULL. */
GLFX_API glfx_result glfx_instance_create(const glfx_effect* effect, const glfx_instance_desc* desc,
                                          glfx_instance** out);
/* NULL does nothing. */
GLFX_API void glfx_instance_destroy(glfx_instance* inst);

/* Every particle gone, the random numbers from the seed again, the clock of
 * glfx_instance_advance at zero: the instance plays as when it was made. */
GLFX_API void glfx_instance_restart(glfx_instance* inst);
/* Runs `updates` whole updates (each: every emitter gives one particle, then
 * every particle moves one step). */
GLFX_API void glfx_instance_step(glfx_instance* inst, uint32_t updates);
/* Plays `seconds` (times the time scale): whole 16 ms updates, the remainder
 * carried to the next call (kept in microseconds, so many small calls add up
 * exactly). Paused instances do not move. GLFX_ERR_INVALID_ARG for a
 * negative or non-finite time. */
GLFX_API glfx_result glfx_instance_advance(glfx_instance* inst, double seconds);
GLFX_API void glfx_instance_set_paused(glfx_instance* inst, int paused);
/* 0 means 1; negative or non-finite: GLFX_ERR_INVALID_ARG. */
GLFX_API glfx_result glfx_instance_set_time_scale(glfx_instance* inst, float scale);
/* Updates run so far (by step and advance) since the instance was made or restarted. */
GLFX_API uint64_t glfx_instance_updates(const glfx_instance* inst);

/* Places the instance: particles live in the effect's own space, and the
 * whole of it is moved to `position` and turned by `rotation` (a float[16]
 * row-vector matrix whose upper 3x3 is used; NULL: none) when drawn and
 * bounded. Particles stay camera-facing. */
GLFX_API void glfx_instance_place(glfx_instance* inst, const float position[3], const float rotation[16]);

GLFX_API uint32_t glfx_instance_live_count(const glfx_instance* inst);
GLFX_API uint32_t glfx_instance_capacity(const glfx_instance* inst);

/* A box holding every live particle's square whichever way it faces, in
 * world space (after placement); 0 and an empty box when none is live. */
GLFX_API int glfx_instance_bounds(const glfx_instance* inst, float min[3], float max[3]);

/* One live particle, as the editor's state dump shows it. */
typedef struct glfx_particle {
  uint32_t slot;      /* its pool slot */
  int32_t life;       /* updates left */
  int32_t texture;    /* texture table index (may lie outside the table: drawn untextured) */
  float position[3];  /* the effect's own space, before placement */
  float color[4];     /* r, g, b, a as simulated (not clamped) */
  float radius;       /* half the square's side */
  float rotation[3];  /* pitch, yaw, roll, radians */
} glfx_particle;
/* Copies up to `max` live particles in pool order; returns how many were copied. */
GLFX_API uint32_t glfx_instance_read_particles(const glfx_instance* inst, glfx_particle* out, uint32_t max);

/* How one live particle is drawn (since 0.2): its colour after its emitter's
 * gradient and clamped to 0..1, its radius after the size curve, its spin
 * angle and flipbook frame. A particle whose emitter has none of these reads
 * as its own colour (clamped) and radius, angle 0, frame 0. */
typedef struct glfx_particle_look {
  uint32_t slot;     /* its pool slot */
  float color[4];    /* r, g, b, a as drawn */
  float radius;      /* half the drawn square's side */
  float angle;       /* degrees about the view axis, counter-clockwise as the camera sees it */
  int32_t frame;     /* flipbook frame, row by row from the texture's top left */
} glfx_particle_look;
/* Copies up to `max` live particles' looks in pool order (the order of
 * glfx_instance_read_particles); returns how many were copied. */
GLFX_API uint32_t glfx_instance_read_looks(const glfx_instance* inst, glfx_particle_look* out, uint32_t max);

/* ---- Quads ------------------------------------------------------------ */

/* A camera-facing square is four vertices in this corner order, ready for a
 * triangle strip or the indices 0 1 2, 2 1 3:
 *   0 top-left (uv 0,0)   1 top-right (uv 1,0)
 *   2 bottom-left (uv 0,1) 3 bottom-right (uv 1,1) */
typedef struct glfx_vertex {
  float pos[3]; /* world space */
  float uv[2];
  uint32_t rgba;
} glfx_vertex;
GLFX_STATIC_ASSERT(sizeof(glfx_vertex) == 24, vertex_size);
GLFX_STATIC_ASSERT(offsetof(glfx_vertex, uv) == 12, vertex_uv);
GLFX_STATIC_ASSERT(offsetof(glfx_vertex, rgba) == 20, vertex_rgba);

/* A run of consecutive quads sharing one texture and one blend, in draw order. */
typedef struct glfx_batch {
  uint32_t first_quad;
  uint32_t quad_count;
  int32_t texture_index; /* into the effect's table; -1: untextured */
  uint32_t blend;        /* GLFX_BLEND_* */
  uint64_t texture;      /* the host's handle from io.texture_acquire (0: none) */
} glfx_batch;

/* The camera: `view` is the world-to-view matrix (row vectors, as the
 * editor's look-at matrix). Squares face it by the inverse of its rotation. */
typedef struct glfx_camera {
  float view[16];
} glfx_camera;

/* Arrays the caller owns and their capacities; the counts come back. */
typedef struct glfx_quad_output {
  glfx_vertex* vertices;  /* 4 per quad */
  float* normals;         /* optional (NULL: skipped): 3 floats per vertex, for lighting */
  uint32_t max_quads;
  glfx_batch* batches;
  uint32_t max_batches;
  uint32_t quads_written;
  uint32_t batches_written;
  uint32_t quads_needed;  /* every live particle's quad */
} glfx_quad_output;

/* Fills the live particles' squares, facing `camera`, in the editor's draw
 * order. When the arrays run out, writes the whole quads and batches that
 * fit and returns GLFX_ERR_BUFFER_TOO_SMALL (quads_needed says how many).
 * glfx_instance_live_count gives the number in advance. Never allocates. */
GLFX_API glfx_result glfx_instance_fill_quads(const glfx_instance* inst, const glfx_camera* camera,
                                              glfx_quad_output* out);

/* The editor's camera helpers: a look-at view and a perspective projection
 * (vertical field of view in radians; view depth near..far maps to 0..1).
 * A view looking along `up` (straight down or up with +Y up) takes the
 * editor's other up axis: +Z made square to `up` (+Y where `up` lies along
 * Z), reversed when looking along `up`, as a camera facing +Z tilted down. */
GLFX_API void glfx_look_at(const float eye[3], const float at[3], const float up[3], float view[16]);
GLFX_API void glfx_perspective(float fovy, float aspect, float near_z, float far_z, float projection[16]);

#ifdef __cplusplus
}
#endif

#endif /* GLIMMERLOOM_GLFX_H */
