// The C API over the runtime's C++: contexts, effects loaded from documents
// and emitter files, instances and their quads. Nothing here throws across
// the API, aborts or prints; everything an object keeps comes from its
// context's allocator.
#include <glimmerloom/glfx.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "glfx/effect_format.h"
#include "glfx/emitter_format.h"
#include "glfx/instance.h"
#include "glfx/look.h"
#include "glfx/quads.h"
#include "glfx/regular_file.h"

// Holds copies of the allocator and io taken at creation; every effect and instance made from the
// context uses them.
struct glfx_context {
  glfx::Allocator allocator;
  glfx_io io;
};

// One block from the allocator: this header, then the texture table's
// entries, handles and strings.
struct glfx_effect {
  // Effect destruction reads this field, so the context must outlive the effect.
  glfx_context* ctx;
  // This size is passed back to the allocator's Free.
  std::size_t bytes;  // of the whole block
  // A copy of the document's Effect part, taken when the effect is built.
  glfx::Effect effect;
  std::uint32_t textureCount;
  // Points into the same block, just after the header rounded up to 16 bytes.
  glfx_texture_info* textures;
  // One handle per texture from texture_acquire. A handle of 0 means the host supplied none, and
  // such handles are not released.
  std::uint64_t* handles;
};

// Destruction goes through fx->ctx->allocator, so the effect and the context must outlive the
// instance.
struct glfx_instance {
  const glfx_effect* fx;
  glfx::Instance instance;
  // Given again on each restart.
  std::uint32_t seed;
  // Never stored as 0, because 0 is turned into 1.
  float timeScale;
  bool paused;
};

// The core's blend values are passed to hosts unchanged as GLFX_BLEND_* values.
static_assert(static_cast<int>(glfx::Blend::Additive) == GLFX_BLEND_ADDITIVE);
static_assert(static_cast<int>(glfx::Blend::Subtractive) == GLFX_BLEND_SUBTRACTIVE);

