// The runtime's camera-facing squares against the editor's own drawing of
// the same pool: every corner, colour, texture coordinate and (lit) normal
// the device records for DrawParticle is what the runtime fills, bit for bit.
#include <cstring>
#include <vector>

#include "glfx/quads.h"
#include "particle/effect_instance.h"
#include "tests/particle/particle_fixture.h"

namespace {

// D3DCOLOR (ARGB) to the runtime's rgba8 with R in the lowest byte.
std::uint32_t ArgbToRgba(std::uint32_t c) {
  return ((c >> 16) & 0xFFu) | (c & 0xFF00u) | ((c & 0xFFu) << 16) | (c & 0xFF000000u);
}

}  // namespace

TEST_F(ParticleCoreTest, RuntimeQuadsAreTheEditorsDrawnSquares) {
  struct Case {
    const char* what;
    D3DXVECTOR3 rotation;
    bool autoRotation, lighting;
    D3DXVECTOR3 eye, at;
  };
  const Case cases[] = {
      {"start camera, no rotation", {0, 0, 0}, false, false, {0, 50, -300}, {0, 0, 0}},
      {"camera from above and aside", {0, 0, 0}, false, true, {-170, 240, 90}, {12, 3, -40}},
      {"own rotation", {0.3f, -1.2f, 2.0f}, false, true, {40, 10, -200}, {0, 20, 0}},
      {"automatic rotation", {0.05f, 0.02f, -0.07f}, true, false, {0, 300, -10}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InitParticle();
    g_vecRotation = c.rotation;
    g_bAutoRotation = c.autoRotation;
    g_bLighting = c.lighting;
    g_vecGravity = D3DXVECTOR3(0.0f, -0.01f, 0.0f);
    OnlyEmitter0([](EMITTER& e) {
      e.speed = D3DXVECTOR3(1.5f, 2.0f, 0.5f);
      e.radius = 7.25f;
      e.color = D3DXCOLOR(1.4f, 0.3f, -0.2f, 0.9f);  // clamped when drawn
    });
    Emitter(1) = Emitter(0);
    Emitter(1).textureIndex = 3;
    Emitter(1).center = D3DXVECTOR3(30.0f, -4.0f, 11.0f);
    PlaceCamera(c.eye, c.at, 45.0f);
    for (int i = 0; i < 60; ++i) Step();

    device->BeginScene();
    DrawParticle();
    device->EndScene();
    const GfxFrame& f = device->Recorded();

    const int live = GetLiveParticleCount();
    ASSERT_EQ(f.vertices.size(), 4u * live);
    std::vector<glfx_vertex> vertices(4 * live);
    std::vector<float> normals(12 * live);
    std::vector<glfx_batch> batches(live);
    glfx::QuadTarget t;
    t.vertices = vertices.data();
    t.normals = normals.data();
    t.maxQuads = live;
    t.batches = batches.data();
    t.maxBatches = live;
    glfx::Matrix billboard;
    ASSERT_TRUE(glfx::BillboardMatrix(GetCameraState().view, billboard));
    ASSERT_TRUE(glfx::FillQuads(GetLiveInstance(), billboard, g_nTextureCount, nullptr, t));
    ASSERT_EQ(t.quadsWritten, static_cast<std::uint32_t>(live));
    for (int i = 0; i < 4 * live; ++i) {
      const GfxVertex& d = f.vertices[i];
      const glfx_vertex& q = vertices[i];
      ASSERT_EQ(q.pos[0], d.x) << "vertex " << i;
      ASSERT_EQ(q.pos[1], d.y) << "vertex " << i;
      ASSERT_EQ(q.pos[2], d.z) << "vertex " << i;
      ASSERT_EQ(q.uv[0], d.u);
      ASSERT_EQ(q.uv[1], d.v);
      ASSERT_EQ(q.rgba, ArgbToRgba(d.color));
      if (c.lighting) {
        ASSERT_EQ(normals[3 * i], d.nx) << "vertex " << i;
        ASSERT_EQ(normals[3 * i + 1], d.ny);
        ASSERT_EQ(normals[3 * i + 2], d.nz);
      }
    }
    // The two emitters alternate in the pool, so every quad starts a batch of its own texture.
    ASSERT_EQ(t.batchesWritten, static_cast<std::uint32_t>(live));
    EXPECT_EQ(batches[0].texture_index, 0);
    EXPECT_EQ(batches[1].texture_index, 3);
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}
