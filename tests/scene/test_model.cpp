/*
 * Tests the X-file mesh loader and the model module built on it, using a recording GfxDevice whose
 * frames are read back instead of rendered. XMeshLoadTest calls D3DXLoadMeshFromXA into fixture
 * members and checks the materials buffer, the geometry, the adjacency, subset drawing, and that
 * every failure clears all outputs and prints nothing. ModelTest starts headless input, points the
 * module at the device, resets the controls and calls InitModel; Frame runs the keyboard update
 * before the model update, and Hold injects raw key events around a number of frames.
 * RecordedDraws reduces each recorded draw to its index count, its span of vertices and its x/z
 * bounds. TempDir and WorkingDirectory let tests write X files and run InitModel against the
 * relative data path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "platform/draw/mesh.h"
#include "platform/input/input_device.h"
#include "platform/input/keycodes.h"
#include "platform/math/d3dx_math.h"
#include "platform/os/os.h"
#include "frame/renderer.h"
#include "scene/model.h"
#include "tests/support/headless_input.h"

namespace fs = std::filesystem;

namespace {

// A relative path with backslash separators; the fixtures load it from the test's working
// directory, which must hold data/MODEL/tank000.x (the last test copies that same file from
// there).
const char* const TANK = "data\\MODEL\\tank000.x";

// The layout of a loaded mesh's vertices.
struct LoadedVertex {
  // Eight floats, 32 bytes, matching the stride checked in TankGeometryKeepsTheFilesFrame; the
  // memcpy of the first vertex relies on this order of position, normal and texture coordinates.
  float x, y, z, nx, ny, nz, u, v;
};

// A fresh directory under the system's temporary one, removed afterwards.
class TempDir {
 public:
  // The process id in the name keeps concurrent test processes apart, and remove_all first clears
  // anything left by an earlier run that had the same id.
  explicit TempDir(const std::string& tag)
      : m_path(fs::temp_directory_path() / ("glimmerloom-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(m_path);
    fs::create_directories(m_path);
  }
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  const fs::path& Path() const { return m_path; }
  // Parent directories are created so that nested names such as "data/MODEL/tank000.x" work; the
  // temporary ofstream is flushed and closed at the end of its statement, so the file is complete
  // before the path is returned.
  fs::path Write(const std::string& name, const std::string& text) const {
    const fs::path file = m_path / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  fs::path m_path;
};

// Runs with another working directory for as long as it lives.
class WorkingDirectory {
 public:
  // m_home is captured in the initializer list before the body changes directory. The working
  // directory is process-wide, so everything that runs while this object lives sees the change.
  explicit WorkingDirectory(const fs::path& dir) : m_home(fs::current_path()) { fs::current_path(dir); }
  ~WorkingDirectory() { fs::current_path(m_home); }

 private:
  fs::path m_home;
};

// One quad (a polygon of four corners) in a frame moved by +5 in x, using the
// second of two materials; the first material has no triangles.
const char* const QUAD_IN_FRAME = R"(xof 0303txt 0032
Frame Base {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,5.0,0.0,0.0,1.0;;
 }
 Mesh Quad {
  4;
  0.0;0.0;0.0;,
  0.0;1.0;0.0;,
  1.0;1.0;0.0;,
  1.0;0.0;0.0;;
  1;
  4;0,1,2,3;;
  MeshMaterialList {
   2;
   1;
   1;;
   Material Unused {
    1.0;0.0;0.0;1.0;;
    0.0;
    0.0;0.0;0.0;;
    0.0;0.0;0.0;;
   }
   Material Used {
    0.0;0.5;1.0;0.5;;
    8.0;
    0.1;0.2;0.3;;
    0.4;0.5;0.6;;
    TextureFilename {
     "tex\a.png";
    }
   }
  }
 }
}
)";

// Each channel is compared with EXPECT_FLOAT_EQ, which allows a few ULPs of rounding from the
// parser.
void ExpectColor(const D3DCOLORVALUE& c, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c.r, r);
  EXPECT_FLOAT_EQ(c.g, g);
  EXPECT_FLOAT_EQ(c.b, b);
  EXPECT_FLOAT_EQ(c.a, a);
}

// Draw batches of the frame being recorded, each with its source vertex count.
struct RecordedDraw {
  // Points into the recorded frame's states vector, so it is valid only while that frame is left
  // unchanged.
  const GfxDrawState* state;
  std::uint32_t indexCount;
  // Computed as hi - lo + 1 from the smallest and largest index, so it counts the vertices used
  // only when a draw references a contiguous range.
  std::uint32_t vertexCount;
  float minX, maxX, minZ, maxZ;
};

// Skips non-draw commands such as clears. For each draw it scans the command's slice of the index
// array for the lowest and highest index, then scans that vertex range for x and z bounds. For
// example, a quad drawn as 0,1,2,0,2,3 gives lo 0, hi 3, vertexCount 4 and bounds over vertices
// 0..3.
std::vector<RecordedDraw> RecordedDraws(const GfxDevice& dev) {
  const GfxFrame& f = dev.Recorded();
  std::vector<RecordedDraw> out;
  for (const GfxCommand& c : f.commands) {
    if (c.kind != GfxCommandKind::Draw) continue;
    // lo starts at the largest uint32 so that the first index replaces it.
    std::uint32_t lo = ~0u, hi = 0;
    for (std::uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
      lo = std::min(lo, f.indices[i]);
      hi = std::max(hi, f.indices[i]);
    }
    // The bounds start at ±1e9 so that the first vertex replaces both ends.
    RecordedDraw d{&f.states[c.state], c.indexCount, hi - lo + 1, 1e9f, -1e9f, 1e9f, -1e9f};
    for (std::uint32_t v = lo; v <= hi; ++v) {
      d.minX = std::min(d.minX, f.vertices[v].x);
      d.maxX = std::max(d.maxX, f.vertices[v].x);
      d.minZ = std::min(d.minZ, f.vertices[v].z);
      d.maxZ = std::max(d.maxZ, f.vertices[v].z);
    }
    out.push_back(d);
  }
  return out;
}

// --- Loading X files ------------------------------------------------------------

class XMeshLoadTest : public ::testing::Test {
 protected:
  // Only the buffers and the mesh that the loader filled are released; the device is created by
  // the fixture and is always released.
  void TearDown() override {
    for (GfxBuffer* b : {adjacency, materials, effects})
      if (b) b->Release();
    if (mesh) mesh->Release();
    device->Release();
  }
  // Every output is written into a fixture member so that TearDown can release it whatever the
  // test asserts; by default no 32-bit index option is passed, which gives 16-bit indices.
  HRESULT Load(const char* name, DWORD options = D3DXMESH_MANAGED) {
    return D3DXLoadMeshFromXA(name, options, device, &adjacency, &materials, &effects, &count, &mesh);
  }
  // Meaningful only after a successful load has filled materials; it reads the buffer as an array
  // of count records.
  const D3DXMATERIAL* Materials() { return static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()); }

  GfxDevice* device = new GfxDevice();
  GfxBuffer* adjacency = nullptr;
  GfxBuffer* materials = nullptr;
  GfxBuffer* effects = nullptr;
  // Starts at a value that is not 4 or 2, so a load that never writes the count fails the checks.
  DWORD count = 99;
  GfxMesh* mesh = nullptr;
};

TEST_F(XMeshLoadTest, TankMaterialsAreTheFilesWithBlackAmbient) {
  ASSERT_EQ(Load(TANK), S_OK);
  ASSERT_EQ(count, 4u);
  ASSERT_NE(materials, nullptr);
  // No effects are expected even though an output pointer for them is passed.
  EXPECT_EQ(effects, nullptr);
  struct Expected {
    float diffuse[3], power, specular[3];
    const char* texture;
  };
  const Expected expected[] = {
      {{0.78f, 0.80f, 0.62f}, 12.0f, {0.25f, 0.25f, 0.22f}, "data/MODEL/tank_body.jpg"},
      {{0.30f, 0.34f, 0.18f}, 16.0f, {0.30f, 0.30f, 0.26f}, nullptr},
      {{0.07f, 0.07f, 0.07f}, 4.0f, {0.10f, 0.10f, 0.10f}, nullptr},
      {{0.22f, 0.24f, 0.20f}, 30.0f, {0.50f, 0.50f, 0.50f}, nullptr},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const D3DMATERIAL9& m = Materials()[i].MatD3D;
    const Expected& e = expected[i];
    ExpectColor(m.Diffuse, e.diffuse[0], e.diffuse[1], e.diffuse[2], 1.0f);
    ExpectColor(m.Specular, e.specular[0], e.specular[1], e.specular[2], 1.0f);
    ExpectColor(m.Emissive, 0, 0, 0, 1.0f);
    ExpectColor(m.Ambient, 0, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(m.Power, e.power);
    if (e.texture) {
      ASSERT_NE(Materials()[i].pTextureFilename, nullptr);
      EXPECT_STREQ(Materials()[i].pTextureFilename, e.texture);
    } else {
      EXPECT_EQ(Materials()[i].pTextureFilename, nullptr);
    }
  }
  // The names live inside the buffer, after the records.
  const auto* begin = static_cast<const char*>(materials->GetBufferPointer());
  // The texture name strings follow the four records inside the same buffer, so the pointers stay
  // valid only as long as the materials buffer is held.
  EXPECT_GE(Materials()[0].pTextureFilename, begin + 4 * sizeof(D3DXMATERIAL));
  // The + 1 counts the terminating NUL, which must also lie inside the buffer.
  EXPECT_LE(Materials()[0].pTextureFilename + std::strlen(Materials()[0].pTextureFilename) + 1,
            begin + materials->GetBufferSize());
}

TEST_F(XMeshLoadTest, TankGeometryKeepsTheFilesFrame) {
  ASSERT_EQ(Load(TANK), S_OK);
  // These totals are the per-subset counts used below: 48+72+48+24 = 192 vertices and 24+36+24+12
  // = 96 faces.
  EXPECT_EQ(mesh->GetNumVertices(), 192u);
  EXPECT_EQ(mesh->GetNumFaces(), 96u);
  // The vertex format code is checked together with the 32-byte stride that LoadedVertex mirrors.
  EXPECT_EQ(mesh->GetFVF(), 0x112u);
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);

  // The file's first vertex and first two faces, unchanged: left-handed
  // position, normal towards -z, texture v as written, clockwise order.
  GfxVertexBuffer* vb = nullptr;
  GfxIndexBuffer* ib = nullptr;
  // The test releases both buffers at the end, as it does with everything it gets from the mesh.
  ASSERT_EQ(mesh->GetVertexBuffer(&vb), S_OK);
  ASSERT_EQ(mesh->GetIndexBuffer(&ib), S_OK);
  LoadedVertex v0;
  std::memcpy(&v0, vb->Data(), sizeof v0);
  EXPECT_FLOAT_EQ(v0.x, -4.5f);
  EXPECT_FLOAT_EQ(v0.y, 1.0f);
  EXPECT_FLOAT_EQ(v0.z, -10.0f);
  EXPECT_FLOAT_EQ(v0.nz, -1.0f);
  // An exact comparison works here because 0.6875 is 11/16, which a float holds exactly.
  EXPECT_EQ(v0.u, 0.6875f);
  EXPECT_NEAR(v0.v, 0.458333f, 3e-8f);  // v below 0.5 only rounds in the importer's double turn
  // Sixteen-bit indices come from loading without D3DXMESH_32BIT; PolygonsFramesAndEmptySubsets
  // checks the 32-bit case.
  ASSERT_EQ(ib->GetFormat(), D3DFMT_INDEX16);
  std::uint16_t first[6];
  std::memcpy(first, ib->Data(), sizeof first);
  // The two triangles share edge 0-2, which the adjacency checks below rely on.
  EXPECT_EQ(std::vector<std::uint16_t>(first, first + 6), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
  vb->Release();
  ib->Release();

  // Every box of the tank is closed: each edge has a face on the other side,
  // and the two triangles of the first side share their diagonal.
  ASSERT_NE(adjacency, nullptr);
  // Three DWORDs per face, one per edge, laid out as adj[face * 3 + edge]: 96 × 3 × 4 = 1152
  // bytes.
  ASSERT_EQ(adjacency->GetBufferSize(), 96u * 3 * sizeof(DWORD));
  const auto* adj = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  // 0xFFFFFFFF marks an edge that has no neighbouring face; a closed surface has none.
  EXPECT_EQ(std::count(adj, adj + 96 * 3, 0xFFFFFFFFu), 0);
  EXPECT_EQ(adj[2], 1u);  // face 0's edge 2-0
  EXPECT_EQ(adj[3], 0u);  // face 1's edge 0-2
}

TEST_F(XMeshLoadTest, SubsetsDrawTheirMaterialsTriangles) {
  ASSERT_EQ(Load(TANK), S_OK);
  // Draws are recorded only inside a scene, so BeginScene comes before any DrawSubset.
  device->BeginScene();
  const std::uint32_t vertices[] = {48, 72, 48, 24};
  const std::uint32_t faces[] = {24, 36, 24, 12};
  for (DWORD i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Each subset's share of the vertices is measured as the growth of the recorded vertex array
    // around its one draw.
    const std::size_t before = device->Recorded().vertices.size();
    ASSERT_EQ(mesh->DrawSubset(i), S_OK);
    EXPECT_EQ(device->Recorded().vertices.size() - before, vertices[i]);
    // Each present subset adds exactly one draw call, so after subset i the count is i + 1.
    EXPECT_EQ(device->Recorded().drawCalls, i + 1);
    DWORD fvf = 0;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x112u);
  }
  std::uint32_t indices = 0;
  for (const RecordedDraw& d : RecordedDraws(*device)) indices += d.indexCount;
  // The four subsets together draw every face once: 96 × 3 = 288 indices.
  EXPECT_EQ(indices, (faces[0] + faces[1] + faces[2] + faces[3]) * 3);
  // The barrel (material 3) reaches furthest, towards +z along the centre line.
  const GfxVertex* last = device->Recorded().vertices.data() + device->Recorded().vertices.size() - 24;
  float maxZ = -1e9f;
  for (int k = 0; k < 24; ++k) maxZ = std::max(maxZ, last[k].z);
  EXPECT_FLOAT_EQ(maxZ, 16.0f);
  for (int k = 0; k < 24; ++k) EXPECT_LE(std::abs(last[k].x), 1.0f);

  // No such subset: nothing drawn, no error.
  for (DWORD attribute : {4u, 1000u}) EXPECT_EQ(mesh->DrawSubset(attribute), S_OK);
  EXPECT_EQ(device->Recorded().drawCalls, 4u);
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(XMeshLoadTest, PolygonsFramesAndEmptySubsets) {
  TempDir dir("quadx");
  const std::string file = dir.Write("quad.x", QUAD_IN_FRAME).string();
  // D3DXMESH_32BIT is the reason the index buffer at the end has the 32-bit format.
  ASSERT_EQ(Load(file.c_str(), D3DXMESH_MANAGED | D3DXMESH_32BIT), S_OK);
  ASSERT_EQ(count, 2u);
  // The single four-corner polygon becomes two triangles over its four vertices, fanned from
  // corner 0.
  EXPECT_EQ(mesh->GetNumFaces(), 2u);
  EXPECT_EQ(mesh->GetNumVertices(), 4u);
  // Diffuse keeps the file's own alpha of 0.5, and emissive is read from the fourth colour line
  // with alpha 1.
  ExpectColor(Materials()[1].MatD3D.Diffuse, 0.0f, 0.5f, 1.0f, 0.5f);
  ExpectColor(Materials()[1].MatD3D.Emissive, 0.4f, 0.5f, 0.6f, 1.0f);
  EXPECT_FLOAT_EQ(Materials()[1].MatD3D.Power, 8.0f);
  // The raw X text holds a single backslash, and the expected literal, escaped, is that same
  // single backslash, so the name is kept as written.
  EXPECT_STREQ(Materials()[1].pTextureFilename, "tex\\a.png");
  EXPECT_EQ(Materials()[0].pTextureFilename, nullptr);

  device->BeginScene();
  // Material 0 has no triangles, so drawing it records nothing.
  EXPECT_EQ(mesh->DrawSubset(0), S_OK);
  EXPECT_EQ(device->Recorded().drawCalls, 0u);
  ASSERT_EQ(mesh->DrawSubset(1), S_OK);
  const std::vector<RecordedDraw> draws = RecordedDraws(*device);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].indexCount, 6u);
  EXPECT_FLOAT_EQ(draws[0].minX, 5.0f);  // the frame's translation applied
  // The quad spans x 0..1 in the file, which becomes 5..6 after the frame's +5.
  EXPECT_FLOAT_EQ(draws[0].maxX, 6.0f);
  device->Present(nullptr, nullptr, nullptr, nullptr);

  GfxIndexBuffer* ib = nullptr;
  ASSERT_EQ(mesh->GetIndexBuffer(&ib), S_OK);
  EXPECT_EQ(ib->GetFormat(), D3DFMT_INDEX32);
  ib->Release();
}

// Each failing case expects a specific code: E_FILENOTFOUND for a missing file with either
// separator, E_FAIL for a directory, and D3DXERR_INVALIDDATA for an empty file, text that is not
// an X file, a file cut off mid-mesh, or a file with no mesh at all.
TEST_F(XMeshLoadTest, FailuresLeaveNothingAndPrintNothing) {
  TempDir dir("badx");
  struct Case {
    const char* what;
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
      {"missing", (dir.Path() / "none.x").string(), E_FILENOTFOUND},
      {"missing, backslashes", "data\\MODEL\\no_such_tank.x", E_FILENOTFOUND},
      {"a directory", dir.Path().string(), E_FAIL},
      {"empty", dir.Write("empty.x", "").string(), D3DXERR_INVALIDDATA},
      {"not an X file", dir.Write("text.x", "solid cube\nfacet normal 0 0 1\nendsolid\n").string(),
       D3DXERR_INVALIDDATA},
      {"cut off", dir.Write("cut.x", "xof 0303txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;").string(),
       D3DXERR_INVALIDDATA},
      {"no triangles", dir.Write("frame.x", "xof 0303txt 0032\nFrame Empty {\n}\n").string(), D3DXERR_INVALIDDATA},
  };
  // Outputs start as stale pointers: every one must come back cleared.
  int stale = 0;
  // The stale value points at a local int that must never be used; every output has to be
  // overwritten for the checks below to pass.
  GfxBuffer* const staleBuffer = reinterpret_cast<GfxBuffer*>(&stale);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GfxBuffer* adj = staleBuffer;
    GfxBuffer* mat = staleBuffer;
    GfxBuffer* eff = staleBuffer;
    DWORD n = 7;
    GfxMesh* m = reinterpret_cast<GfxMesh*>(&stale);
    // Both streams are captured around the call so that the loader is shown to print nothing on
    // failure.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(D3DXLoadMeshFromXA(c.path.c_str(), D3DXMESH_MANAGED, device, &adj, &mat, &eff, &n, &m), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(mat, nullptr);
    EXPECT_EQ(adj, nullptr);
    EXPECT_EQ(eff, nullptr);
    EXPECT_EQ(n, 0u);
  }
  // With no device and the other outputs null, the call is rejected as D3DERR_INVALIDCALL and the
  // mesh output stays null.
  EXPECT_EQ(D3DXLoadMeshFromXA(TANK, D3DXMESH_MANAGED, nullptr, nullptr, nullptr, nullptr, nullptr, &mesh),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh, nullptr);
}

// --- The model module -----------------------------------------------------------

class ModelTest : public ::testing::Test {
 protected:
  // Headless input comes first so that the keyboard has a source, and the device is set before
  // InitModel because InitModel loads the mesh onto it. ResetModelControlsForTesting puts the
  // control flag back to its start value, which InitModel alone does not do.
  void SetUp() override {
    testsupport::StartHeadlessInput();
    SetDeviceForTesting(device);
    ResetModelControlsForTesting();
    InitModel();
  }
  // Undoes SetUp in reverse order; the device is released only after the module has been told to
  // stop using it.
  void TearDown() override {
    UninitModel();
    ResetModelControlsForTesting();
    SetDeviceForTesting(nullptr);
    device->Release();
    testsupport::StopHeadlessInput();
  }
  // The keyboard is updated before the model so that UpdateModel sees this frame's key states.
  static void Frame() {
    UpdateKeyboard();
    UpdateModel();
  }
  // Holds the keys for `frames` frames, then lets them go.
  static void Hold(std::initializer_list<int> keys, int frames) {
    for (int key : keys) plat::RawKeyEvent(key, true);
    for (int i = 0; i < frames; ++i) Frame();
    // The releases are sent after the last frame, so the keys count as held in every one of the
    // frames.
    for (int key : keys) plat::RawKeyEvent(key, false);
  }

  GfxDevice* device = new GfxDevice();
};

void ExpectIdentity(const D3DXMATRIX& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f) << r << c;
}

// D3DXVec3TransformCoord treats from as a point with w = 1 and divides by w, so translation is
// included.
void ExpectMoved(const D3DXMATRIX& world, const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &from, &world);
  EXPECT_NEAR(out.x, to.x, 1e-4f);
  EXPECT_NEAR(out.y, to.y, 1e-4f);
  EXPECT_NEAR(out.z, to.z, 1e-4f);
}

TEST_F(ModelTest, LoadsTheTankAndStartsAtIdentity) {
  const ModelState s = GetModelState();
  EXPECT_EQ(s.materialCount, 4u);
  EXPECT_EQ(s.position, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(s.rotation, D3DXVECTOR3(0, 0, 0));
  EXPECT_TRUE(s.control);
  // One Frame is needed because the world matrix is checked only after an update has built it.
  Frame();
  ExpectIdentity(GetModelWorldMatrix());
  ExpectIdentity(GetModelState().world);
  EXPECT_EQ(GetModelState().scale, D3DXVECTOR3(1, 1, 1));
}

TEST_F(ModelTest, EachKeyStepsOneWayAndOppositeKeysCancel) {
  struct Step {
    int key;
    D3DXVECTOR3 position, rotation;
    float scale;
  };
  // Per frame, S and W move z by +1 and -1, A and D move x by +1 and -1, UP and DOWN turn
  // rotation.z by ±1, RIGHT and LEFT turn rotation.y by ±1, and M and N change the scale factor by
  // ±0.01.
  const Step steps[] = {
      {DIK_S, {0, 0, 1}, {}, 0},       {DIK_W, {0, 0, -1}, {}, 0},     {DIK_D, {-1, 0, 0}, {}, 0},
      {DIK_A, {1, 0, 0}, {}, 0},       {DIK_UP, {}, {0, 0, 1}, 0},     {DIK_DOWN, {}, {0, 0, -1}, 0},
      {DIK_LEFT, {}, {0, -1, 0}, 0},   {DIK_RIGHT, {}, {0, 1, 0}, 0},  {DIK_M, {}, {}, 0.01f},
      {DIK_N, {}, {}, -0.01f},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(plat::KeyCodeName(step.key));
    const ModelState before = GetModelState();
    Hold({step.key}, 3);
    const ModelState after = GetModelState();
    // Exact equality holds because the steps are whole numbers.
    EXPECT_EQ(after.position - before.position, step.position * 3.0f);
    EXPECT_EQ(after.rotation - before.rotation, step.rotation * 3.0f);
    // The 0.01 steps are not exact in binary, so the scale is compared with a tolerance.
    EXPECT_NEAR(after.scaleFactor - before.scaleFactor, step.scale * 3.0f, 1e-5f);
    EXPECT_EQ(after.scale, D3DXVECTOR3(after.scaleFactor, after.scaleFactor, after.scaleFactor));
  }

  // Holding both keys of a pair moves the value by +1 and -1 in the same frame, so nothing changes
  // even over 10 frames.
  const int pairs[][2] = {{DIK_W, DIK_S}, {DIK_A, DIK_D}, {DIK_UP, DIK_DOWN}, {DIK_LEFT, DIK_RIGHT}, {DIK_M, DIK_N}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(plat::KeyCodeName(pair[0]));
    const ModelState before = GetModelState();
    Hold({pair[0], pair[1]}, 10);
    const ModelState after = GetModelState();
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.rotation, before.rotation);
    EXPECT_NEAR(after.scaleFactor, before.scaleFactor, 1e-5f);
  }
}

// Worked through: after 100 frames of M the factor is 1 + 100 × 0.01 = 2; (0,0,1) scales to
// (0,0,2), the 90-degree yaw turns that to (2,0,0), and the x translation of 10 gives (12,0,0).
TEST_F(ModelTest, WorldIsScaleThenRotateThenTranslate) {
  Hold({DIK_M}, 100);     // f = 2
  Hold({DIK_RIGHT}, 90);  // yaw 90 degrees: +z turns to +x
  Hold({DIK_A}, 10);      // x + 10
  const D3DXMATRIX world = GetModelWorldMatrix();
  ExpectMoved(world, {0, 0, 1}, {12, 0, 0});
  // A point on the y axis is only scaled by the yaw: (0,2,0) plus the translation gives (10,2,0).
  ExpectMoved(world, {0, 1, 0}, {10, 2, 0});

  Hold({DIK_UP}, 90);  // roll 90 degrees as well: +x turns to +y, before the yaw
  // (1,0,0) scales to (2,0,0), the roll turns that to (0,2,0), the yaw leaves y alone, and the
  // translation gives (10,2,0), which is only true if the roll comes before the yaw.
  ExpectMoved(GetModelWorldMatrix(), {1, 0, 0}, {10, 2, 0});
}

// With no clamp, 100 frames of N bring the factor to 1 - 100 × 0.01 = 0, and 5 more take it to
// -0.05, so the world matrix's diagonal turns negative.
TEST_F(ModelTest, ScaleRunsThroughZeroUnclamped) {
  Hold({DIK_N}, 100);
  EXPECT_NEAR(GetModelState().scaleFactor, 0.0f, 1e-4f);
  EXPECT_NEAR(GetModelWorldMatrix()._11, 0.0f, 1e-4f);
  Hold({DIK_N}, 5);
  EXPECT_NEAR(GetModelState().scaleFactor, -0.05f, 1e-4f);
  EXPECT_LT(GetModelWorldMatrix()._22, 0.0f);
}

// The first Hold leaves z at -1; the frame in which F2 goes down still applies W, which takes z to
// -2, and from then on W, M and RIGHT change nothing.
TEST_F(ModelTest, F2FreezesSteeringFromTheNextFrame) {
  Hold({DIK_W}, 1);
  plat::RawKeyEvent(DIK_W, true);
  plat::RawKeyEvent(DIK_F2, true);
  Frame();  // W still steers in the frame F2 goes down
  plat::RawKeyEvent(DIK_F2, false);
  EXPECT_FALSE(GetModelState().control);
  EXPECT_EQ(GetModelState().position.z, -2.0f);
  Hold({DIK_W, DIK_M, DIK_RIGHT}, 5);
  EXPECT_EQ(GetModelState().position.z, -2.0f);
  EXPECT_EQ(GetModelState().rotation.y, 0.0f);
  EXPECT_EQ(GetModelState().scaleFactor, 1.0f);
  // _43 is the z translation of the world matrix, so the frozen position still reaches it.
  EXPECT_EQ(GetModelWorldMatrix()._43, -2.0f);

  // The matrix is still rebuilt while frozen: a restart puts the position
  // back to the origin and the next update shows it.
  InitModel();
  Frame();
  ExpectIdentity(GetModelWorldMatrix());

  Hold({DIK_F2}, 1);
  EXPECT_TRUE(GetModelState().control);
  Hold({DIK_W}, 2);
  // Two frames of W from the origin give z = -2.
  EXPECT_EQ(GetModelState().position.z, -2.0f);
}

TEST_F(ModelTest, DrawSetsEachMaterialAndRestoresTheSavedOne) {
  // Three frames of A move x by +3, which shifts the hull's bounds checked below.
  Hold({DIK_A}, 3);
  D3DMATERIAL9 saved;
  saved.Diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
  saved.Power = 5.0f;
  // A material that differs from the tank's is set first so that DrawModel can be shown to put it
  // back.
  device->SetMaterial(&saved);
  device->BeginScene();
  DrawModel();

  const std::vector<RecordedDraw> draws = RecordedDraws(*device);
  ASSERT_EQ(draws.size(), 4u);
  const float diffuseRed[] = {0.78f, 0.30f, 0.07f, 0.22f};
  const std::uint32_t vertices[] = {48, 72, 48, 24};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(draws[i].state->material.Diffuse.r, diffuseRed[i]);
    EXPECT_EQ(draws[i].state->texture != nullptr, i == 0);  // only the hull is textured
    EXPECT_EQ(draws[i].vertexCount, vertices[i]);
  }
  // Placed by the world matrix: the hull spans x -7..7 in the file, moved by 3.
  EXPECT_FLOAT_EQ(draws[0].minX, -4.0f);
  EXPECT_FLOAT_EQ(draws[0].maxX, 10.0f);
  EXPECT_FLOAT_EQ(draws[3].maxZ, 16.0f);

  D3DMATERIAL9 after;
  device->GetMaterial(&after);
  // DrawModel sets each subset's material in turn, yet the device ends with the material it had
  // before.
  EXPECT_EQ(after.Diffuse, saved.Diffuse);
  EXPECT_EQ(after.Power, saved.Power);
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ModelTest, UnreadableXFileShowsTheCodeAndLeavesAnEmptyModel) {
  // The tank loaded by SetUp is released first so that each case starts from an empty model.
  UninitModel();
  TempDir dir("model");
  struct Case {
    const char* what;
    const char* contents;  // null: no file at all
    const char* text;
  };
  const Case cases[] = {
      {"missing", nullptr, " data\\MODEL\\tank000.x \n ERROR CODE : 0x80070002"},
      {"malformed", "xof 0303txt 0032\nMesh {\n 3;\n 1.0;", " data\\MODEL\\tank000.x \n ERROR CODE : 0x88760b59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The missing case runs first, in a fresh directory, so no file exists yet; the malformed case
    // then writes one at the path InitModel reads.
    if (c.contents) dir.Write("data/MODEL/tank000.x", c.contents);
    const std::size_t shown = plat::ShownMessages().size();
    {
      // The block ends the directory change right after InitModel, so the rest of the loop runs in
      // the original directory.
      WorkingDirectory cd(dir.Path());
      InitModel();
    }
    // Each failed load shows exactly one message.
    ASSERT_EQ(plat::ShownMessages().size(), shown + 1);
    EXPECT_EQ(plat::ShownMessages().back().caption, " XFILE LOAD ERROR!! ");
    EXPECT_EQ(plat::ShownMessages().back().text, c.text);
    EXPECT_EQ(GetModelState().materialCount, 0u);

    // Steering works even without a mesh: three frames of S give z = 3, and the scale from M does
    // not change the translation, which is applied last.
    Hold({DIK_S, DIK_M}, 3);  // still steered
    EXPECT_EQ(GetModelState().position.z, 3.0f);
    EXPECT_EQ(GetModelWorldMatrix()._43, 3.0f);

    const D3DXMATRIX marker = [] {
      D3DXMATRIX m;
      D3DXMatrixTranslation(&m, 7, 8, 9);
      return m;
    }();
    // A known world transform is set so that any change made by DrawModel would show in _41.
    device->SetTransform(D3DTS_WORLD, &marker);
    device->BeginScene();
    DrawModel();
    EXPECT_EQ(device->Recorded().drawCalls, 0u);
    D3DXMATRIX world;
    device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world._41, 7.0f);  // no state touched either
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Released inside the loop so that the next case's InitModel starts empty.
    UninitModel();
  }
}

TEST_F(ModelTest, MissingTextureLeavesTheMaterialUntexturedWithoutAMessage) {
  UninitModel();
  TempDir dir("modeltex");
  fs::create_directories(dir.Path() / "data" / "MODEL");
  // Only the X file is copied and not the texture it names, so loading the texture fails.
  fs::copy_file("data/MODEL/tank000.x", dir.Path() / "data" / "MODEL" / "tank000.x");
  const std::size_t shown = plat::ShownMessages().size();
  {
    WorkingDirectory cd(dir.Path());
    InitModel();
  }
  // A missing texture shows no message, unlike a missing X file, and all four materials still
  // load.
  EXPECT_EQ(plat::ShownMessages().size(), shown);
  EXPECT_EQ(GetModelState().materialCount, 4u);
  device->BeginScene();
  DrawModel();
  const std::vector<RecordedDraw> draws = RecordedDraws(*device);
  ASSERT_EQ(draws.size(), 4u);
  for (const RecordedDraw& d : draws) EXPECT_EQ(d.state->texture, nullptr);
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