namespace {

using glfx::Allocator;

// Indexed by the glfx_result value, so the order must follow the enum.
constexpr const char* RESULT_TEXT[] = {"ok", "invalid argument", "out of memory", "the file could not be read",
                                       "not a readable effect", "the effect file is newer than this library reads",
                                       "the output arrays are too small"};

// Returns the code so callers can write return Fail(...).
glfx_result Fail(glfx_error* error, glfx_result code, const std::string& message) {
  if (error) {
    error->code = static_cast<std::uint32_t>(code);
    std::snprintf(error->message, sizeof error->message, "%s", message.c_str());
  }
  return code;
}

void Succeed(glfx_error* error) {
  if (error) {
    error->code = GLFX_OK;
    error->message[0] = '\0';
  }
}

// Value-initialises T in memory from the allocator; returns null when the allocation fails.
template <class T>
T* Make(const Allocator& a) {
  void* p = a.Alloc(sizeof(T), alignof(T));
  return p ? new (p) T() : nullptr;
}

// Runs the destructor before the memory goes back, passing the same size that Make took.
template <class T>
void Unmake(const Allocator& a, T* p) {
  if (!p) return;
  p->~T();
  a.Free(p, sizeof(T));
}

// The dot counts only after the last slash. "fx/smoke.glfx" gives ".glfx", and "a.d/file" gives
// nothing.
std::string Extension(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

// "x.glfx" gives an empty folder, "/x.glfx" gives "/", and "fx/a/x.glfx" gives "fx/a".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A texture's file as the runtime opens it: absolute as it is, else joined to
// the effect's folder.
std::string Resolve(const std::string& folder, const std::string& file) {
  // For example, folder "fx" and file "tex/a.png" give "fx/tex/a.png".
  if (file.empty() || file[0] == '/' || folder.empty()) return file;
  return folder.back() == '/' ? folder + file : folder + "/" + file;
}

// The built-in table's names as files: '\' separates folders in them.
std::string FileOfName(const std::string& name) {
  std::string file = name;
  for (char& c : file)
    if (c == '\\') c = '/';
  return file;
}

// Tells a text effect from a binary emitter file by its first byte after any byte-order mark and
// whitespace.
bool FirstIsBrace(const unsigned char* p, std::size_t size) {
  std::size_t i = 0;
  if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) i = 3;  // a byte-order mark
  while (i < size && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n')) ++i;
  return i < size && p[i] == '{';
}

// An emitter file plays as the editor shows it once opened: the record in
// slot 0 of a fresh effect, the file's vectors, the switches at their
// defaults, the built-in textures.
void FromEmitterFile(const unsigned char* data, glfx::EffectDocument& doc) {
  // Expects exactly EMITTER_FILE_SIZE bytes; Load checks this before calling.
  glfx::EmitterFileData file;
  glfx::DecodeEmitterFile(data, glfx::EMITTER_FILE_SIZE, file);
  doc = glfx::EffectDocument();
  doc.aEmitter[0] = file.emitter;
  // An emitter that is not in use leaves the effect with no emitters.
  doc.nEmitterNum = file.emitter.inUse ? 1 : 0;
  doc.ambient = file.ambient;
  doc.gravity = file.gravity;
  doc.rotation = file.rotation;
  // Each built-in name becomes a file path with '/'; Build later joins it to the effect's folder.
  for (const char* name : glfx::BUILTIN_TEXTURE_NAMES) doc.textures.push_back({FileOfName(name), name});
}

// Copies what an instance and a host need out of a checked document into one
// block from the context's allocator, and asks the host for its textures.
glfx_result Build(glfx_context* ctx, const glfx::EffectDocument& doc, const std::string& folder, glfx_effect** out,
                  glfx_error* error, const std::string& name) {
  // Strings are gathered first so the block's size is known before the one allocation.
  struct Texture {
    std::string name, file, path;
  };
  std::vector<Texture> textures;
  textures.reserve(doc.textures.size());
  std::size_t strings = 0;
  for (const glfx::EffectTexture& t : doc.textures) {
    textures.push_back({t.name, t.file, Resolve(folder, t.file)});
    // The 3 covers the NULs of name, file and path.
    strings += t.name.size() + t.file.size() + textures.back().path.size() + 3;
  }
  const std::size_t n = textures.size();
  // Each table starts on a 16-byte boundary; for example, a 200-byte header puts the entries at
  // 208.
  const std::size_t infoAt = (sizeof(glfx_effect) + 15) / 16 * 16;
  const std::size_t handlesAt = infoAt + (sizeof(glfx_texture_info) * n + 15) / 16 * 16;
  const std::size_t stringsAt = handlesAt + sizeof(std::uint64_t) * n;
  const std::size_t bytes = stringsAt + strings;
  void* block = ctx->allocator.Alloc(bytes, 16);
  if (!block) return Fail(error, GLFX_ERR_OUT_OF_MEMORY, name + ": no memory for the effect");
  auto* base = static_cast<unsigned char*>(block);
  // The header is built in place; Destroy later runs its destructor and frees bytes.
  glfx_effect* fx = new (block) glfx_effect();
  fx->ctx = ctx;
  fx->bytes = bytes;
  fx->effect = static_cast<const glfx::Effect&>(doc);
  fx->textureCount = static_cast<std::uint32_t>(n);
  fx->textures = reinterpret_cast<glfx_texture_info*>(base + infoAt);
  fx->handles = reinterpret_cast<std::uint64_t*>(base + handlesAt);
  char* text = reinterpret_cast<char*>(base + stringsAt);
  // Copies s with its NUL into the block and returns where it landed; the strings live as long as
  // the effect.
  auto keep = [&text](const std::string& s) {
    std::memcpy(text, s.c_str(), s.size() + 1);
    const char* kept = text;
    text += s.size() + 1;
    return kept;
  };
  for (std::size_t i = 0; i < n; ++i) {
    glfx_texture_info& info = fx->textures[i];
    info.name = keep(textures[i].name);
    info.file = keep(textures[i].file);
    info.path = keep(textures[i].path);
    fx->handles[i] = 0;
  }
  // Textures are requested only after every string is stored, because the callback reads the info.
  // Without a callback the handles stay 0.
  for (std::size_t i = 0; i < n; ++i)
    if (ctx->io.texture_acquire) fx->handles[i] = ctx->io.texture_acquire(&fx->textures[i], ctx->io.user);
  *out = fx;
  Succeed(error);
  return GLFX_OK;
}

// The format comes from the caller, then the name's extension, then a look at the bytes.
glfx_result Load(glfx_context* ctx, const void* data, std::size_t size, std::uint32_t format,
                 const std::string& name, const std::string& folder, glfx_effect** out, glfx_error* error) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (format == GLFX_FORMAT_AUTO) {
    const std::string ext = Extension(name);
    if (ext == ".glfx") format = GLFX_FORMAT_EFFECT;
    if (ext == ".bin") format = GLFX_FORMAT_EMITTER;
  }
  // Unknown data counts as an emitter file only when it is exactly the emitter size and does not
  // begin with '{'.
  if (format == GLFX_FORMAT_AUTO)
    format = !FirstIsBrace(bytes, size) && size == glfx::EMITTER_FILE_SIZE ? GLFX_FORMAT_EMITTER : GLFX_FORMAT_EFFECT;

  glfx::EffectDocument doc;
  if (format == GLFX_FORMAT_EMITTER) {
    if (size != glfx::EMITTER_FILE_SIZE)
      return Fail(error, GLFX_ERR_PARSE,
                  name + ": an emitter file is " + std::to_string(glfx::EMITTER_FILE_SIZE) + " bytes, not " +
                      std::to_string(size));
    FromEmitterFile(bytes, doc);
  } else {
    // Anything larger is refused before decoding.
    if (size > glfx::EFFECT_FILE_MAX_BYTES)
      return Fail(error, GLFX_ERR_PARSE, name + ": larger than an effect file may be (16 MiB)");
    std::string why;
    bool tooNew = false;
    // tooNew separates a newer file from an unreadable one.
    if (!glfx::DecodeEffect(std::string_view(reinterpret_cast<const char*>(bytes), size), doc, why, &tooNew))
      return Fail(error, tooNew ? GLFX_ERR_FILE_TOO_NEW : GLFX_ERR_PARSE, name + ": " + why);
  }
  return Build(ctx, doc, folder, out, error, name);
}

// The default reader returns 0 on success. At least one byte is allocated, so an empty file still
// yields a pointer that can be freed.
int ReadWithStdio(const char* path, void** data, std::size_t* size, void*) {
  std::vector<unsigned char> bytes;
  std::string why;
  // No effect file is this large; reading stops one byte past, which the loader then refuses.
  if (!glfx::ReadRegularFile(path, glfx::EFFECT_FILE_MAX_BYTES + 1, bytes, why)) return 1;
  void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
  if (!copy) return 1;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  *data = copy;
  *size = bytes.size();
  return 0;
}

// Frees what ReadWithStdio allocated.
void ReleaseWithStdio(void* data, std::size_t, void*) { std::free(data); }

}  // namespace

