// The field, the wall, the cylinder and the sky dome on a recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/platform.h"
#include "frame/renderer.h"
#include "scene/grid_strip.h"
#include "scene/mesh_cylinder.h"
#include "scene/mesh_field.h"
#include "scene/mesh_wall.h"
#include "scene/sky_dome.h"
#include "tests/support/headless_input.h"

namespace {

// Starts the platform headless and installs a fresh recording device for each test.
class SceneMeshTest : public ::testing::Test {
 protected:
  GfxDevice* dev = nullptr;
  void SetUp() override {
    plat::Options options;
    options.headless = true;
    ASSERT_TRUE(plat::Startup(options));
    dev = new GfxDevice();
    SetDeviceForTesting(dev);
  }
  void TearDown() override {
    SetDeviceForTesting(nullptr);
    dev->Release();
    plat::Shutdown();
  }
  // Reads a vertex buffer's raw bytes as VERTEX_3D. The lengths checked below use 36 bytes per
  // vertex.
  static const VERTEX_3D* Vertices(LPDIRECT3DVERTEXBUFFER9 vb) { return reinterpret_cast<const VERTEX_3D*>(vb->Data()); }
  static std::vector<std::uint16_t> Indices(LPDIRECT3DINDEXBUFFER9 ib) {
    const auto* p = reinterpret_cast<const std::uint16_t*>(ib->Data());
    // The indices are 16-bit, so the count is half the byte length.
    return std::vector<std::uint16_t>(p, p + ib->GetLength() / 2);
  }
  // Triangles the device recorded for one draw call (degenerate ones are left out).
  std::size_t RecordedTriangles(void (*draw)()) {
    dev->BeginScene();
    draw();
    dev->EndScene();
    // The recorded index list has three indices per kept triangle.
    const std::size_t n = dev->Recorded().indices.size() / 3;
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    return n;
  }
};

void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z, float tol = 1e-4f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

TEST(GridStrip, WorkedExampleAndCounts) {
  std::uint16_t idx[10];
  // Two rows of one cell, with two vertices per row. Row 0 pairs vertex 2 with 0 and 3 with 1. The
  // join repeats 1 and 4, then row 1 pairs 4 with 2 and 5 with 3.
  scene::WriteGridStripIndices(idx, 2, 1);
  EXPECT_EQ(std::vector<std::uint16_t>(idx, idx + 10), (std::vector<std::uint16_t>{2, 0, 3, 1, 1, 4, 4, 2, 5, 3}));
  struct Case {
    std::uint64_t rows, columns, indices;
  };
  // Every case fits rows*2*(columns+1) + (rows-1)*2. For example, 50 by 50 gives 5100 + 98 = 5198.
  for (const Case c : {Case{2, 1, 10}, Case{50, 50, 5198}, Case{1, 4, 10}, Case{10, 40, 838}}) {
    EXPECT_EQ(scene::GridStripIndexCount(c.rows, c.columns), c.indices) << c.rows << "x" << c.columns;
  }
  // One row: no join, 2 x (C + 1) indices.
  std::uint16_t one[8];
  scene::WriteGridStripIndices(one, 1, 3);
  EXPECT_EQ(std::vector<std::uint16_t>(one, one + 8), (std::vector<std::uint16_t>{4, 0, 5, 1, 6, 2, 7, 3}));
}

TEST(GridStrip, SizesThe16BitIndicesCannotReachAreRefused) {
  struct Case {
    long long rows, columns;
    bool valid;
  };
  // The cases agree with a limit of (rows+1)*(columns+1) <= 65536 vertices, with rows and columns
  // at least 1. For example, 255 by 255 gives 65536, which is accepted, while 256 by 255 gives
  // 65792, which is refused. 64-bit arguments let negative and oversized sizes reach the check.
  for (const Case c : {Case{50, 50, true}, Case{255, 255, true}, Case{256, 255, false}, Case{0, 5, false},
                       Case{5, -1, false}, Case{1, 32767, true}, Case{1, 32768, false}, Case{4000000000LL, 1, false}}) {
    EXPECT_EQ(scene::IsGridSizeValid(c.rows, c.columns), c.valid) << c.rows << "x" << c.columns;
  }
}

TEST_F(SceneMeshTest, DefaultFieldAfterStartUp) {
  InitMeshField();
  EXPECT_EQ(GetMeshField().pVtxBuff, nullptr) << "init builds nothing";
  EXPECT_EQ(RecordedTriangles(DrawMeshField), 0u);
  ASSERT_TRUE(RebuildMeshField(10.0f, 50));
  const scene::GridMesh& f = GetMeshField();
  ASSERT_NE(f.pVtxBuff, nullptr);
  // 51 by 51 = 2601 vertices for 50 by 50 cells of size 10. The field runs from (-250, 0, 250) to
  // (250, 0, -250), with texture coordinates stepping one per cell up to 50.
  EXPECT_EQ(f.pVtxBuff->GetLength(), 2601u * 36);
  EXPECT_EQ(f.pIdxBuff->GetLength(), 5198u * 2);
  const VERTEX_3D* v = Vertices(f.pVtxBuff);
  ExpectVec(v[0].pos, -250, 0, 250);
  EXPECT_EQ(v[0].tex.x, 0.0f);
  ExpectVec(v[2600].pos, 250, 0, -250);
  EXPECT_EQ(v[2600].tex.x, 50.0f);
  EXPECT_EQ(v[2600].tex.y, 50.0f);
  ExpectVec(v[7].nor, 0, 1, 0);
  EXPECT_EQ(v[7].col, 0xFFFFFFFFu);
  // 5196 strip triangles, of which 196 are the joins' degenerate ones.
  EXPECT_EQ(RecordedTriangles(DrawMeshField), 5000u);
  EXPECT_NE(f.pTexture, nullptr);
  UninitMeshField();
  EXPECT_EQ(GetMeshField().pTexture, nullptr);
}

TEST_F(SceneMeshTest, FieldRebuildVariantsAndRefusals) {
  InitMeshField();
  // With 3 cells of size 10, the corner sits at half the width, -15, on x and +15 on z.
  ASSERT_TRUE(RebuildMeshField(10.0f, 3));
  ExpectVec(GetMeshField().corner, -15, 0, 15);
  ASSERT_TRUE(RebuildMeshFieldCounts(4, 2, 10.0f));
  EXPECT_EQ(GetMeshField().columns, 4u);
  EXPECT_EQ(GetMeshField().rows, 2u);
  ExpectVec(GetMeshField().corner, -20, 0, 10);
  // 5 by 3 vertices, so vertex 14 is the far corner at (20, 0, -10).
  ExpectVec(Vertices(GetMeshField().pVtxBuff)[14].pos, 20, 0, -10);
  ASSERT_TRUE(RebuildMeshFieldAt(D3DXVECTOR3(1, 7, 2), 2.0f, 1));
  ExpectVec(GetMeshField().corner, 1, 7, 2);
  // Offsets are taken from the corner on x and z: 1+2 and 2-2.
  ExpectVec(Vertices(GetMeshField().pVtxBuff)[3].pos, 3, 0, 0);  // y stays on the ground

  LPDIRECT3DVERTEXBUFFER9 kept = GetMeshField().pVtxBuff;
  EXPECT_FALSE(RebuildMeshField(10.0f, 0));
  EXPECT_FALSE(RebuildMeshField(10.0f, 256));
  EXPECT_FALSE(RebuildMeshFieldCounts(-3, 4, 10.0f));
  // After the refusals, the mesh and rows from the last accepted rebuild remain.
  EXPECT_EQ(GetMeshField().pVtxBuff, kept) << "a refused rebuild keeps the mesh";
  EXPECT_EQ(GetMeshField().rows, 1u);
  UninitMeshField();
}

TEST_F(SceneMeshTest, WallAfterStartUpAndCylinderMirrored) {
  InitMeshWall();
  EXPECT_EQ(GetMeshWall().VertexCount(), 16u);  // built at init
  ASSERT_TRUE(RebuildMeshWall(10.0f, 50));
  const VERTEX_3D* w = Vertices(GetMeshWall().pVtxBuff);
  EXPECT_EQ(GetMeshWall().pIdxBuff->GetLength(), 5198u * 2);
  // The wall stands in the x-y plane from (-250, 500) to (250, 0), with its normal along -z.
  ExpectVec(w[0].pos, -250, 500, 0);
  ExpectVec(w[2600].pos, 250, 0, 0);
  EXPECT_EQ(w[2600].tex.y, 50.0f);
  ExpectVec(w[0].nor, 0, 0, -1);
  ASSERT_TRUE(RebuildMeshWallCounts(4, 2, 10.0f));
  ExpectVec(GetMeshWall().corner, -20, 0, 10);
  UninitMeshWall();

  InitMeshCylinder();
  const scene::GridMesh& c = GetMeshCylinder();
  ASSERT_EQ(c.VertexCount(), 16u);
  ExpectVec(Vertices(c.pVtxBuff)[0].pos, 15, 30, 0);
  ExpectVec(Vertices(c.pVtxBuff)[15].pos, -15, 0, 0);
  const auto idx = Indices(c.pIdxBuff);
  ASSERT_EQ(idx.size(), 28u);
  // The indices follow the strip pattern with four vertices per row. 28 indices mean three rows of
  // eight plus two joins of two.
  EXPECT_EQ(std::vector<std::uint16_t>(idx.begin(), idx.begin() + 12),
            (std::vector<std::uint16_t>{4, 0, 5, 1, 6, 2, 7, 3, 3, 8, 8, 4}));
  ASSERT_TRUE(RebuildMeshCylinderCounts(4, 2, 10.0f));
  ExpectVec(Vertices(c.pVtxBuff)[4].pos, -60, 0, 10);
  UninitMeshCylinder();
}

TEST_F(SceneMeshTest, DomeCountsAndSampleVertices) {
  InitSkyDome();
  struct Case {
    unsigned n, vertices, indices;
  };
  for (const Case c : {Case{10, 411, 838}, Case{7, 204, 418}, Case{1, 6, 10}}) {
    // Each case has n rings of 4n+1 vertices plus one apex vertex. The index count equals
    // GridStripIndexCount(n, 4n); for example, 10 by 40 gives 838.
    ASSERT_TRUE(RebuildSkyDomeAt(D3DXVECTOR3(0, 0, 0), 200.0f, c.n));
    EXPECT_EQ(GetSkyDomeVertexBuffer()->GetLength(), c.vertices * 36) << c.n;
    EXPECT_EQ(GetSkyDomeIndexBuffer()->GetLength(), c.indices * 2) << c.n;
    const VERTEX_3D* v = Vertices(GetSkyDomeVertexBuffer());
    const unsigned w = 4 * c.n + 1;
    ExpectVec(v[4 * c.n].pos, 200, 0, 0, 1e-3f);  // the seam closes on column 0
    EXPECT_FLOAT_EQ(v[4 * c.n].tex.x, 1.0f);
    ExpectVec(v[c.n * w].pos, -3.4905f, 199.9695f, 0, 1e-3f);  // the apex, one degree past the zenith
  }
  ASSERT_TRUE(RebuildSkyDomeAt(D3DXVECTOR3(0, 0, 0), 200.0f, 1));
  // With n = 1, the apex, vertex 5, is paired with each vertex of the single ring.
  EXPECT_EQ(Indices(GetSkyDomeIndexBuffer()), (std::vector<std::uint16_t>{5, 0, 5, 1, 5, 2, 5, 3, 5, 4}));

  ASSERT_TRUE(RebuildSkyDomeAt(D3DXVECTOR3(0, 0, 0), 200.0f, 10));
  const VERTEX_3D* v = Vertices(GetSkyDomeVertexBuffer());
  ExpectVec(v[0].pos, 200, 0, 0);
  EXPECT_FLOAT_EQ(v[0].tex.y, 1.0f);
  ExpectVec(v[41].pos, 197.5377f, 31.2869f, 0, 1e-3f);
  EXPECT_FLOAT_EQ(v[41].tex.y, 0.9f);
  // Vertex 10 is 10 of the 40 steps, which is a quarter turn.
  ExpectVec(v[10].pos, 0, 0, 200, 1e-3f);  // azimuth 90 points along +z
  ExpectVec(v[410].nor, 0, 1, 0);
  UninitSkyDome();
}

TEST_F(SceneMeshTest, DomeRebuildRoundTripAndRefusals) {
  InitSkyDome();
  ASSERT_TRUE(RebuildSkyDome(0, 0, 0, 200.0f, 10));
  SKY_DOME_PARAM p = GetSkyDomeParam();
  ExpectVec(p.position, -1000, 0, 1000);
  EXPECT_EQ(p.divisionCount, 10u);
  EXPECT_EQ(p.divisionCount2, 10u);
  EXPECT_EQ(p.radius, 200.0f);
  EXPECT_EQ(p.elevation, 91.0f);
  EXPECT_EQ(p.azimuth, 0.0f);
  // Passing back what the record holds moves the stored position again; the mesh stays.
  ASSERT_TRUE(RebuildSkyDome(p.position.x, p.position.y, p.position.z, p.radius, p.divisionCount));
  ExpectVec(GetSkyDomeParam().position, -2000, 0, 2000);
  ExpectVec(Vertices(GetSkyDomeVertexBuffer())[0].pos, 200, 0, 0);

  LPDIRECT3DVERTEXBUFFER9 kept = GetSkyDomeVertexBuffer();
  EXPECT_FALSE(RebuildSkyDome(0, 0, 0, 200.0f, 0));
  EXPECT_FALSE(RebuildSkyDome(0, 0, 0, 200.0f, 128));
  EXPECT_FALSE(RebuildSkyDome(0, 0, 0, 0.0f, 10));
  EXPECT_FALSE(RebuildSkyDome(0, 0, 0, -5.0f, 10));
  EXPECT_FALSE(RebuildSkyDomeCounts(-1, 10, 200.0f));
  // 127 is accepted because (4*127+1)*127+1 = 64644 vertices. With 128 the count would be 65665,
  // and that size is refused.
  EXPECT_TRUE(RebuildSkyDome(0, 0, 0, 50.0f, 127));
  EXPECT_NE(GetSkyDomeVertexBuffer(), kept);
  EXPECT_EQ(GetSkyDomeVertexBuffer()->GetLength(), 64644u * 36);
  UninitSkyDome();
}

TEST_F(SceneMeshTest, DomeTurnsATenthOfADegreeADraw) {
  InitSkyDome();
  dev->BeginScene();
  DrawSkyDome();  // first draw: yaw 0.2 degrees
  dev->EndScene();
  const GfxVertex& first = dev->Recorded().vertices[0];
  // Degrees converted to radians for the expected yaw.
  const float yaw = 0.2f * 3.14159265f / 180.0f;
  EXPECT_NEAR(first.x, 200.0f * std::cos(yaw), 1e-3);
  EXPECT_NEAR(first.z, -200.0f * std::sin(yaw), 1e-3);
  dev->Present(nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(RebuildSkyDomeAt(D3DXVECTOR3(0, 0, 0), 200.0f, 10));
  dev->BeginScene();
  DrawSkyDome();  // a rebuild does not restart the turn: 0.3 degrees
  dev->EndScene();
  EXPECT_NEAR(dev->Recorded().vertices[0].z, -200.0f * std::sin(0.3f * 3.14159265f / 180.0f), 1e-3);
  dev->Present(nullptr, nullptr, nullptr, nullptr);
  UninitSkyDome();
}

}  // namespace
