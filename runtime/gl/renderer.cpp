// The OpenGL renderer of the runtime: an instance's squares (filled by the
// core) uploaded into one dynamic vertex buffer over a static index buffer,
// one draw per batch, with the effect's blending and light.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <glimmerloom/glfx_gl.h>

#include "gl/gl_state.h"
#include "gl/programs.h"
#include "glfx/math.h"

namespace {

// One linked program and the places of its uniforms. A location stays -1 when the program has no
// such uniform, and GL ignores a glUniform call made at location -1.
struct Program {
  GLuint id = 0;
  GLint viewProj = -1, ySign = -1, lighting = -1, lightDir = -1, lightDiffuse = -1, lightAmbient = -1;
};

// Does nothing when no error record is given. snprintf cuts a long text to the fixed message
// buffer and always ends it with a NUL.
void Fail(glfx_error* error, glfx_result code, const std::string& text) {
  if (!error) return;
  error->code = code;
  std::snprintf(error->message, sizeof error->message, "%s", text.c_str());
}

void Succeed(glfx_error* error) {
  if (!error) return;
  error->code = GLFX_OK;
  error->message[0] = '\0';
}

// Joins three source strings in this order: the version line, the defines, then the body. The
// order matters because GLSL needs #version before anything else, so the defines must not hold it.
// On failure the function deletes the shader, stores up to 511 characters of the info log in error
// and returns 0. Callers test the result with ! because no shader ever has the name 0.
GLuint Compile(GLenum type, const char* defines, const char* source, std::string& error) {
  const char* parts[3] = {"#version 330 core\n", defines, source};
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 3, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("a shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Builds a fragment shader with the given defines and links it with the shared vertex shader vs.
// The fragment shader is detached and deleted right after linking, and the linked program keeps
// what it needs. On a compile or link failure, out is left untouched and error holds the log.
bool Link(GLuint vs, const char* defines, Program& out, std::string& error) {
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, glfx_gl::FRAGMENT_SHADER, error);
  if (!fs) return false;
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("a program does not link: ") + log;
    glDeleteProgram(program);
    return false;
  }
  out.id = program;
  out.viewProj = glGetUniformLocation(program, "uViewProj");
  out.ySign = glGetUniformLocation(program, "uYSign");
  out.lighting = glGetUniformLocation(program, "uLighting");
  out.lightDir = glGetUniformLocation(program, "uLightDir");
  out.lightDiffuse = glGetUniformLocation(program, "uLightDiffuse");
  out.lightAmbient = glGetUniformLocation(program, "uLightAmbient");
  // The caller puts the program in use back.
  glUseProgram(program);
  // Points the sampler at texture unit 0, the unit that glfx_gl_draw activates. glUniform1i acts
  // on the program in use, which is why glUseProgram comes just before it.
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  return true;
}

// Blend equation and source and target factors of a batch's blend.
void BlendOf(std::uint32_t blend, GLenum& equation, GLenum& dst) {
  // Subtractive uses reverse subtract, so the result is target minus the source times its factor.
  // Every other blend adds.
  equation = blend == GLFX_BLEND_SUBTRACTIVE ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD;
  // Only alpha blending scales the target by one minus the source alpha. Additive and subtractive
  // keep the whole target, for example target + src * srcA.
  dst = blend == GLFX_BLEND_ALPHA ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE;
}

}  // namespace

// Holds the state shared between create, draw and destroy. Every staging array is sized by
// capacity: 4 corners per square, 12 normal floats per square (3 per corner) and one batch per
// square, which is the most batches a fill can produce. The grouped arrays have the same sizes so
// Regroup never overruns them.
struct glfx_gl_renderer {
  Program textured, plain;
  GLuint vao = 0, vbo = 0, ebo = 0, sampler = 0;
  std::uint32_t capacity = 0;  // quads the buffers hold
  // Filled by the core on each draw.
  std::vector<glfx_vertex> vertices;
  // Written only when the effect has lighting on; otherwise its contents are not used.
  std::vector<float> normals;
  std::vector<glfx_batch> batches;
  // The squares regrouped by texture (see Regroup), and their runs.
  std::vector<glfx_vertex> groupedVertices;
  std::vector<float> groupedNormals;
  std::vector<glfx_batch> groups;
  // Both are set to zero at the start of every draw, so a draw that fails or draws nothing reports
  // zeros.
  std::uint32_t lastQuads = 0, lastDraws = 0;

