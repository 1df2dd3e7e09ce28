// The isolated X import: files that crash, abort or exhaust the third-party
// importer, importers that misbehave, and answers that lie, all end as load
// failures with a code; the editor process goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/draw/mesh.h"
#include "platform/import/model_import.h"

namespace {

namespace fs = std::filesystem;

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(m_dir); }
  void TearDown() override {
    plat::SetModelImporterPathForTesting("");
    plat::SetModelImportLimitsForTesting(0, 0);
    plat::SetModelImportChecksForTesting(true);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (m_dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::int32_t Import(const std::string& path) {
    plat::ImportedMesh mesh;
    const std::int32_t r = plat::ImportXFileIsolated(path, mesh);
    if (r != 0) {
      EXPECT_TRUE(mesh.vertices.empty() && mesh.materials.empty());
    }
    return r;
  }

  fs::path m_dir = fs::temp_directory_path() / ("glimmerloom-import-" + std::to_string(::getpid()));
};

// The files that took the editor down before the importer had its own process.
const std::string NAN_POSITIONS =
    "xof 0303txt 0032\nMesh{3;nan;inf;inf,9;0;0;0;0;0;1;3;0,1,2;MeshMaterialList{1;1;0;}}";
const std::string EMPTY_FACE = "xof 0303txt 0032\nMesh{3;0;0;0;0;0;0,.0;1;0;2;0,1;2,}";
const std::string HUGE_COUNT =
    "xof 0303txt 0032\nMesh {\n 999999999;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n";
const std::string TRIANGLE =
    "xof 0303txt 0032\nMaterial Red { 1.0;0.0;0.0;1.0;; 5.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }\n"
    "Frame Mesh {\n Mesh Tri {\n  3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n  1; 3;0,1,2;;\n"
    "  MeshMaterialList { 1; 1; 0;; { Red } }\n }\n}\n";

TEST_F(ImportTest, ReproducersAreRefusedBeforeTheImporterRunsAndTheRestStillLoads) {
  struct Case {
    const char* what;
    const std::string& bytes;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"non-finite positions", NAN_POSITIONS, plat::E_IMPORT_INVALIDDATA},
      {"a face without indices", EMPTY_FACE, plat::E_IMPORT_INVALIDDATA},
      {"999999999 vertices in 100 bytes", HUGE_COUNT, plat::E_IMPORT_INVALIDDATA},
      {"a triangle in a frame named Mesh", TRIANGLE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Import(Write("model.x", c.bytes)), c.expected);
    // Refused from the count, not after trying to allocate it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
}

// Without the checks the third-party importer meets the files themselves:
// whatever it does, the answer is a load failure.
TEST_F(ImportTest, ImporterCrashOrAbortOnTheReproducersIsALoadFailure) {
  plat::SetModelImportChecksForTesting(false);
  for (const std::string* bytes : {&NAN_POSITIONS, &EMPTY_FACE}) {
    const std::int32_t r = Import(Write("model.x", *bytes));
    EXPECT_NE(r, 0);
    EXPECT_TRUE(r == plat::E_IMPORT_CRASHED || r == plat::E_IMPORT_INVALIDDATA) << std::hex << r;
  }
}

TEST_F(ImportTest, MisbehavingImporterEndsAsALoadFailure) {
  plat::SetModelImporterPathForTesting(GLIMMERLOOM_FAKE_IMPORTER);
  struct Case {
    const char* how;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"crash", plat::E_IMPORT_CRASHED},       {"abort", plat::E_IMPORT_CRASHED},
      {"hang", plat::E_IMPORT_TIMEOUT},        {"garbage", plat::E_IMPORT_BADANSWER},
      {"silent", plat::E_IMPORT_BADANSWER},    {"truncated", plat::E_IMPORT_BADANSWER},
      {"lying", plat::E_IMPORT_BADANSWER},     {"reportfail", plat::E_IMPORT_OUTOFMEMORY},
      {"good", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Only the hanging one waits for the deadline: keep it short there.
    plat::SetModelImportLimitsForTesting(0, c.expected == plat::E_IMPORT_TIMEOUT ? 400 : 0);
    EXPECT_EQ(Import(Write("order.x", c.how)), c.expected);
  }
  plat::SetModelImporterPathForTesting((m_dir / "no-such-importer").string());
  EXPECT_EQ(Import(Write("order.x", "good")), plat::E_IMPORT_NOSTART);
}

// The importer's memory limit holds: a model that needs more than it is
// given fails to load instead of growing the editor.
TEST_F(ImportTest, ImporterOverItsMemoryLimitIsALoadFailure) {
#ifdef GLIMMERLOOM_SANITIZED
  GTEST_SKIP() << "the address-space limit is off under AddressSanitizer";
#endif
  // A grid of 200 x 200 quads: a few MiB of text, far more once imported.
  std::string x = "xof 0303txt 0032\nMesh {\n 40401;\n";
  for (int j = 0; j <= 200; ++j)
    for (int i = 0; i <= 200; ++i) x += std::to_string(i) + ".0;" + std::to_string(j) + ".0;0.0;,\n";
  x.back() = '\n';
  x[x.size() - 2] = ';';
  x += " 40000;\n";
  for (int j = 0; j < 200; ++j)
    for (int i = 0; i < 200; ++i) {
      const int a = j * 201 + i;
      x += "4;" + std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + 202) + "," +
           std::to_string(a + 201) + ";,\n";
    }
  x[x.size() - 2] = ';';
  x += " MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }\n}\n";
  const std::string path = Write("grid.x", x);

  plat::ImportedMesh mesh;
  ASSERT_EQ(plat::ImportXFileIsolated(path, mesh), 0);  // within the usual limit it loads
  EXPECT_EQ(mesh.indices.size(), 40000u * 6);
  plat::SetModelImportLimitsForTesting(64, 0);
  const std::int32_t r = Import(path);
  EXPECT_TRUE(r == plat::E_IMPORT_OUTOFMEMORY || r == plat::E_IMPORT_CRASHED) << std::hex << r;
}

