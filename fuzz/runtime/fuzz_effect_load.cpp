// The runtime's loader from memory, as a game feeds it bytes from a pack
// file: any bytes, as an effect document, an emitter file or either. Each is
// refused with a code and a terminated message and no effect, or loads into
// an effect that plays, bounds and fills quads without a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <glimmerloom/glfx.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static glfx_context* ctx = [] {
    glfx_context* c = nullptr;
    glfx_context_create(nullptr, &c);
    return c;
  }();
  // The first byte picks the format the caller claims.
  glfx_effect_desc desc = glfx_effect_desc();
  if (size > 0) {
    desc.format = data[0] % 3;
    ++data;
    --size;
  }
  glfx_effect* fx = reinterpret_cast<glfx_effect*>(1);
  glfx_error err;
  std::memset(err.message, 'x', sizeof err.message);
  const glfx_result r = glfx_effect_load_memory(ctx, data, size, &desc, &fx, &err);
  if (r != GLFX_OK) {
    if (fx != nullptr || err.code != static_cast<std::uint32_t>(r) || std::memchr(err.message, 0, sizeof err.message) == nullptr)
      __builtin_trap();
    return 0;
  }
  glfx_instance_desc id = glfx_instance_desc();
  id.max_particles = 256;
  glfx_instance* inst = nullptr;
  if (glfx_instance_create(fx, &id, &inst) == GLFX_OK) {
    glfx_instance_step(inst, 40);
    static std::vector<glfx_vertex> vertices(4 * 256);
    static std::vector<float> normals(12 * 256);
    glfx_batch batches[16];
    glfx_quad_output out = glfx_quad_output();
    out.vertices = vertices.data();
    out.normals = normals.data();
    out.max_quads = 256;
    out.batches = batches;
    out.max_batches = 16;
    glfx_camera cam;
    const float eye[3] = {0, 50, -300}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    glfx_look_at(eye, at, up, cam.view);
    glfx_instance_fill_quads(inst, &cam, &out);
    float lo[3], hi[3];
    glfx_instance_bounds(inst, lo, hi);
    glfx_instance_destroy(inst);
  }
  glfx_effect_destroy(fx);
  return 0;
}