  // Room for `quads` squares, on the CPU and on the GPU; the caller has
  // saved the bindings this changes.
  bool Reserve(std::uint32_t quads) {
    // Capacity never shrinks.
    if (quads <= capacity) return true;
    // Starts from 1024 (or the current size) and doubles until it reaches quads, so 1024 asked to
    // hold 3000 grows to 2048 and then 4096. Once doubling would pass 0x7FFFFFFF it jumps straight
    // to quads, so the value cannot overflow.
    std::uint32_t grown = capacity ? capacity : 1024;
    while (grown < quads) grown = grown > 0x7FFFFFFFu / 2 ? quads : grown * 2;
    // When any allocation fails, capacity keeps its old value, so every later call still sees too
    // little room and tries again.
    try {
      vertices.resize(static_cast<std::size_t>(grown) * 4);
      normals.resize(static_cast<std::size_t>(grown) * 12);
      batches.resize(grown);
      groupedVertices.resize(vertices.size());
      groupedNormals.resize(normals.size());
      groups.resize(grown);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The whole index buffer is rebuilt at the new size on each growth.
    std::vector<std::uint32_t> indices;
    try {
      indices.resize(static_cast<std::size_t>(grown) * 6);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Two triangles per square over the corner order 0 1 2, 2 1 3.
    for (std::uint32_t q = 0; q < grown; ++q) {
      // b is the first corner of square q; for q = 2, b = 8, which gives the triangles 8 9 10 and
      // 10 9 11.
      const std::uint32_t b = 4 * q;
      const std::uint32_t tri[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
      std::memcpy(&indices[6 * static_cast<std::size_t>(q)], tri, sizeof tri);
    }
    // The VAO is bound before the element buffer because that binding is VAO state; this is how
    // the VAO records ebo.
    glBindVertexArray(vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Reallocating with no data throws away the old contents. That is harmless because each draw
    // uploads everything again. Corners fill the buffer from offset 0 and normals follow at
    // vertexBytes.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const std::size_t vertexBytes = static_cast<std::size_t>(grown) * 4 * sizeof(glfx_vertex);
    const std::size_t normalBytes = static_cast<std::size_t>(grown) * 12 * sizeof(float);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes + normalBytes), nullptr, GL_DYNAMIC_DRAW);
    // The normals sit after every vertex, so their place moves with the size.
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), reinterpret_cast<void*>(vertexBytes));
    // Capacity is set only once the GL storage exists at the new size.
    capacity = grown;
    return true;
  }
};

