// The C API as a game uses it: loading and its refusals, textures handed to
// the host, memory through the host's allocator, seeded and timed play,
// quads into the caller's arrays, bounds and placement.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "glfx/emitter_format.h"
#include "glfx/math.h"

namespace {

// Owns one context for the length of a test scope; a null desc asks for the library's defaults.
struct Context {
  glfx_context* ctx = nullptr;
  explicit Context(const glfx_context_desc* desc = nullptr) { EXPECT_EQ(glfx_context_create(desc, &ctx), GLFX_OK); }
  ~Context() { glfx_context_destroy(ctx); }
};

// Sized to the capacity so any live count fits; shrunk to the count the read actually returned.
std::vector<glfx_particle> Particles(const glfx_instance* inst) {
  std::vector<glfx_particle> out(glfx_instance_capacity(inst));
  out.resize(glfx_instance_read_particles(inst, out.data(), static_cast<uint32_t>(out.size())));
  return out;
}

// Compares the particles byte for byte, so two runs match only if every field is bit-identical.
// The empty check keeps memcmp away from the data of empty vectors.
bool Same(const std::vector<glfx_particle>& a, const std::vector<glfx_particle>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// Named by the process id, so test runs in parallel processes do not share a folder.
std::string TempFolder() {
  const std::string dir = std::filesystem::temp_directory_path() / ("glfx-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

TEST(GlfxLoad, RefusalsSayWhatAndWhere) {
  Context c;
  const std::string good = fixtures::Document();
  std::string tooNew = good;
  // 12 is the length of the text "version": 1 with its quotes, so only the digit changes to 9.
  tooNew.replace(tooNew.find("\"version\": 1"), 12, "\"version\": 9");
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t format;
    glfx_result result;
    const char* message;
  };
  // A textureIndex of 2 is out of range because the fixture's table has two entries. Format 7 is
  // no known format, though the bytes themselves are a good document.
  const Case cases[] = {
      {"no JSON", "{not json", 0, GLFX_ERR_PARSE, "spark.glfx: not a JSON document"},
      {"a field out of type", fixtures::Document({{"life", "\"long\""}}), 0, GLFX_ERR_PARSE,
       "spark.glfx: emitters.slots[0].life"},
      {"a texture index outside the table", fixtures::Document({{"textureIndex", "2"}}), 0, GLFX_ERR_PARSE,
       "emitters.slots[0].textureIndex"},
      {"a newer version", tooNew, 0, GLFX_ERR_FILE_TOO_NEW, "version 9 is newer"},
      {"a short emitter file", std::string(100, '\0'), GLFX_FORMAT_EMITTER, GLFX_ERR_PARSE, "120 bytes, not 100"},
      {"an unknown format", good, 7, GLFX_ERR_INVALID_ARG, "unknown format"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    glfx_effect_desc d = glfx_effect_desc();
    d.format = k.format;
    d.name = "spark.glfx";
    // A non-null value that is not a real effect, so the check below shows a refusal writes
    // nullptr back.
    glfx_effect* fx = reinterpret_cast<glfx_effect*>(1);
    glfx_error err;
    EXPECT_EQ(glfx_effect_load_memory(c.ctx, k.bytes.data(), k.bytes.size(), &d, &fx, &err), k.result);
    EXPECT_EQ(fx, nullptr);
    EXPECT_EQ(err.code, static_cast<uint32_t>(k.result));
    EXPECT_NE(std::string(err.message).find(k.message), std::string::npos) << err.message;
  }
  glfx_effect* fx = nullptr;
  glfx_error err;
  EXPECT_EQ(glfx_effect_load_file(c.ctx, "/nonexistent/fire.glfx", &fx, &err), GLFX_ERR_IO);
  EXPECT_STREQ(err.message, "/nonexistent/fire.glfx: cannot be read (No such file or directory)");
  // A named pipe where the effect was is refused at once, never waited on; so is a folder.
  const std::string pipeDir = std::filesystem::temp_directory_path() / ("glfx-fifo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(pipeDir);
  // Mode 0600 restricts the pipe to its owner. Opening a FIFO for reading would block until a
  // writer appears, so the load must refuse it before opening it.
  ASSERT_EQ(::mkfifo((pipeDir + "/fire.glfx").c_str(), 0600), 0);
  EXPECT_EQ(glfx_effect_load_file(c.ctx, (pipeDir + "/fire.glfx").c_str(), &fx, &err), GLFX_ERR_IO);
  EXPECT_EQ(std::string(err.message), pipeDir + "/fire.glfx: cannot be read (not a regular file)");
  EXPECT_EQ(glfx_effect_load_file(c.ctx, pipeDir.c_str(), &fx, &err), GLFX_ERR_IO);
  EXPECT_EQ(std::string(err.message), pipeDir + ": cannot be read (a folder, not a file)");
  std::filesystem::remove_all(pipeDir);
  // A null context is refused even with a good document and no error struct.
  EXPECT_EQ(glfx_effect_load_memory(nullptr, good.data(), good.size(), nullptr, &fx, nullptr), GLFX_ERR_INVALID_ARG);
  EXPECT_STREQ(glfx_result_string(GLFX_ERR_FILE_TOO_NEW), "the effect file is newer than this library reads");
  EXPECT_STREQ(glfx_result_string(static_cast<glfx_result>(99)), "unknown result");
  // The major version sits in the top 16 bits of glfx_version().
  EXPECT_EQ(glfx_version() >> 16, static_cast<uint32_t>(GLFX_VERSION_MAJOR));
}

// A text that is no JSON is refused saying where it stops being JSON: the
// line, the column in characters (both from 1) and what the parser expected.
TEST(GlfxLoad, ASyntaxErrorNamesItsLineAndColumn) {
  Context c;
  const std::string head = "{\n  \"format\": \"glimmerloom-effect\",\n  \"version\": 1,\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // after "spark.glfx: not a JSON document: "
  };
  const Case cases[] = {
      {"truncated", head + "  \"emitters\": {\"count\": 1,", "line 4, column 27: unexpected end of input; expected string literal"},
      {"NaN", head + "  \"globals\": NaN\n}", "line 4, column 14: invalid literal; last read: '\"globals\": N'"},
      {"-Infinity", head + "  \"globals\": -Infinity\n}", "line 4, column 15: invalid number; expected digit after '-'; last read: '-I'"},
      {"a byte that is no UTF-8", head + "  \"name\": \"fe\xFFu\"\n}", "line 4, column 14: invalid string: ill-formed UTF-8 byte; last read: '\"fe<0xFF>'"},
      {"characters before the place count as one", head + "  \"name\": \"\xE7\x82\x8E\xE3\x81\xAE\xE7\xB2\x92\" x\n}", "line 4, column 17: invalid literal; last read: '\"炎の粒\" x'; expected '}'"},
      {"a lone surrogate", head + "  \"name\": \"\\uD800\"\n}", "line 4, column 18: invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\uD800\"'"},
      {"UTF-16", std::string("\xFF\xFE{\0\n\0", 6), "line 1, column 1: invalid literal; last read: '<0xFF>'; the text is UTF-16 or UTF-32, not UTF-8"},
      {"UTF-16 without a byte-order mark", std::string("{\0}\0", 4), "line 1, column 2: unexpected end of input; expected string literal; the text is UTF-16 or UTF-32, not UTF-8"},
      {"a second byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBF{}", "line 1, column 1: invalid literal; last read: '<U+FEFF><0xEF>'"},
      {"trailing garbage", head + "  \"emitters\": {}\n}\n}", "line 6, column 1: unexpected '}'; expected end of input"},
      {"a missing comma", head + "  \"emitters\": {}\n  \"globals\": {}\n}", "line 5, column 3: unexpected string literal; expected '}'"},
      {"a number too large", head + "  \"particle_max\": 1e400\n}", "line 4, column 19: number overflow parsing '1e400'"},
      {"empty", "", "line 1, column 1: unexpected end of input; expected '[', '{', or a literal"},
      {"a long string cut", head + "  \"name\": \"" + std::string(5000, 'a') + "\x01\"}", "line 4, column 5012: invalid string: control character U+0001 (SOH) must be escaped to \\u0001; last read: '...aaaaaaaaaaaaaaaa<U+0001>'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    glfx_effect_desc d = glfx_effect_desc();
    d.name = "spark.glfx";
    glfx_effect* fx = nullptr;
    glfx_error err;
    // Every case is a parse refusal. The message is compared whole: the name from the desc, the
    // fixed prefix, then the place and the parser's words.
    EXPECT_EQ(glfx_effect_load_memory(c.ctx, k.bytes.data(), k.bytes.size(), &d, &fx, &err), GLFX_ERR_PARSE);
    EXPECT_EQ(std::string(err.message), std::string("spark.glfx: not a JSON document: ") + k.message);
  }
  // The same through a file, as the player loads it: the whole fixture cut short.
  const std::string good = fixtures::Document();
  const std::string path = TempFolder() + "/cut.glfx";
  std::ofstream(path, std::ios::binary) << good.substr(0, 100);
  glfx_effect* fx = nullptr;
  glfx_error err;
  EXPECT_EQ(glfx_effect_load_file(c.ctx, path.c_str(), &fx, &err), GLFX_ERR_PARSE);
  EXPECT_EQ(std::string(err.message), path + ": not a JSON document: line 1, column 101: unexpected end of input; expected string literal");
  std::filesystem::remove(path);
}

TEST(GlfxLoad, AnEmitterFilePlaysAsTheSameRecordInADocument) {
  Context c;
  // Builds a binary emitter record and then a JSON document with the same fields and globals, so
  // the two loaders can be compared on their output.
  glfx::EmitterFileData data;
  data.emitter = glfx::DefaultEmitter();
  data.emitter.life = 40;
  data.emitter.speed = glfx::Vec3(0.5f, 2.0f, 0.25f);
  data.gravity = glfx::Vec3(0.0f, -0.02f, 0.0f);
  data.ambient = glfx::Vec3(0.1f, 0.0f, 0.0f);
  std::uint8_t bytes[glfx::EMITTER_FILE_SIZE];
  glfx::EncodeEmitterFile(data, bytes);
  glfx_effect* bin = nullptr;
  ASSERT_EQ(glfx_effect_load_memory(c.ctx, bytes, sizeof bytes, nullptr, &bin, nullptr), GLFX_OK);  // by its size
  glfx_effect* doc = fixtures::Load(c.ctx, fixtures::Document({{"life", "40"}, {"speed", "[0.5, 2, 0.25]"}},
                                                            {{"gravity", "[0, -0.02, 0]"}, {"ambient", "[0.1, 0, 0]"}}));
  // The built-in table, named as the editor names it.
  ASSERT_EQ(glfx_effect_texture_count(bin), 14u);
  glfx_texture_info info;
  ASSERT_EQ(glfx_effect_texture(bin, 1, &info), GLFX_OK);
  EXPECT_STREQ(info.name, "data\\TEXTURE\\effect001.jpg");
  EXPECT_STREQ(info.file, "data/TEXTURE/effect001.jpg");
  EXPECT_EQ(glfx_effect_texture(bin, 14, &info), GLFX_ERR_INVALID_ARG);

  // The same seed on both instances, so identical records must give identical particles.
  glfx_instance_desc d = glfx_instance_desc();
  d.seed = 77;
  glfx_instance *a = nullptr, *b = nullptr;
  ASSERT_EQ(glfx_instance_create(bin, &d, &a), GLFX_OK);
  ASSERT_EQ(glfx_instance_create(doc, &d, &b), GLFX_OK);
  glfx_instance_step(a, 90);
  glfx_instance_step(b, 90);
  EXPECT_EQ(glfx_instance_live_count(a), 39u);
  // Bit-identical particles after 90 updates show that the binary record and the document load
  // into the same effect.
  EXPECT_TRUE(Same(Particles(a), Particles(b)));
  glfx_instance_destroy(a);
  glfx_instance_destroy(b);
  glfx_effect_destroy(bin);
  glfx_effect_destroy(doc);
}

namespace {

// Records every call the library makes into the host, so the test can check textures and memory
// afterwards.
struct Host {
  std::vector<std::string> acquired;  // "name|file|path"
  std::vector<uint64_t> released;
  std::size_t allocations = 0, live = 0, liveBytes = 0;
  bool refuse = false;
};

uint64_t Acquire(const glfx_texture_info* t, void* user) {
  auto* h = static_cast<Host*>(user);
  h->acquired.push_back(std::string(t->name) + "|" + t->file + "|" + t->path);
  // Handles are 1000 plus the acquisition count, so the first texture gets 1001 and the second
  // 1002.
  return 1000 + h->acquired.size();
}
void Release(uint64_t texture, void* user) { static_cast<Host*>(user)->released.push_back(texture); }
void* Alloc(std::size_t size, std::size_t align, void* user) {
  auto* h = static_cast<Host*>(user);
  // With refuse set, every allocation fails, imitating an exhausted host.
  if (h->refuse) return nullptr;
  ++h->allocations;
  ++h->live;
  h->liveBytes += size;
  // aligned_alloc wants the size to be a multiple of the alignment, so it is rounded up; for
  // example, a size of 10 with an align of 8 asks for 16. liveBytes counts the requested size,
  // which is what Free is given back.
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}
// Free gets the size the library allocated with, which is what keeps liveBytes able to return to
// zero.
void Free(void* p, std::size_t size, void* user) {
  auto* h = static_cast<Host*>(user);
  --h->live;
  h->liveBytes -= size;
  std::free(p);
}

}  // namespace

TEST(GlfxHost, TexturesAndMemoryGoThroughTheHostAndPlayingNeverAllocates) {
  Host host;
  glfx_context_desc cd = glfx_context_desc();
  cd.allocator.alloc = Alloc;
  cd.allocator.free = Free;
  cd.allocator.user = &host;
  cd.io.texture_acquire = Acquire;
  cd.io.texture_release = Release;
  cd.io.user = &host;
  const std::string folder = TempFolder();
  const std::string path = folder + "/fire.glfx";
  std::ofstream(path) << fixtures::Document({{"textureIndex", "1"}});
  {
    Context c(&cd);
    glfx_effect* fx = nullptr;
    glfx_error err;
    ASSERT_EQ(glfx_effect_load_file(c.ctx, path.c_str(), &fx, &err), GLFX_OK) << err.message;
    // Both entries of the fixture's table are acquired when the effect loads, not when it is first
    // drawn.
    ASSERT_EQ(host.acquired.size(), 2u);
    // The path is resolved against the folder of the effect file, not against the working
    // directory.
    EXPECT_EQ(host.acquired[1], "t1.png|tex/t1.png|" + folder + "/tex/t1.png");

    glfx_instance* inst = nullptr;
    ASSERT_EQ(glfx_instance_create(fx, nullptr, &inst), GLFX_OK);
    std::vector<glfx_vertex> v(4 * 4096);
    std::vector<glfx_batch> batches(64);
    glfx_quad_output out = glfx_quad_output();
    out.vertices = v.data();
    out.max_quads = 4096;
    out.batches = batches.data();
    out.max_batches = 64;
    glfx_camera cam;
    const float eye[3] = {0, 50, -300}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    glfx_look_at(eye, at, up, cam.view);

    // Everything from stepping to restarting runs between these two counts and must allocate
    // nothing.
    const std::size_t before = host.allocations;
    glfx_instance_step(inst, 150);
    ASSERT_EQ(glfx_instance_advance(inst, 1.0), GLFX_OK);
    ASSERT_EQ(glfx_instance_fill_quads(inst, &cam, &out), GLFX_OK);
    float lo[3], hi[3];
    EXPECT_EQ(glfx_instance_bounds(inst, lo, hi), 1);
    glfx_instance_restart(inst);
    EXPECT_EQ(host.allocations, before);

    ASSERT_EQ(out.batches_written, 1u);
    // The batch carries the handle the host returned for the second acquired texture.
    EXPECT_EQ(batches[0].texture, 1002u);  // the host's handle for texture 1
    EXPECT_EQ(batches[0].texture_index, 1);
    EXPECT_EQ(batches[0].blend, static_cast<uint32_t>(GLFX_BLEND_ADDITIVE));

    glfx_instance_destroy(inst);
    glfx_effect_destroy(fx);
    // Destroying the effect releases both handles, in acquisition order.
    EXPECT_EQ(host.released, (std::vector<uint64_t>{1001, 1002}));

    // The allocator saying no is an answer, not a crash.
    fx = fixtures::Load(c.ctx, fixtures::Document());
    host.refuse = true;
    // A sentinel, so the check below shows a failed create writes nullptr back.
    inst = reinterpret_cast<glfx_instance*>(1);
    EXPECT_EQ(glfx_instance_create(fx, nullptr, &inst), GLFX_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(inst, nullptr);
    const std::string doc = fixtures::Document();
    glfx_effect* none = nullptr;
    EXPECT_EQ(glfx_effect_load_memory(c.ctx, doc.data(), doc.size(), nullptr, &none, nullptr), GLFX_ERR_OUT_OF_MEMORY);
    host.refuse = false;
    glfx_effect_destroy(fx);
  }
  // Once the context is gone, every allocation has been freed with the size it was made with.
  EXPECT_EQ(host.live, 0u);
  EXPECT_EQ(host.liveBytes, 0u);
  std::filesystem::remove_all(folder);

  // Half an allocator is refused.
  glfx_context_desc half = glfx_context_desc();
  half.allocator.alloc = Alloc;
  // Sentinel again: alloc without free must be refused, and ctx written back as nullptr.
  glfx_context* ctx = reinterpret_cast<glfx_context*>(1);
  EXPECT_EQ(glfx_context_create(&half, &ctx), GLFX_ERR_INVALID_ARG);
  EXPECT_EQ(ctx, nullptr);
}

TEST(GlfxPlay, SeedsRepeatAndRestartPlaysAgain) {
  Context c;
  // Auto rotation makes the globals move as well as the emitter, so a matching result also covers
  // rotation state.
  glfx_effect* fx = fixtures::Load(c.ctx, fixtures::Document({{"theta", "300"}}, {{"auto_rotation", "true"},
                                                                                  {"rotation", "[0.1, 0, 0]"}}));
  glfx_instance_desc d = glfx_instance_desc();
  d.seed = 5;
  glfx_instance *a = nullptr, *b = nullptr, *other = nullptr;
  ASSERT_EQ(glfx_instance_create(fx, &d, &a), GLFX_OK);
  ASSERT_EQ(glfx_instance_create(fx, &d, &b), GLFX_OK);
  d.seed = 6;
  ASSERT_EQ(glfx_instance_create(fx, &d, &other), GLFX_OK);
  // Stepping 30 then 40 times must match 70 at once; a different seed must differ.
  glfx_instance_step(a, 70);
  glfx_instance_step(b, 30);
  glfx_instance_step(b, 40);
  glfx_instance_step(other, 70);
  const std::vector<glfx_particle> first = Particles(a);
  EXPECT_TRUE(Same(first, Particles(b)));
  EXPECT_FALSE(Same(first, Particles(other)));
  // A restart with no new seed empties the pool and resets the update count, then the same 70
  // updates repeat the first run exactly.
  glfx_instance_restart(a);
  EXPECT_EQ(glfx_instance_live_count(a), 0u);
  EXPECT_EQ(glfx_instance_updates(a), 0u);
  glfx_instance_step(a, 70);
  EXPECT_TRUE(Same(first, Particles(a)));
  glfx_instance_destroy(a);
  glfx_instance_destroy(b);
  glfx_instance_destroy(other);
  glfx_effect_destroy(fx);
}

TEST(GlfxPlay, AdvanceRunsWholeUpdatesAndCarriesTheRest) {
  Context c;
  glfx_effect* fx = fixtures::Load(c.ctx, fixtures::Document());
  struct Case {
    const char* what;
    std::vector<double> seconds;
    float scale;
    bool paused;
    uint64_t updates;
  };
  // One update is 0.016 s, so 2 s is exactly 125 updates. For example, 0.010 + 0.010 = 0.020 runs
  // one update and carries 0.004. Sixty frames of 1/60 s make 1 s: 62 updates use 0.992 s and
  // 0.008 s is carried. A scale of 0 in the desc plays at normal speed here, and half speed turns
  // 0.032 s into one update.
  const Case cases[] = {
      {"one update", {0.016}, 0, false, 1},
      {"a remainder carried", {0.010, 0.010}, 0, false, 1},
      {"sixty frames of 1/60 s", std::vector<double>(60, 1.0 / 60.0), 0, false, 62},
      {"2 s", {2.0}, 0, false, 125},
      {"half speed", {0.016, 0.016}, 0.5f, false, 1},
      {"paused", {1.0}, 0, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    glfx_instance_desc d = glfx_instance_desc();
    d.time_scale = k.scale;
    glfx_instance* inst = nullptr;
    ASSERT_EQ(glfx_instance_create(fx, &d, &inst), GLFX_OK);
    glfx_instance_set_paused(inst, k.paused);
    for (double s : k.seconds) ASSERT_EQ(glfx_instance_advance(inst, s), GLFX_OK);
    EXPECT_EQ(glfx_instance_updates(inst), k.updates);
    // A negative or NaN time and a negative scale are refused on every instance, paused or not.
    EXPECT_EQ(glfx_instance_advance(inst, -0.5), GLFX_ERR_INVALID_ARG);
    EXPECT_EQ(glfx_instance_advance(inst, NAN), GLFX_ERR_INVALID_ARG);
    EXPECT_EQ(glfx_instance_set_time_scale(inst, -1.0f), GLFX_ERR_INVALID_ARG);
    glfx_instance_destroy(inst);
  }
  glfx_effect_destroy(fx);
}

TEST(GlfxQuads, ArraysTooSmallGetWholeQuadsAndTheCountNeeded) {
  Context c;
  glfx_effect* fx = fixtures::Load(c.ctx, fixtures::Document());
  glfx_instance* inst = nullptr;
  ASSERT_EQ(glfx_instance_create(fx, nullptr, &inst), GLFX_OK);
  glfx_instance_step(inst, 120);
  // The default fixture emitter has 99 particles alive after 120 updates, more than the small
  // arrays below can hold.
  ASSERT_EQ(glfx_instance_live_count(inst), 99u);
  glfx_camera cam;
  const float eye[3] = {0, 50, -300}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  glfx_look_at(eye, at, up, cam.view);
  std::vector<glfx_vertex> v(40);
  glfx_batch batch;
  struct Case {
    uint32_t quads, batches, written;
  };
  // Ten quads with one batch writes 10 whole quads. With no batch room or no quad room, nothing is
  // written. In every case quads_needed reports all 99, so the caller can size its arrays and try
  // again.
  for (const Case& k : {Case{10, 1, 10}, Case{10, 0, 0}, Case{0, 1, 0}}) {
    glfx_quad_output out = glfx_quad_output();
    out.vertices = v.data();
    out.max_quads = k.quads;
    out.batches = &batch;
    out.max_batches = k.batches;
    EXPECT_EQ(glfx_instance_fill_quads(inst, &cam, &out), GLFX_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(out.quads_written, k.written);
    EXPECT_EQ(out.quads_needed, 99u);
    if (k.written) EXPECT_EQ(batch.quad_count, k.written);
  }
  // A view that cannot be inverted faces nothing.
  glfx_camera flat = glfx_camera();
  glfx_quad_output out = glfx_quad_output();
  EXPECT_EQ(glfx_instance_fill_quads(inst, &flat, &out), GLFX_ERR_INVALID_ARG);
  glfx_instance_destroy(inst);
  glfx_effect_destroy(fx);
}

TEST(GlfxQuads, BoundsHoldEveryCornerWhereverTheInstanceIsPlaced) {
  Context c;
  glfx_effect* fx = fixtures::Load(c.ctx, fixtures::Document({{"radius", "3"}, {"speed", "[2, 1, 0.5]"}}));
  glfx_instance* inst = nullptr;
  ASSERT_EQ(glfx_instance_create(fx, nullptr, &inst), GLFX_OK);
  glfx_instance_step(inst, 80);
  glfx_camera cam;
  const float eye[3] = {-120, 80, -90}, at[3] = {10, 0, 5}, up[3] = {0, 1, 0};
  glfx_look_at(eye, at, up, cam.view);
  std::vector<glfx_vertex> v(4 * 100);
  std::vector<glfx_batch> b(100);
  // A quarter turn about +Y (x goes to -z), then a move.
  const float turn[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  const float at1[3] = {100, -20, 7};
  for (int placed = 0; placed < 2; ++placed) {
    // The second pass places the instance; bounds and vertices must both follow the placement.
    if (placed) glfx_instance_place(inst, at1, turn);
    glfx_quad_output out = glfx_quad_output();
    out.vertices = v.data();
    out.max_quads = 100;
    out.batches = b.data();
    out.max_batches = 100;
    ASSERT_EQ(glfx_instance_fill_quads(inst, &cam, &out), GLFX_OK);
    float lo[3], hi[3];
    ASSERT_EQ(glfx_instance_bounds(inst, lo, hi), 1);
    for (uint32_t i = 0; i < 4 * out.quads_written; ++i)
      for (int k = 0; k < 3; ++k) {
        // Bounds cover the quad corners, not just particle centres, so the particle radius counts.
        EXPECT_GE(v[i].pos[k], lo[k]);
        EXPECT_LE(v[i].pos[k], hi[k]);
      }
    if (placed) {
      // The first particle's centre, turned and moved.
      glfx_particle p;
      ASSERT_EQ(glfx_instance_read_particles(inst, &p, 1), 1u);
      // Corners 0 and 3 are taken as opposite corners, so their midpoint is the quad's centre.
      // With the turn, world x is p.z + 100 and world z is -p.x + 7.
      const float cx = (v[0].pos[0] + v[3].pos[0]) / 2, cz = (v[0].pos[2] + v[3].pos[2]) / 2;
      EXPECT_NEAR(cx, p.position[2] + 100, 1e-3);
      EXPECT_NEAR(cz, -p.position[0] + 7, 1e-3);
    }
  }
  glfx_instance_destroy(inst);
  glfx_effect_destroy(fx);
}

namespace {

// A world point as the view sees it (row vectors: p * M).
glfx::Vec3 Seen(const float view[16], const glfx::Vec3& p) {
  // Multiplies the row vector (x, y, z, 1) by the matrix, keeping only the first three columns.
  return {p.x * view[0] + p.y * view[4] + p.z * view[8] + view[12], p.x * view[1] + p.y * view[5] + p.z * view[9] + view[13],
          p.x * view[2] + p.y * view[6] + p.z * view[10] + view[14]};
}

}  // namespace

// Looking straight down (or up) along +Y, the view takes +Z as its up axis
// (-Z looking up), as a camera facing +Z tilted onto the point: the picture
// has +X on its right, and the squares face it. Every other view is exactly
// the plain look-at, however close to straight down.
TEST(GlfxCamera, AViewAlongUpTakesAnotherUpAxisAndEveryOtherViewIsUnchanged) {
  const float up[3] = {0, 1, 0};
  struct Case {
    float eyeY;
    float topZ;  // the sign of world +Z on the picture's vertical
  };
  // An eye 10 above or below the origin, looking at it with +Y as up, where the plain look-at has
  // no defined right axis.
  for (const Case& k : {Case{10, 1}, Case{-10, -1}}) {
    SCOPED_TRACE(k.eyeY);
    const float eye[3] = {0, k.eyeY, 0}, at[3] = {0, 0, 0};
    float view[16];
    glfx_look_at(eye, at, up, view);
    for (const float e : view) ASSERT_TRUE(std::isfinite(e));
    const glfx::Vec3 centre = Seen(view, {0, 0, 0}), right = Seen(view, {1, 0, 0}), ahead = Seen(view, {0, 0, 1});
    EXPECT_NEAR(centre.x, 0, 1e-6f);
    EXPECT_NEAR(centre.y, 0, 1e-6f);
    // The origin lies straight ahead at the eye's distance of 10.
    EXPECT_NEAR(centre.z, 10, 1e-5f);
    EXPECT_NEAR(right.x, 1, 1e-6f);
    EXPECT_NEAR(ahead.y, k.topZ, 1e-6f);
  }
  // Near straight down, and ordinary views: the same bits as the plain look-at.
  const float eyes[][3] = {{0, 10, -1e-6f}, {1e-6f, 10, 0}, {0, 12, -50}, {-120, 80, -90}, {5, -3, 2}};
  for (const auto& e : eyes) {
    const float at[3] = {0, 0, 0};
    float view[16];
    glfx_look_at(e, at, up, view);
    const glfx::Matrix plain = glfx::MatrixLookAtLH({e[0], e[1], e[2]}, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(std::memcmp(view, plain.m, sizeof view), 0) << e[0] << "," << e[1] << "," << e[2];
  }

  // The squares of an instance seen from straight above face the camera.
  Context c;
  glfx_effect* fx = fixtures::Load(c.ctx, fixtures::Document());
  glfx_instance* inst = nullptr;
  ASSERT_EQ(glfx_instance_create(fx, nullptr, &inst), GLFX_OK);
  glfx_instance_step(inst, 60);
  glfx_camera cam;
  const float eye[3] = {0, 200, 0}, at[3] = {0, 0, 0};
  glfx_look_at(eye, at, up, cam.view);
  // Arrays sized to the live count, so every particle fits and the call returns OK.
  std::vector<glfx_vertex> v(4 * glfx_instance_live_count(inst));
  glfx_batch b[4];
  glfx_quad_output out = glfx_quad_output();
  out.vertices = v.data();
  out.max_quads = glfx_instance_live_count(inst);
  out.batches = b;
  out.max_batches = 4;
  ASSERT_EQ(glfx_instance_fill_quads(inst, &cam, &out), GLFX_OK);
  ASSERT_GT(out.quads_written, 0u);
  // Flat on the ground: the corners of a square differ in x and z, not in y.
  float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int corner = 0; corner < 4; ++corner)
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::fmin(low[axis], v[corner].pos[axis]);
      high[axis] = std::fmax(high[axis], v[corner].pos[axis]);
    }
  EXPECT_GT(high[0] - low[0], 0.1f);
  EXPECT_NEAR(high[1] - low[1], 0.0f, 1e-4f);
  EXPECT_GT(high[2] - low[2], 0.1f);
  glfx_instance_destroy(inst);
  glfx_effect_destroy(fx);
}

// What a camera cannot look between, and what it can.
TEST(GlfxCamera, PointsACameraCannotLookBetweenAreTold) {
  using glfx::LookFault;
  const float inf = INFINITY;
  struct Case {
    glfx::Vec3 eye, at;
    LookFault fault;
  };
  // 1e30 minus -1e30 still fits in a float; 3e38 minus -3e38 does not. The eye at 3e38 on every
  // axis is itself finite but overflows the view's translation. A gap of 1e-30 is counted as the
  // same point.
  const Case cases[] = {
      {{0, 10, 0}, {0, 0, 0}, LookFault::None},                // straight down
      {{0, 12, -50}, {0, 0, 0}, LookFault::None},              // the start camera
      {{1e30f, 0, 0}, {-1e30f, 0, 0}, LookFault::None},        // far apart, still a number
      {{3e38f, 0, 0}, {-3e38f, 0, 0}, LookFault::Overflow},    // their difference overflows
      {{3e38f, 3e38f, 3e38f}, {0, 0, 0}, LookFault::Overflow}, // the view's translation overflows
      {{1, 2, 3}, {1, 2, 3}, LookFault::SamePoint},
      {{0, 0, 0}, {1e-30f, 0, 0}, LookFault::SamePoint},       // too close to tell a direction
      {{inf, 0, 0}, {0, 0, 0}, LookFault::NotFinite},
      {{0, 0, 0}, {0, NAN, 0}, LookFault::NotFinite},
  };
  // FindLookFault is checked without building a view, so each case names exactly one fault or
  // None.
  for (const Case& k : cases)
    EXPECT_EQ(glfx::FindLookFault(k.eye, k.at), k.fault)
        << k.eye.x << "," << k.eye.y << "," << k.eye.z << " -> " << k.at.x << "," << k.at.y << "," << k.at.z;
}
