// The particle runtime as a game drives it, through its C API alone: many
// instances of an effect whose 32 emitters keep a 4096-slot pool full, each
// stepped one update and its quads filled, for 4,096 particles up to
// 1,048,576. Each iteration also copies, with memcpy, as many bytes as the
// fill writes (four 24-byte vertices a particle), so the fill is weighed
// against the memory traffic it cannot avoid, in the same run. The counters
// are the thread's processor time in nanoseconds a particle: `step_ns`,
// `fill_ns`, `copy_ns`, and `fill_per_copy`, the ratio of the last two.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>

#include <glimmerloom/glfx.h>

namespace {

// 32 emitters in use, each the editor's default but with a life of 200
// updates (32 x 199 > 4096, so deaths are refilled at once), all with one
// texture or over `textures` of them in turn (then neighbouring slots hold
// different textures and every quad is a batch of its own).
std::string FullPoolDocument(int textures, bool autoRotation) {
  std::string slots;
  for (int i = 0; i < 32; ++i) {
    if (i > 0) slots += ", ";
    slots += "{\"inUse\": 1, \"center\": [0, 0, 0], \"speed\": [1, 1, 1], \"velocity\": [1, 1, 1], "
             "\"color\": [0.5, 0.2, 0.8, 1], \"radius\": 5, \"theta\": 628, \"theta_offset\": 0, "
             "\"phy\": 628, \"phy_offset\": 0, \"life\": 200, \"textureIndex\": " +
             std::to_string(i % textures) + ", \"reserved\": [0, 0, 0]}";
  }
  std::string table;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) table += ", ";
    table += "{\"file\": \"t" + std::to_string(i) + ".png\", \"name\": \"t" + std::to_string(i) + ".png\"}";
  }
  return std::string("{\"format\": \"glimmerloom-effect\", \"version\": 1, \"emitters\": {\"count\": 32, "
                     "\"edit_index\": 0, \"slots\": [") +
         slots +
         "]}, \"globals\": {\"gravity\": [0, 0, 0], \"ambient\": [0, 0, 0], \"rotation\": [0.01, 0.02, 0.03], "
         "\"add\": true, \"sub\": false, \"auto_rotation\": " +
         (autoRotation ? "true" : "false") +
         ", \"lighting\": false}, \"scene\": {\"dome\": {\"position\": [0, 0, 0], \"radius\": 200, "
         "\"divisions\": 10}, \"field\": {\"corner\": [-250, 0, 250], \"rows\": 50, \"columns\": 50, "
         "\"block_size\": 10}, \"wall\": {\"corner\": [-250, 250, 250], \"rows\": 50, \"columns\": 50, "
         "\"block_size\": 10}, \"clear_color\": [0.75, 0.75, 0.75, 0]}, \"textures\": [" + table + "]}";
}

// The thread's processor time in nanoseconds: on a shared machine the wall
// clock of a phase also holds whatever ran while this thread waited.
double ThreadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

struct Runtime {
  glfx_context* ctx = nullptr;
  glfx_effect* fx = nullptr;
  std::vector<glfx_instance*> instances;

  bool Start(int count, int textures, bool autoRotation, std::string& error) {
    if (glfx_context_create(nullptr, &ctx) != GLFX_OK) return error = "no context", false;
    const std::string doc = FullPoolDocument(textures, autoRotation);
    glfx_error err{};
    if (glfx_effect_load_memory(ctx, doc.data(), doc.size(), nullptr, &fx, &err) != GLFX_OK) {
      error = err.message;
      return false;
    }
    for (int i = 0; i < count; ++i) {
      glfx_instance_desc desc{};
      desc.seed = static_cast<std::uint32_t>(i + 1);
      glfx_instance* inst = nullptr;
      if (glfx_instance_create(fx, &desc, &inst) != GLFX_OK) return error = "no instance", false;
      instances.push_back(inst);
      glfx_instance_step(inst, 300);  // full: 128 updates fill it, the rest settle the deaths
    }
    return true;
  }
  ~Runtime() {
    for (glfx_instance* inst : instances) glfx_instance_destroy(inst);
    glfx_effect_destroy(fx);
    glfx_context_destroy(ctx);
  }
};

// Arguments: pool slots in all (a multiple of 4096); the textures the
// emitters take in turn; 1: the effect turns every particle each update, so
// no two neighbours share a rotation and the fill takes its slower path.
void BM_RuntimeStepFill(benchmark::State& state) {
  const int instances = static_cast<int>(state.range(0) / 4096);
  Runtime rt;
  std::string error;
  if (!rt.Start(instances, static_cast<int>(state.range(1)), state.range(2) != 0, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::uint64_t live = 0;
  for (glfx_instance* inst : rt.instances) live += glfx_instance_live_count(inst);

  // One vertex array per instance, as a renderer keeps one buffer per
  // effect, laid end to end, with room for a batch a quad (the most there can
  // be); the copy moves what was filled into another such array, as an
  // upload into a mapped buffer would.
  const std::uint32_t maxQuads = 4096;
  std::vector<glfx_vertex> vertices(static_cast<std::size_t>(instances) * maxQuads * 4);
  std::vector<glfx_batch> batches(static_cast<std::size_t>(instances) * maxQuads);
  std::vector<glfx_vertex> to(vertices.size());

  glfx_camera camera{};
  const float eye[3] = {0.0f, 100.0f, -300.0f}, at[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
  glfx_look_at(eye, at, up, camera.view);

  double stepNs = 0, fillNs = 0, copyNs = 0;
  std::uint64_t filled = 0, copied = 0;
  for (auto _ : state) {
    const double t0 = ThreadNanoseconds();
    for (glfx_instance* inst : rt.instances) glfx_instance_step(inst, 1);
    const double t1 = ThreadNanoseconds();
    std::uint64_t quads = 0;
    for (int i = 0; i < instances; ++i) {
      glfx_quad_output out{};
      out.vertices = vertices.data() + static_cast<std::size_t>(i) * maxQuads * 4;
      out.max_quads = maxQuads;
      out.batches = batches.data() + static_cast<std::size_t>(i) * maxQuads;
      out.max_batches = maxQuads;
      glfx_instance_fill_quads(rt.instances[i], &camera, &out);
      quads += out.quads_written;
    }
    benchmark::DoNotOptimize(vertices.data());
    const double t2 = ThreadNanoseconds();
    const std::size_t bytes = quads * 4 * sizeof(glfx_vertex);
    std::memcpy(to.data(), vertices.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    const double t3 = ThreadNanoseconds();
    stepNs += t1 - t0;
    fillNs += t2 - t1;
    copyNs += t3 - t2;
    filled += quads;
    copied += bytes;
  }
  // Every step leaves the pool full but for the few slots freed by deaths
  // that update, so the quads filled after it count the particles stepped.
  const double particles = static_cast<double>(filled);
  state.counters["live"] = static_cast<double>(live);
  state.counters["step_ns"] = stepNs / particles;
  state.counters["fill_ns"] = fillNs / particles;
  state.counters["copy_ns"] = copyNs / particles;
  state.counters["fill_per_copy"] = fillNs / copyNs;
  state.counters["copy_GBps"] = static_cast<double>(copied) / copyNs;
}
BENCHMARK(BM_RuntimeStepFill)
    ->ArgNames({"particles", "textures", "turning"})
    ->Args({4096, 1, 0})
    ->Args({65536, 1, 0})
    ->Args({1048576, 1, 0})
    ->Args({65536, 4, 0})
    ->Args({65536, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