TEST_F(ImportTest, LoaderReportsTheImportersCodeAndLeavesNothing) {
  plat::SetModelImporterPathForTesting(GLIMMERLOOM_FAKE_IMPORTER);
  GfxDevice* device = new GfxDevice();
  GfxBuffer* materials = nullptr;
  DWORD count = 7;
  GfxMesh* mesh = nullptr;
  EXPECT_EQ(D3DXLoadMeshFromXA(Write("order.x", "crash").c_str(), D3DXMESH_MANAGED, device, nullptr, &materials,
                               nullptr, &count, &mesh),
            static_cast<HRESULT>(plat::E_IMPORT_CRASHED));
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(materials, nullptr);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(D3DXLoadMeshFromXA(Write("order.x", "good").c_str(), D3DXMESH_MANAGED, device, nullptr, &materials,
                               nullptr, &count, &mesh),
            S_OK);
  EXPECT_EQ(mesh->GetNumFaces(), 1u);
  EXPECT_EQ(count, 1u);
  mesh->Release();
  materials->Release();
  device->Release();
}

// --- The answer format ------------------------------------------------------------

plat::ImportedMesh TwoMaterials() {
  plat::ImportedMesh m;
  m.materials.resize(2);
  m.materials[0].hasTexture = true;
  m.materials[0].texture = "data\\TEXTURE\\field.jpg";
  m.materials[1].diffuse[0] = 0.5f;
  m.subsets = {{3, 1}, {0, 0}};
  m.vertices = {{0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, 0, 1}};
  m.indices = {0, 2, 1};
  return m;
}

std::int32_t Decode(const std::string& bytes) {
  plat::ImportedMesh out;
  return plat::DecodeImportAnswer(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

TEST(ImportAnswer, RoundTripsAndRefusesEveryMalformedVariant) {
  const plat::ImportedMesh mesh = TwoMaterials();
  const std::string good = plat::EncodeImportAnswer(mesh);
  plat::ImportedMesh back;
  ASSERT_EQ(plat::DecodeImportAnswer(reinterpret_cast<const std::uint8_t*>(good.data()), good.size(), back), 0);
  EXPECT_EQ(back.materials[0].texture, "data\\TEXTURE\\field.jpg");
  EXPECT_FALSE(back.materials[1].hasTexture);
  EXPECT_EQ(back.materials[1].diffuse[0], 0.5f);
  EXPECT_EQ(back.indices, mesh.indices);
  EXPECT_EQ(plat::EncodeImportAnswer(back), good);

  // Offsets: header 12, counts 12, material 0 at 24 (52 bytes of numbers, name
  // length at 76, name at 80, 22 bytes), material 1 at 102 (length at 154),
  // subsets at 158, vertices at 174, indices at 270, trailer at 282.
  auto patched = [&good](std::size_t at, std::uint32_t value) {
    std::string s = good;
    std::memcpy(&s[at], &value, 4);
    return s;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::uint32_t nanBits;
  std::memcpy(&nanBits, &nan, 4);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"bad magic", "GLMY" + good.substr(4)},
      {"other version", patched(4, 2)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte too many", good + "x"},
      {"no trailer", good.substr(0, good.size() - 4) + "END!"},
      {"vertex count past the bounds", patched(16, 0x7FFFFFFF)},
      {"index count not whole triangles", patched(20, 4)},
      {"no materials", patched(12, 0)},
      {"name longer than the answer", patched(76, 0x10000000)},
      {"name with a NUL byte", [&] { std::string s = good; s[85] = '\0'; return s; }()},
      {"NaN position", patched(174, nanBits)},
      {"NaN colour", patched(24, nanBits)},
      {"subsets that do not add up", patched(158, 2)},
      {"index outside its subset", patched(270, 3)},
      {"a success code with nothing after it", plat::EncodeImportFailure(0)},
      {"a failure code that is not one", plat::EncodeImportFailure(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.bytes), plat::E_IMPORT_BADANSWER);
  }
  EXPECT_EQ(Decode(plat::EncodeImportFailure(plat::E_IMPORT_INVALIDDATA)), plat::E_IMPORT_INVALIDDATA);
}

TEST(XFileBounds, CountsMustBeHeldAndNumbersFinite) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  const std::string head = "xof 0303txt 0032\n";
  const Case cases[] = {
      {"a triangle", TRIANGLE, true},
      {"template blocks are skipped", head + "template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD n; }\n" +
                                          "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", true},
      {"comments", head + "# 9 vertices\nMesh { // body\n 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", true},
      {"binary files are left to the importer", "xof 0303bin 0032" + std::string(20, '\xff'), true},
      {"not an X file", "solid cube", false},
      {"infinity", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;inf;; 1; 3;0,1,2;; }", false},
      {"an overflowing exponent", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;1e999;; 1; 3;0,1,2;; }", false},
      {"fewer faces than declared", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 5; 3;0,1,2;; }", false},
      {"texture coordinates cut short", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                                               " MeshTextureCoords { 3; 0;0;, 1;0;; } }", false},
      {"a negative count", head + "Mesh { -3; 0;0;0;; 1; 3;0,1,2;; }", false},
      {"material indices cut short", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                                            " MeshMaterialList { 1; 1000; 0;; } }", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_EQ(plat::CheckXFileBounds(c.text.data(), c.text.size(), &why) == 0, c.ok) << why;
    EXPECT_EQ(why.empty(), c.ok);
  }
}

}  // namespace