namespace {

// Adding and taking away do not depend on the order of the squares, so the
// editor draws a run of them that blend one way grouped by texture, each
// texture's squares in pool order, the textures in the order they first
// appear in the run; squares blended over (alpha) keep their order. The
// colours come out the same in any order, but the alpha gathered over a
// transparent background is rounded at every square, so the order is the
// editor's here too. Fills r.groupedVertices/-Normals and r.groups; returns
// the number of groups.
std::uint32_t Regroup(glfx_gl_renderer& r, std::uint32_t batchCount, bool normals) {
  // written counts the squares copied so far. Each group's first_quad is an offset into the
  // grouped arrays, not into r.vertices. The total copied always equals the sum of the input
  // batches, so the draw can upload q.quads_written squares from either copy.
  std::uint32_t groupCount = 0, written = 0;
  // Copies one batch's squares, in pool order, from the place the core wrote them to the next free
  // place in the grouped arrays.
  auto copy = [&](const glfx_batch& batch) {
    std::memcpy(&r.groupedVertices[4 * static_cast<std::size_t>(written)],
                &r.vertices[4 * static_cast<std::size_t>(batch.first_quad)], batch.quad_count * 4 * sizeof(glfx_vertex));
    // Normals are copied only under lighting, because only then did the core write r.normals.
    if (normals)
      std::memcpy(&r.groupedNormals[12 * static_cast<std::size_t>(written)],
                  &r.normals[12 * static_cast<std::size_t>(batch.first_quad)], batch.quad_count * 12 * sizeof(float));
    written += batch.quad_count;
  };
  std::uint32_t runStart = 0;
  // Splits the batches into runs of consecutive batches that share a blend. For blends A A X X A
  // the runs are [0,2), [2,4) and [4,5).
  while (runStart < batchCount) {
    const std::uint32_t blend = r.batches[runStart].blend;
    std::uint32_t runEnd = runStart + 1;
    while (runEnd < batchCount && r.batches[runEnd].blend == blend) ++runEnd;
    // Marks where this run's groups begin, so the texture search below never merges squares across
    // runs.
    const std::uint32_t runGroups = groupCount;
    // Alpha runs are copied one batch to one group, keeping their order.
    if (blend == GLFX_BLEND_ALPHA) {
      for (std::uint32_t b = runStart; b < runEnd; ++b) {
        glfx_batch& group = r.groups[groupCount++];
        group = r.batches[b];
        group.first_quad = written;
        copy(r.batches[b]);
      }
      runStart = runEnd;
      continue;
    }
    // Each texture's first appearance in the run opens a group, which then collects every batch in
    // the run with that texture. Run textures T1 T2 T1 give group T1 (batches 0 and 2), then group
    // T2 (batch 1). Groups never outnumber batches.
    for (std::uint32_t first = runStart; first < runEnd; ++first) {
      const std::uint64_t texture = r.batches[first].texture;
      bool seen = false;
      // The search is linear over this run's groups, so its cost grows with the square of the
      // number of textures in a run.
      for (std::uint32_t g = runGroups; g < groupCount && !seen; ++g) seen = r.groups[g].texture == texture;
      if (seen) continue;
      glfx_batch& group = r.groups[groupCount++];
      group = r.batches[first];
      group.first_quad = written;
      // The count restarts here and is summed over the gathered batches, because the copied header
      // still holds the first batch's own count.
      group.quad_count = 0;
      for (std::uint32_t b = first; b < runEnd; ++b) {
        const glfx_batch& batch = r.batches[b];
        if (batch.texture != texture) continue;
        copy(batch);
        group.quad_count += batch.quad_count;
      }
    }
    runStart = runEnd;
  }
  return groupCount;
}

}  // namespace

