/*
 * Exercises GfxDevice, a Direct3D 9-style device that records draws into Recorded() instead of
 * rendering them: vertices, 32-bit indices, commands and the states they refer to. Strips become
 * triangle lists, and a draw whose state matches the previous command joins it, with the world
 * transform applied to its vertices on the CPU. When blending is additive without depth writes,
 * draws are regrouped by texture. Draws are accepted only between BeginScene and EndScene, so the
 * fixture opens a scene in SetUp. Present empties the recording and moves its totals into
 * LastFrameStats.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gfx/gfx.h"

namespace {

// Field order follows the FVF bits: position, normal, diffuse, one UV pair. sizeof(Vtx) is the
// stride given to every draw.
struct Vtx {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR col;
  float u, v;
};
constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A quad as a 4-vertex strip, like one particle.
std::vector<Vtx> Quad(float r) {
  // Corners are top-left, top-right, bottom-left, bottom-right, so the strip's triangles are 0,1,2
  // and 1,2,3 (wound 2,1,3). Each vertex is r from the centre on both axes, with normal -z and
  // colour white.
  return {{-r, r, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0},
          {r, r, 0, 0, 0, -1, 0xFFFFFFFF, 1, 0},
          {-r, -r, 0, 0, 0, -1, 0xFFFFFFFF, 0, 1},
          {r, -r, 0, 0, 0, -1, 0xFFFFFFFF, 1, 1}};
}

// Only the fourth-row entries _41, _42, _43 are set, where D3D's row-vector matrices hold the
// translation.
D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

class GfxDeviceTest : public ::testing::Test {
 protected:
  GfxDevice* dev = new GfxDevice();
  // SetUp sets the vertex format and opens the scene so each test can draw at once; a failed
  // BeginScene stops the test.
  void SetUp() override {
    dev->SetFVF(FVF);
    ASSERT_EQ(dev->BeginScene(), S_OK);
  }
  void TearDown() override { dev->Release(); }
  // The pointers refer into the device's recording, so they are read before the frame is
  // presented.
  std::vector<const GfxCommand*> Draws() const {
    std::vector<const GfxCommand*> out;
    for (const GfxCommand& c : dev->Recorded().commands)
      if (c.kind == GfxCommandKind::Draw) out.push_back(&c);
    return out;
  }
};

TEST_F(GfxDeviceTest, StripBecomesListKeepingWindingAndDroppingDegenerates) {
  // 0,1,2 / 1,3,2 is a quad; repeating 3 and 4 joins a second quad 4..7 the grid-strip way.
  std::vector<Vtx> v = Quad(1);
  for (const Vtx& q : Quad(2)) v.push_back(q);
  const std::uint16_t idx[] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7};
  GfxIndexBuffer* ib = nullptr;
  ASSERT_EQ(dev->CreateIndexBuffer(sizeof idx, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
  void* p = nullptr;
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  GfxVertexBuffer* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(static_cast<UINT>(v.size() * sizeof(Vtx)), 0, FVF, D3DPOOL_MANAGED, &vb, nullptr), S_OK);
  vb->Lock(0, 0, &p, 0);
  std::memcpy(p, v.data(), v.size() * sizeof(Vtx));
  vb->Unlock();
  dev->SetStreamSource(0, vb, 0, sizeof(Vtx));
  dev->SetIndices(ib);
  // Eight strip triangles: (0,1,2); (1,2,3), flipped to (2,1,3) to keep winding; four degenerate
  // ones from the repeated 3 and 4, dropped; (4,5,6); and (5,6,7), flipped to (6,5,7).
  ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 8, 0, 8), S_OK);
  // The recorded indices are 32-bit even though the buffer held 16-bit ones.
  const std::vector<std::uint32_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  EXPECT_EQ(dev->Recorded().indices, expected);
  vb->Release();
  ib->Release();
}

TEST_F(GfxDeviceTest, ConsecutiveDrawsShareABatchWithWorldAppliedOnTheCpu) {
  const std::vector<Vtx> quad = Quad(5);
  GfxTexture* a = nullptr;
  GfxTexture* b = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &a, nullptr), S_OK);
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &b, nullptr), S_OK);
  for (int i = 0; i < 3; ++i) {
    // Each quad has a different world matrix, yet all three join one command because the
    // translation is baked into their vertices.
    const D3DXMATRIX world = Translation(10.0f * static_cast<float>(i), 0, 0);
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->SetTexture(0, a);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vtx)), S_OK);
  }
  dev->SetTexture(0, b);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vtx));
  dev->SetTexture(0, a);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vtx));

  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 3u);  // a a a | b | a: order is kept, so the last one cannot join the first
  EXPECT_EQ(draws[0]->mergedDraws, 3u);
  // 18 = 3 quads × 2 triangles × 3 indices.
  EXPECT_EQ(draws[0]->indexCount, 18u);
  // drawCalls counts every accepted call (5), while commands count batches (3).
  EXPECT_EQ(dev->Recorded().drawCalls, 5u);
  // Vertices are appended four per quad, so vertex 8 is the third quad's top-left corner: x = -5
  // moved by 20.
  EXPECT_EQ(dev->Recorded().vertices[8].x, 20.0f - 5.0f);  // third quad, first corner
  EXPECT_EQ(dev->Recorded().states[draws[0]->state].texture, a);
  EXPECT_EQ(dev->Recorded().states[draws[1]->state].texture, b);

  // Released while the frame still draws them: they live until the frame is presented.
  a->Release();
  b->Release();
  dev->SetTexture(0, nullptr);
  dev->EndScene();
  dev->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(dev->LastFrameStats().drawCalls, 5u);
  EXPECT_EQ(dev->LastFrameStats().batches, 3u);
  // Present empties the commands and reports this frame's totals in LastFrameStats.
  EXPECT_TRUE(dev->Recorded().commands.empty());
}

TEST_F(GfxDeviceTest, MergingCanBeSwitchedOff) {
  // With merging off, each call is its own command even with identical state.
  dev->SetDrawMerging(false);
  const std::vector<Vtx> quad = Quad(1);
  for (int i = 0; i < 4; ++i) dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vtx));
  EXPECT_EQ(Draws().size(), 4u);
}

TEST_F(GfxDeviceTest, StateChangeSplitsABatch) {
  const std::vector<Vtx> quad = Quad(1);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vtx));
  dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vtx));
  dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vtx));
  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(dev->Recorded().states[draws[1]->state].zWrite, 0u);
  // Turning z-writes back on does not let the third draw rejoin the first, because the second lies
  // between them.
  EXPECT_EQ(dev->Recorded().states[draws[2]->state].zWrite, 1u);
}

TEST_F(GfxDeviceTest, DrawsThatWouldReadOutsideTheirBuffersAreRefused) {
  GfxVertexBuffer* vb = nullptr;
  // The vertex buffer holds 4 vertices, and the index buffer 6 16-bit indices.
  dev->CreateVertexBuffer(4 * sizeof(Vtx), 0, FVF, D3DPOOL_MANAGED, &vb, nullptr);
  GfxIndexBuffer* ib = nullptr;
  dev->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
  void* p = nullptr;
  ib->Lock(0, 0, &p, 0);
  const std::uint16_t idx[] = {0, 1, 2, 3, 4, 5};  // 4 and 5 lie past the 4 vertices
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  dev->SetStreamSource(0, vb, 0, sizeof(Vtx));
  dev->SetIndices(ib);
  // A 2-triangle strip uses 4 vertices: start 0 reads 0..3, and start 1 would need vertex 4.
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  EXPECT_NE(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), S_OK);   // one vertex short
  // A 100-triangle list needs 300 vertices.
  EXPECT_NE(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100), S_OK);
  // Two strip triangles read indices 0..3, all below NumVertices 4.
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2), S_OK);
  EXPECT_NE(dev->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 4), S_OK);  // reads index 4
  EXPECT_NE(dev->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 4, 3), S_OK);  // past the index buffer
  EXPECT_NE(dev->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, -1, 0, 4, 0, 2), S_OK);
  // Only the two accepted draws are counted.
  EXPECT_EQ(dev->Recorded().drawCalls, 2u);
  void* bad = nullptr;
  // A lock starting at the buffer's end, even one byte long, is refused.
  EXPECT_NE(vb->Lock(4 * sizeof(Vtx), 1, &bad, 0), S_OK);
  vb->Release();
  ib->Release();
}

TEST_F(GfxDeviceTest, DrawOutsideASceneIsRefused) {
  // Closes the scene that SetUp opened.
  dev->EndScene();
  const std::vector<Vtx> quad = Quad(1);
  EXPECT_NE(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vtx)), S_OK);
  EXPECT_TRUE(dev->Recorded().vertices.empty());
}

TEST(GfxDeviceStates, DefaultsAreReadable) {
  GfxDevice dev;
  DWORD v = 0;
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  for (const Case& c : {Case{D3DRS_ZENABLE, TRUE}, Case{D3DRS_FILLMODE, D3DFILL_SOLID}, Case{D3DRS_CULLMODE, D3DCULL_CCW},
                        Case{D3DRS_LIGHTING, TRUE}, Case{D3DRS_ALPHABLENDENABLE, FALSE}, Case{D3DRS_BLENDOP, D3DBLENDOP_ADD},
                        Case{D3DRS_ZWRITEENABLE, TRUE}}) {
    ASSERT_EQ(dev.GetRenderState(c.state, &v), S_OK);
    EXPECT_EQ(v, c.value) << c.state;
  }
  dev.SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  dev.GetRenderState(D3DRS_FILLMODE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DFILL_WIREFRAME));
  // A state number the device does not know returns failure rather than a value.
  EXPECT_NE(dev.GetRenderState(static_cast<D3DRENDERSTATETYPE>(999), &v), S_OK);
}

}  // namespace

namespace {

// Alternating textures, as particles of several emitters come in the pool.
class OrderFreeTest : public GfxDeviceTest {
 protected:
  GfxTexture* tex[2] = {};
  void SetUp() override {
    GfxDeviceTest::SetUp();
    // Both textures exist before the blend states are set.
    for (GfxTexture*& t : tex) ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), S_OK);
    SetUpStates();
  }
  // Additive blending with no depth writes, as particles are drawn.
  void SetUpStates() {
    // Source times its alpha plus destination times one is a plain sum, so the order of these
    // draws does not change the result. These four states are what the regrouping tests rely on.
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  }
  void TearDown() override {
    // The binding is dropped before the textures are released.
    dev->SetTexture(0, nullptr);
    for (GfxTexture* t : tex) t->Release();
    GfxDeviceTest::TearDown();
  }
  void Alternate(int draws) {
    const std::vector<Vtx> quad = Quad(1);
    for (int i = 0; i < draws; ++i) {
      // Draw i uses tex[i % 2], so textures alternate a, b, a, b as when emitters share a pool.
      dev->SetTexture(0, tex[i % 2]);
      dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vtx));
    }
  }
};

TEST_F(OrderFreeTest, AdditiveDrawsGroupByTexture) {
  Alternate(10);
  dev->EndScene();
  const auto draws = Draws();
  // Ten alternating draws become two commands of five, one per texture.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0]->mergedDraws, 5u);
  EXPECT_EQ(dev->Recorded().states[draws[0]->state].texture, tex[0]);
  EXPECT_EQ(dev->Recorded().states[draws[1]->state].texture, tex[1]);
  // Within a group the draws keep their order: the third quad's vertices come after the first's.
  EXPECT_LT(dev->Recorded().indices[draws[0]->firstIndex], dev->Recorded().indices[draws[0]->firstIndex + 6]);
}

TEST_F(OrderFreeTest, OrderIsKeptWhereBlendingDependsOnIt) {
  struct Case {
    const char* what;
    std::function<void(GfxDevice*)> set;
  };
  // Each case breaks one of the additive, no-depth-write conditions, and the six alternating draws
  // must then stay six commands.
  for (const Case& c : {Case{"ordinary transparency", [](GfxDevice* d) { d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA); }},
                        Case{"depth writes", [](GfxDevice* d) { d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE); }},
                        Case{"blending off", [](GfxDevice* d) { d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE); }}}) {
    c.set(dev);
    Alternate(6);
    EXPECT_EQ(Draws().size(), 6u) << c.what;
    // Ending and presenting between cases makes Draws() count only the current case. SetUpStates
    // then restores all four states, undoing the case's change.
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    dev->BeginScene();
    SetUpStates();
  }
}

TEST_F(OrderFreeTest, AddingAndSubtractingAreNotMixed) {
  Alternate(2);
  dev->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
  Alternate(2);
  dev->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  Alternate(2);
  dev->EndScene();
  const auto draws = Draws();
  // A change of blend operation splits the groups, so add and subtract draws are never regrouped
  // across it. draws[2] is the first subtracting draw.
  ASSERT_EQ(draws.size(), 6u);  // add a, b | subtract a, b | add a, b
  EXPECT_EQ(dev->Recorded().states[draws[2]->state].blendOp, static_cast<DWORD>(D3DBLENDOP_REVSUBTRACT));
}

}  // namespace