extern "C" {

// Values outside the table give "unknown result".
const char* glfx_result_string(glfx_result result) {
  const auto i = static_cast<std::size_t>(result);
  return i < sizeof RESULT_TEXT / sizeof RESULT_TEXT[0] ? RESULT_TEXT[i] : "unknown result";
}

uint32_t glfx_version(void) { return GLFX_VERSION; }

// A null desc means every default. On failure *out stays null.
glfx_result glfx_context_create(const glfx_context_desc* desc, glfx_context** out) {
  if (!out) return GLFX_ERR_INVALID_ARG;
  *out = nullptr;
  glfx_context_desc d{};
  if (desc) d = *desc;
  // A hook pair must be given whole or not at all; the same holds for read and release.
  if ((d.allocator.alloc == nullptr) != (d.allocator.free == nullptr)) return GLFX_ERR_INVALID_ARG;
  if ((d.io.read == nullptr) != (d.io.release == nullptr)) return GLFX_ERR_INVALID_ARG;
  Allocator a;
  a.alloc = d.allocator.alloc;
  a.free = d.allocator.free;
  a.user = d.allocator.user;
  // The context itself comes from its own allocator.
  glfx_context* ctx = Make<glfx_context>(a);
  if (!ctx) return GLFX_ERR_OUT_OF_MEMORY;
  ctx->allocator = a;
  ctx->io = d.io;
  // Without a host reader, files are read with the default reader.
  if (!ctx->io.read) {
    ctx->io.read = ReadWithStdio;
    ctx->io.release = ReleaseWithStdio;
  }
  *out = ctx;
  return GLFX_OK;
}

// The allocator is copied first because it lives in the object being freed. Effects and instances
// made from the context read it, so they must be destroyed before it.
void glfx_context_destroy(glfx_context* ctx) {
  if (!ctx) return;
  const Allocator a = ctx->allocator;
  Unmake(a, ctx);
}

glfx_result glfx_effect_load_memory(glfx_context* ctx, const void* data, size_t size, const glfx_effect_desc* desc,
                                    glfx_effect** out, glfx_error* error) {
  // *out is cleared first so no failure leaves an old value there.
  if (out) *out = nullptr;
  // Null data is allowed only with size 0, and is read as empty.
  if (!ctx || !out || (!data && size > 0)) return Fail(error, GLFX_ERR_INVALID_ARG, "no context, data or result");
  const std::uint32_t format = desc ? desc->format : 0;
  if (format > GLFX_FORMAT_EMITTER) return Fail(error, GLFX_ERR_INVALID_ARG, "unknown format");
  // Exceptions from decoding become results here, so none crosses the C API.
  try {
    const std::string name = desc && desc->name ? desc->name : "effect";
    const std::string folder = desc && desc->folder ? desc->folder : "";
    return Load(ctx, data ? data : "", size, format, name, folder, out, error);
  } catch (const std::bad_alloc&) {
    return Fail(error, GLFX_ERR_OUT_OF_MEMORY, "no memory to read the effect");
  } catch (...) {
    return Fail(error, GLFX_ERR_PARSE, "the effect could not be read");
  }
}

glfx_result glfx_effect_load_file(glfx_context* ctx, const char* path, glfx_effect** out, glfx_error* error) {
  if (out) *out = nullptr;
  if (!ctx || !path || !out) return Fail(error, GLFX_ERR_INVALID_ARG, "no context, path or result");
  void* data = nullptr;
  std::size_t size = 0;
  // The library's own reading says why it failed.
  const bool ownRead = ctx->io.read == ReadWithStdio;
  std::vector<unsigned char> own;
  if (ownRead) {
    std::string why;
    if (!glfx::ReadRegularFile(path, glfx::EFFECT_FILE_MAX_BYTES + 1, own, why))
      return Fail(error, GLFX_ERR_IO, std::string(path) + ": cannot be read (" + why + ")");
    data = own.data();
    size = own.size();
  } else if (ctx->io.read(path, &data, &size, ctx->io.user) != 0) {
    return Fail(error, GLFX_ERR_IO, std::string(path) + ": cannot be read");
  }
  glfx_result r;
  try {
    const std::string name = path;
    r = Load(ctx, data, size, GLFX_FORMAT_AUTO, name, FolderOf(name), out, error);
  } catch (const std::bad_alloc&) {
    r = Fail(error, GLFX_ERR_OUT_OF_MEMORY, std::string(path) + ": no memory to read the effect");
  } catch (...) {
    r = Fail(error, GLFX_ERR_PARSE, std::string(path) + ": the effect could not be read");
  }
  // Host-read data is released only after Load is done with it, whatever the result.
  if (!ownRead) ctx->io.release(data, size, ctx->io.user);
  return r;
}

// Needs its context alive: it releases every nonzero texture handle through the context's io, then
// frees the whole block.
void glfx_effect_destroy(glfx_effect* fx) {
  if (!fx) return;
  glfx_context* ctx = fx->ctx;
  if (ctx->io.texture_release)
    for (std::uint32_t i = 0; i < fx->textureCount; ++i)
      if (fx->handles[i] != 0) ctx->io.texture_release(fx->handles[i], ctx->io.user);
  const std::size_t bytes = fx->bytes;
  fx->~glfx_effect();
  ctx->allocator.Free(fx, bytes);
}

uint32_t glfx_effect_texture_count(const glfx_effect* fx) { return fx ? fx->textureCount : 0; }

// Copies the entry; its strings point into the effect's block and stay valid while the effect
// lives.
glfx_result glfx_effect_texture(const glfx_effect* fx, uint32_t index, glfx_texture_info* out) {
  if (!fx || !out || index >= fx->textureCount) return GLFX_ERR_INVALID_ARG;
  *out = fx->textures[index];
  return GLFX_OK;
}

// Blend, rotation and lighting are read from the effect as loaded.
glfx_result glfx_effect_get_switches(const glfx_effect* fx, glfx_effect_switches* out) {
  if (!fx || !out) return GLFX_ERR_INVALID_ARG;
  const glfx::Effect& e = fx->effect;
  out->blend = static_cast<uint32_t>(glfx::BlendOf(e));
  out->auto_rotation = e.bAutoRotation ? 1u : 0u;
  out->lighting = e.bLighting ? 1u : 0u;
  out->rotation[0] = e.rotation.x;
  out->rotation[1] = e.rotation.y;
  out->rotation[2] = e.rotation.z;
  return GLFX_OK;
}

glfx_result glfx_instance_create(const glfx_effect* fx, const glfx_instance_desc* desc, glfx_instance** out) {
  if (out) *out = nullptr;
  if (!fx || !out) return GLFX_ERR_INVALID_ARG;
  glfx_instance_desc d{};
  if (desc) d = *desc;
  // !(x >= 0) also rejects NaN.
  if (!(d.time_scale >= 0.0f) || !std::isfinite(d.time_scale)) return GLFX_ERR_INVALID_ARG;
  // The pool's slots are ints inside; a game asking for more wants a second instance.
  if (d.max_particles > (1u << 24)) return GLFX_ERR_INVALID_ARG;
  // 0 asks for the effect's own particleMax.
  const int capacity = d.max_particles == 0 ? fx->effect.particleMax : static_cast<int>(d.max_particles);
  const Allocator& a = fx->ctx->allocator;
  glfx_instance* inst = Make<glfx_instance>(a);
  if (!inst) return GLFX_ERR_OUT_OF_MEMORY;
  inst->fx = fx;
  inst->seed = d.seed;
  // A scale of 0 means normal speed.
  inst->timeScale = d.time_scale == 0.0f ? 1.0f : d.time_scale;
  inst->paused = false;
  // If the pool cannot be made, the half-built instance goes back to the allocator.
  if (!inst->instance.Create(&fx->effect, capacity, d.seed, a)) {
    Unmake(a, inst);
    return GLFX_ERR_OUT_OF_MEMORY;
  }
  *out = inst;
  return GLFX_OK;
}

void glfx_instance_destroy(glfx_instance* inst) {
  if (!inst) return;
  const Allocator a = inst->fx->ctx->allocator;
  Unmake(a, inst);
}

// Starts again from the seed given at creation.
void glfx_instance_restart(glfx_instance* inst) {
  if (inst) inst->instance.Restart(inst->seed);
}

// Runs a fixed number of updates, whatever the pause state or time scale.
void glfx_instance_step(glfx_instance* inst, uint32_t updates) {
  if (!inst) return;
  for (uint32_t i = 0; i < updates; ++i) inst->instance.Step();
}

// Checks the argument even while paused; seconds are multiplied by the time scale.
glfx_result glfx_instance_advance(glfx_instance* inst, double seconds) {
  if (!inst || !(seconds >= 0.0) || !std::isfinite(seconds)) return GLFX_ERR_INVALID_ARG;
  if (!inst->paused) inst->instance.Advance(seconds * static_cast<double>(inst->timeScale));
  return GLFX_OK;
}

void glfx_instance_set_paused(glfx_instance* inst, int paused) {
  if (inst) inst->paused = paused != 0;
}

// As at creation, 0 is stored as 1.
glfx_result glfx_instance_set_time_scale(glfx_instance* inst, float scale) {
  if (!inst || !(scale >= 0.0f) || !std::isfinite(scale)) return GLFX_ERR_INVALID_ARG;
  inst->timeScale = scale == 0.0f ? 1.0f : scale;
  return GLFX_OK;
}

uint64_t glfx_instance_updates(const glfx_instance* inst) { return inst ? inst->instance.Updates() : 0; }

// A null position means the origin. A null rotation is passed on as null.
void glfx_instance_place(glfx_instance* inst, const float position[3], const float rotation[16]) {
  if (!inst) return;
  const glfx::Vec3 at = position ? glfx::Vec3(position[0], position[1], position[2]) : glfx::Vec3();
  if (!rotation) {
    inst->instance.Place(at, nullptr);
    return;
  }
  glfx::Matrix m;
  std::memcpy(m.m, rotation, sizeof m.m);
  inst->instance.Place(at, &m);
}

uint32_t glfx_instance_live_count(const glfx_instance* inst) {
  return inst ? static_cast<uint32_t>(inst->instance.LiveCount()) : 0;
}

uint32_t glfx_instance_capacity(const glfx_instance* inst) {
  return inst ? static_cast<uint32_t>(inst->instance.Capacity()) : 0;
}

// min and max are written even when the call returns 0; the result is 1 only when there are
// particles to bound.
int glfx_instance_bounds(const glfx_instance* inst, float min[3], float max[3]) {
  glfx::Vec3 lo, hi;
  const bool any = inst && glfx::ParticleBounds(inst->instance, lo, hi);
  if (min) {
    min[0] = lo.x;
    min[1] = lo.y;
    min[2] = lo.z;
  }
  if (max) {
    max[0] = hi.x;
    max[1] = hi.y;
    max[2] = hi.z;
  }
  return any ? 1 : 0;
}

// Walks the pool in slot order, skipping empty slots (life 0), and stops at max. Returns the
// number of entries written.
uint32_t glfx_instance_read_particles(const glfx_instance* inst, glfx_particle* out, uint32_t max) {
  if (!inst || !out) return 0;
  uint32_t n = 0;
  const glfx::Particle* pool = inst->instance.Pool();
  for (int i = 0; i < inst->instance.Capacity() && n < max; ++i) {
    const glfx::Particle& p = pool[i];
    if (p.life == 0) continue;
    glfx_particle& o = out[n++];
    o.slot = static_cast<uint32_t>(i);
    o.life = p.life;
    o.texture = p.textureIndex;
    o.position[0] = p.pos.x;
    o.position[1] = p.pos.y;
    o.position[2] = p.pos.z;
    o.color[0] = p.color.r;
    o.color[1] = p.color.g;
    o.color[2] = p.color.b;
    o.color[3] = p.color.a;
    o.radius = p.radius;
    o.rotation[0] = p.rotation.x;
    o.rotation[1] = p.rotation.y;
    o.rotation[2] = p.rotation.z;
  }
  return n;
}

// A particle without a look gets its colour clamped to 0..1, and NaN becomes 0 because v > 0 is
// false. Its radius is kept as it is, and angle and frame stay 0.
uint32_t glfx_instance_read_looks(const glfx_instance* inst, glfx_particle_look* out, uint32_t max) {
  if (!inst || !out) return 0;
  uint32_t n = 0;
  const glfx::Instance& instance = inst->instance;
  const glfx::Particle* pool = instance.Pool();
  for (int i = 0; i < instance.Capacity() && n < max; ++i) {
    const glfx::Particle& p = pool[i];
    if (p.life == 0) continue;
    glfx::ParticleLook look{};
    if (instance.HasLook(i)) {
      look = instance.Look(i);
    } else {
      auto clamp = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
      look.color = glfx::Color(clamp(p.color.r), clamp(p.color.g), clamp(p.color.b), clamp(p.color.a));
      look.radius = p.radius;
    }
    glfx_particle_look& o = out[n++];
    o.slot = static_cast<uint32_t>(i);
    o.color[0] = look.color.r;
    o.color[1] = look.color.g;
    o.color[2] = look.color.b;
    o.color[3] = look.color.a;
    o.radius = look.radius;
    o.angle = look.angle;
    o.frame = look.frame;
  }
  return n;
}

// A view that cannot be inverted writes nothing but still reports the live count as needed.
glfx_result glfx_instance_fill_quads(const glfx_instance* inst, const glfx_camera* camera, glfx_quad_output* out) {
  if (!inst || !camera || !out) return GLFX_ERR_INVALID_ARG;
  glfx::Matrix view;
  std::memcpy(view.m, camera->view, sizeof view.m);
  glfx::Matrix billboard;
  if (!glfx::BillboardMatrix(view, billboard)) {
    out->quads_written = out->batches_written = 0;
    out->quads_needed = static_cast<uint32_t>(inst->instance.LiveCount());
    return GLFX_ERR_INVALID_ARG;  // a view that cannot be undone faces nothing
  }
  glfx::QuadTarget t;
  t.vertices = out->vertices;
  t.normals = out->normals;
  // A null array counts as room for nothing, so the call can be used only to learn quads_needed;
  // it then reports BUFFER_TOO_SMALL whenever anything is needed.
  t.maxQuads = out->vertices ? out->max_quads : 0;
  t.batches = out->batches;
  t.maxBatches = out->batches ? out->max_batches : 0;
  const bool fits = glfx::FillQuads(inst->instance, billboard, static_cast<int>(inst->fx->textureCount),
                                    inst->fx->handles, t);
  out->quads_written = t.quadsWritten;
  out->batches_written = t.batchesWritten;
  out->quads_needed = t.quadsNeeded;
  return fits ? GLFX_OK : GLFX_ERR_BUFFER_TOO_SMALL;
}

}  // extern "C"

extern "C" {

// Does nothing when any pointer is null. The result is a left-handed view matrix.
void glfx_look_at(const float eye[3], const float at[3], const float up[3], float view[16]) {
  if (!eye || !at || !up || !view) return;
  const glfx::Vec3 from(eye[0], eye[1], eye[2]), to(at[0], at[1], at[2]);
  const glfx::Matrix m = glfx::MatrixLookAtLH(from, to, glfx::LookAtUp(from, to, glfx::Vec3(up[0], up[1], up[2])));
  std::memcpy(view, m.m, sizeof m.m);
}

// Does nothing when projection is null; the matrix is left-handed.
void glfx_perspective(float fovy, float aspect, float near_z, float far_z, float projection[16]) {
  if (!projection) return;
  const glfx::Matrix m = glfx::MatrixPerspectiveFovLH(fovy, aspect, near_z, far_z);
  std::memcpy(projection, m.m, sizeof m.m);
}

}  // extern "C"