extern "C" {

// Needs a current GL 3.3 context on the calling thread. Steps, in order: check the arguments and
// the GL version, allocate, save GL state, build both programs, set up the vertex array and the
// sampler, reserve 1024 squares, then restore the state. Every exit after the save restores it,
// and *out is set only on success.
GLFX_GL_API glfx_result glfx_gl_renderer_create(glfx_gl_renderer** out, glfx_error* error) {
  if (!out) {
    Fail(error, GLFX_ERR_INVALID_ARG, "glfx_gl_renderer_create: no place for the renderer");
    return GLFX_ERR_INVALID_ARG;
  }
  *out = nullptr;
  // The value 33 stands for OpenGL 3.3; epoxy reports the version as ten times the major number
  // plus the minor number.
  if (epoxy_gl_version() < 33) {
    Fail(error, GLFX_ERR_INVALID_ARG, "glfx_gl_renderer_create: OpenGL 3.3 is not current on this thread");
    return GLFX_ERR_INVALID_ARG;
  }
  auto* r = new (std::nothrow) glfx_gl_renderer();
  if (!r) {
    Fail(error, GLFX_ERR_OUT_OF_MEMORY, "glfx_gl_renderer_create: out of memory");
    return GLFX_ERR_OUT_OF_MEMORY;
  }
  // Building the programs, binding the VAO and the buffers and Reserve all change bindings the
  // host may rely on, so they are restored before returning.
  glfx_gl::SavedState saved;
  saved.Save();
  std::string text;
  // One vertex shader serves both programs. It is deleted once both have linked, and each linked
  // program keeps what it needs.
  const GLuint vs = Compile(GL_VERTEX_SHADER, "", glfx_gl::VERTEX_SHADER, text);
  // The plain program is built only if the textured one linked, so text holds the first failure's
  // log.
  const bool built = vs && Link(vs, "#define HAS_TEXTURE 1\n", r->textured, text) &&
                     Link(vs, "#define HAS_TEXTURE 0\n", r->plain, text);
  if (vs) glDeleteShader(vs);
  if (!built) {
    saved.Restore();
    // Destroy handles a half-built renderer because it deletes only names that are nonzero.
    glfx_gl_renderer_destroy(r);
    Fail(error, GLFX_ERR_INVALID_ARG, "glfx_gl_renderer_create: " + text);
    return GLFX_ERR_INVALID_ARG;
  }
  // Attributes 0 to 2 read the interleaved corners from vbo. Attribute 3 is only enabled here; its
  // pointer is set in Reserve, because the normals' offset depends on capacity.
  glGenVertexArrays(1, &r->vao);
  glGenBuffers(1, &r->vbo);
  glGenBuffers(1, &r->ebo);
  glBindVertexArray(r->vao);
  glBindBuffer(GL_ARRAY_BUFFER, r->vbo);
  const GLsizei stride = sizeof(glfx_vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(glfx_vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(glfx_vertex, uv)));
  glEnableVertexAttribArray(2);
  // rgba8 with R in the lowest byte is R, G, B, A in memory.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(glfx_vertex, rgba)));
  glEnableVertexAttribArray(3);
  // The editor's sampling: bilinear, no mipmaps, mirrored across u, repeated along v.
  glGenSamplers(1, &r->sampler);
  // This sampler replaces each texture's own filtering and wrapping at draw time, because it is
  // bound to unit 0 there.
  glSamplerParameteri(r->sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(r->sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(r->sampler, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
  glSamplerParameteri(r->sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Runs inside the saved region because Reserve binds the VAO and the buffers.
  const bool reserved = r->Reserve(1024);
  saved.Restore();
  if (!reserved) {
    glfx_gl_renderer_destroy(r);
    Fail(error, GLFX_ERR_OUT_OF_MEMORY, "glfx_gl_renderer_create: out of memory");
    return GLFX_ERR_OUT_OF_MEMORY;
  }
  *out = r;
  Succeed(error);
  return GLFX_OK;
}

// Must run with the renderer's GL context current. Only names that were created are deleted.
GLFX_GL_API void glfx_gl_renderer_destroy(glfx_gl_renderer* r) {
  if (!r) return;
  if (r->textured.id) glDeleteProgram(r->textured.id);
  if (r->plain.id) glDeleteProgram(r->plain.id);
  if (r->vao) glDeleteVertexArrays(1, &r->vao);
  if (r->vbo) glDeleteBuffers(1, &r->vbo);
  if (r->ebo) glDeleteBuffers(1, &r->ebo);
  if (r->sampler) glDeleteSamplers(1, &r->sampler);
  delete r;
}

// The light is zeroed first, so its ambient is black. The direction (0, -1, 1) is not unit length;
// glfx_gl_draw normalises it.
GLFX_GL_API void glfx_gl_default_light(glfx_gl_light* out) {
  if (!out) return;
  *out = glfx_gl_light{};
  // Down and toward +z, as the editor's scene is lit.
  out->direction[1] = -1.0f;
  out->direction[2] = 1.0f;
  out->diffuse[0] = out->diffuse[1] = out->diffuse[2] = 1.0f;
}

// Steps, in order: make room for every live particle, let the core fill squares and batches,
// regroup when any batch may be reordered, upload, set state and uniforms, then issue one draw per
// batch. GL state is saved before the first GL call and restored on every exit that follows. Of
// the fill's results, only quads_written and batches_written are used.
GLFX_GL_API glfx_result glfx_gl_draw(glfx_gl_renderer* r, const glfx_effect* effect, const glfx_instance* inst,
                                     const glfx_gl_draw_desc* desc, glfx_error* error) {
  if (!r || !effect || !inst || !desc) {
    Fail(error, GLFX_ERR_INVALID_ARG, "glfx_gl_draw: a renderer, effect, instance and desc are needed");
    return GLFX_ERR_INVALID_ARG;
  }
  // Reset before any early return so the stats always describe this call.
  r->lastQuads = r->lastDraws = 0;
  glfx_effect_switches switches{};
  glfx_effect_get_switches(effect, &switches);
  const std::uint32_t live = glfx_instance_live_count(inst);
  // With nothing alive, no GL state is touched at all.
  if (live == 0) {
    Succeed(error);
    return GLFX_OK;
  }

  glfx_gl::SavedState saved;
  saved.Save();
  // Asks for room for one square per live particle, and the same number also bounds the batches.
  if (!r->Reserve(live)) {
    saved.Restore();
    Fail(error, GLFX_ERR_OUT_OF_MEMORY, "glfx_gl_draw: out of memory for " + std::to_string(live) + " squares");
    return GLFX_ERR_OUT_OF_MEMORY;
  }
  glfx_camera camera;
  std::memcpy(camera.view, desc->view, sizeof camera.view);
  glfx_quad_output q{};
  q.vertices = r->vertices.data();
  // A null normals pointer tells the core to write no normals when lighting is off.
  q.normals = switches.lighting ? r->normals.data() : nullptr;
  q.max_quads = r->capacity;
  q.batches = r->batches.data();
  q.max_batches = r->capacity;
  glfx_instance_fill_quads(inst, &camera, &q);
  // Nothing was written, as happens when the view cannot be inverted. The draw succeeds with
  // nothing drawn.
  if (q.quads_written == 0) {
    saved.Restore();
    Succeed(error);
    return GLFX_OK;
  }

  const glfx_vertex* vertices = r->vertices.data();
  const float* normals = r->normals.data();
  const glfx_batch* batches = r->batches.data();
  std::uint32_t batchCount = q.batches_written;
  // Regrouping happens only when some batch is not alpha-blended; with all batches alpha it would
  // copy them through unchanged.
  bool reorderable = false;
  for (std::uint32_t b = 0; b < batchCount && !reorderable; ++b) reorderable = batches[b].blend != GLFX_BLEND_ALPHA;
  if (reorderable) {
    batchCount = Regroup(*r, batchCount, switches.lighting != 0);
    vertices = r->groupedVertices.data();
    normals = r->groupedNormals.data();
    batches = r->groups.data();
  }

  glBindVertexArray(r->vao);
  glBindBuffer(GL_ARRAY_BUFFER, r->vbo);
  // Only the written squares are uploaded; the rest of the buffer keeps stale data that no draw
  // reads.
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(q.quads_written) * 4 * sizeof(glfx_vertex), vertices);
  if (switches.lighting) {
    // This offset equals vertexBytes in Reserve, where attribute 3 points.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(r->capacity) * 4 * sizeof(glfx_vertex),
                    static_cast<GLsizeiptr>(q.quads_written) * 12 * sizeof(float), normals);
  }

  // The editor's states for particles: depth tested, never written; the
  // squares' back faces culled (they show when a square turns away).
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Depth writes are off, so overlapping particles do not hide each other, yet scene geometry
  // still hides them.
  glDepthMask(GL_FALSE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (desc->flags & GLFX_GL_TWO_SIDED) {
    glDisable(GL_CULL_FACE);
  } else {
    // The squares wind clockwise as seen; with rows flipped GL sees them the other way round.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // The visible side winds clockwise on screen. Unflipped, GL counts that as a back face, so
    // front faces are culled; with FLIP_Y the visible side becomes counter-clockwise and back
    // faces are culled instead.
    glCullFace(desc->flags & GLFX_GL_FLIP_Y ? GL_BACK : GL_FRONT);
  }
  glEnable(GL_BLEND);
  // Unit 0 is where both programs' uTexture points, as set in Link.
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, r->sampler);

  glfx::Matrix view, projection;
  std::memcpy(view.m, desc->view, sizeof view.m);
  std::memcpy(projection.m, desc->projection, sizeof projection.m);
  // The product is formed for row vectors. Uploading the row-major m with transpose GL_FALSE gives
  // GLSL its transpose, so uViewProj * v equals v * viewProj.
  const glfx::Matrix viewProj = view * projection;
  glfx_gl_light light;
  // The host's light is copied; otherwise the default light is used.
  if (desc->light) light = *desc->light;
  else glfx_gl_default_light(&light);
  glfx::Vec3 dir = glfx::Normalized(glfx::Vec3(light.direction[0], light.direction[1], light.direction[2]));
  // A zero direction has no normal form, so it falls back to straight down.
  if (dir == glfx::Vec3()) dir = glfx::Vec3(0.0f, -1.0f, 0.0f);  // no direction: straight down
  // Both programs get the same uniforms because the batch loop may switch between them.
  for (Program* p : {&r->textured, &r->plain}) {
    glUseProgram(p->id);
    glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
    glUniform1f(p->ySign, desc->flags & GLFX_GL_FLIP_Y ? -1.0f : 1.0f);
    glUniform1i(p->lighting, switches.lighting ? 1 : 0);
    glUniform3f(p->lightDir, dir.x, dir.y, dir.z);
    glUniform3fv(p->lightDiffuse, 1, light.diffuse);
    glUniform3fv(p->lightAmbient, 1, light.ambient);
  }

  // Starts at plain because the uniform loop above leaves the plain program in use.
  const Program* current = &r->plain;
  // No blend has this value, so the first batch always sets the blend.
  std::uint32_t blendSet = 0xFFFFFFFFu;
  for (std::uint32_t b = 0; b < batchCount; ++b) {
    const glfx_batch& batch = batches[b];
    // A batch with texture 0 uses the plain program, whose texel is white.
    const Program* want = batch.texture ? &r->textured : &r->plain;
    if (want != current) {
      glUseProgram(want->id);
      current = want;
    }
    // The handle is the GL texture name that the host's texture source returned.
    if (batch.texture) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(batch.texture));
    if (batch.blend != blendSet) {
      GLenum equation, dst;
      BlendOf(batch.blend, equation, dst);
      // With coverage alpha the colour channels blend by the batch's blend while alpha always
      // adds. Additive and subtractive batches keep the target's alpha. Alpha batches give srcA +
      // dstA * (1 - srcA); for example 0.5 over 0.5 gives 0.75.
      if (desc->flags & GLFX_GL_COVERAGE_ALPHA) {
        glBlendEquationSeparate(equation, GL_FUNC_ADD);
        // Added (or taken) light covers nothing: the target's alpha stays.
        if (dst == GL_ONE) glBlendFuncSeparate(GL_SRC_ALPHA, dst, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      } else {
        glBlendEquation(equation);
        glBlendFunc(GL_SRC_ALPHA, dst);
      }
      blendSet = batch.blend;
    }
    // The offset is in bytes into the index buffer: six 4-byte indices per square, so first_quad
    // 10 starts at byte 240. The indices are absolute, so they reach corners from 4 * first_quad
    // onward in the vertex buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quad_count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.first_quad) * 6 * sizeof(std::uint32_t)));
    ++r->lastDraws;
  }
  // Set only when the draw loop completes.
  r->lastQuads = q.quads_written;
  saved.Restore();
  Succeed(error);
  return GLFX_OK;
}

// Reports zeros for a null renderer; either out pointer may be null.
GLFX_GL_API void glfx_gl_last_draw_stats(const glfx_gl_renderer* r, uint32_t* quads, uint32_t* draws) {
  if (quads) *quads = r ? r->lastQuads : 0;
  if (draws) *draws = r ? r->lastDraws : 0;
}

}  // extern "C"
