// Instances share only their read-only effect: two stepped on two threads
// play exactly as the same two stepped one after the other.
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"

TEST(GlfxThreads, InstancesSteppedInParallelPlayAsInTurn) {
  glfx_context* ctx = nullptr;
  ASSERT_EQ(glfx_context_create(nullptr, &ctx), GLFX_OK);
  glfx_effect* fx = fixtures::Load(ctx, fixtures::Document({{"theta", "200"}, {"life", "300"}},
                                                         {{"gravity", "[0, -0.001, 0]"}, {"auto_rotation", "true"},
                                                          {"rotation", "[0.01, 0.02, 0]"}}));
  // Builds one instance from the shared effect with the given seed and steps it 400 times, one
  // update each. After every step it refills the same quad buffer, so `quads` ends with only the
  // last update's vertices. It then reads the live particles into `out`, trims `out` to the count
  // returned, and destroys the instance.
  auto play = [fx](uint32_t seed, std::vector<glfx_particle>& out, std::vector<glfx_vertex>& quads) {
    glfx_instance_desc d = glfx_instance_desc();
    d.seed = seed;
    glfx_instance* inst = nullptr;
    glfx_instance_create(fx, &d, &inst);
    glfx_camera cam;
    const float eye[3] = {0, 50, -300}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    glfx_look_at(eye, at, up, cam.view);
    // Four vertices per quad, room for 4096 quads.
    quads.resize(4 * 4096);
    for (int i = 0; i < 400; ++i) {
      glfx_instance_step(inst, 1);
      glfx_quad_output o = glfx_quad_output();
      glfx_batch b[4];
      o.vertices = quads.data();
      o.max_quads = 4096;
      o.batches = b;
      o.max_batches = 4;
      glfx_instance_fill_quads(inst, &cam, &o);
    }
    out.resize(4096);
    out.resize(glfx_instance_read_particles(inst, out.data(), 4096));
    glfx_instance_destroy(inst);
  };
  std::vector<glfx_particle> inTurn[2], parallel[2];
  std::vector<glfx_vertex> quadsInTurn[2], quadsParallel[2];
  // The reference run: seeds 1 and 2 played one after the other on this thread.
  play(1, inTurn[0], quadsInTurn[0]);
  play(2, inTurn[1], quadsInTurn[1]);
  // The same seeds on two threads at once. Each thread writes only its own vectors, so `fx` is the
  // only object both touch.
  std::thread t0([&] { play(1, parallel[0], quadsParallel[0]); });
  std::thread t1([&] { play(2, parallel[1], quadsParallel[1]); });
  t0.join();
  t1.join();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(inTurn[i].size(), parallel[i].size());
    // Particles and last-update quads must match byte for byte, so any state shared between
    // instances would show here.
    EXPECT_EQ(0, std::memcmp(inTurn[i].data(), parallel[i].data(), inTurn[i].size() * sizeof(glfx_particle)));
    EXPECT_EQ(0, std::memcmp(quadsInTurn[i].data(), quadsParallel[i].data(), quadsInTurn[i].size() * sizeof(glfx_vertex)));
  }
  EXPECT_EQ(inTurn[0].size(), 299u);  // life 300: one born and one freed every update
  glfx_effect_destroy(fx);
  glfx_context_destroy(ctx);
}
