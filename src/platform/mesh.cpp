/*
 * Loads an X file through Assimp into one vertex buffer and one index buffer, split into one
 * subset per material, and wraps them in GfxMesh. D3DXLoadMeshFromXA reads the bytes, ImportX
 * checks the header and imports the scene, GatherNode walks the node tree with the accumulated
 * transform, and GatherMesh appends each mesh's triangles to its material's SubsetBuild. The
 * loader then concatenates the builds, fills the GPU buffers and optionally builds D3DX-shaped
 * material and adjacency buffers. GfxMesh keeps references to the device and both buffers and
 * draws one subset per attribute id.
 */
#include "platform/mesh.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>

#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace {

// Position, normal and first texture coordinate. Its 32-byte size is the stride used for the
// vertex buffer, GetNumBytesPerVertex and DrawSubset, together with D3DXMESH_LOADED_FVF.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(MeshVertex) == 32);

// Written for an edge that no other face shares in the opposite direction.
constexpr DWORD NO_NEIGHBOUR = 0xFFFFFFFFu;

// Geometry of one material while the file's meshes are gathered.
struct SubsetBuild {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // into this subset's vertices
};

// The importer reads the file into its own right-handed frame, turning the
// winding and the texture v around; converting back to left-handed undoes
// all three, so positions, clockwise front faces and texture coordinates are
// those of the file (v up to the rounding of 1 - v). Quads and polygons
// become triangle fans, and vertices the importer splits per face are joined
// again where identical.
constexpr unsigned IMPORT_FLAGS = aiProcess_Triangulate | aiProcess_ConvertToLeftHanded |
                                  aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure;

// Adds the triangles of `mesh`, placed by `transform`, to its material's subset.
void GatherMesh(const aiMesh& mesh, const aiMatrix4x4& transform, std::vector<SubsetBuild>& subsets) {
  // Meshes whose material index is outside the scene's materials, or that have no positions, are
  // skipped without error.
  if (mesh.mMaterialIndex >= subsets.size() || !mesh.HasPositions()) return;
  SubsetBuild& subset = subsets[mesh.mMaterialIndex];
  // An identity transform leaves positions and normals exactly as the importer produced them.
  const bool place = !transform.IsIdentity();
  // Normals follow the inverse transpose; a flattening transform keeps its own 3x3.
  aiMatrix3x3 normalMatrix(transform);
  // Inverse() and Transpose() change normalMatrix in place.
  if (normalMatrix.Determinant() != 0) normalMatrix.Inverse().Transpose();

  // Face indices are local to this mesh, so they are shifted past the vertices already in the
  // subset. For example, with 100 vertices present, face index 5 becomes 105.
  const std::uint32_t base = static_cast<std::uint32_t>(subset.vertices.size());
  subset.vertices.reserve(subset.vertices.size() + mesh.mNumVertices);
  for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
    aiVector3D p = mesh.mVertices[i];
    // A missing normal stays (0, 0, 0); the length check below keeps it from being normalised.
    aiVector3D n = mesh.HasNormals() ? mesh.mNormals[i] : aiVector3D(0, 0, 0);
    if (place) {
      p = transform * p;
      if (n.SquareLength() > 0) n = (normalMatrix * n).Normalize();
    }
    MeshVertex v{};
    v.x = p.x; v.y = p.y; v.z = p.z;
    v.nx = n.x; v.ny = n.y; v.nz = n.z;
    // Only UV channel 0 is kept. Without it, u and v stay 0 from the value-initialised vertex.
    if (mesh.HasTextureCoords(0)) {
      v.u = mesh.mTextureCoords[0][i].x;
      v.v = mesh.mTextureCoords[0][i].y;
    }
    subset.vertices.push_back(v);
  }
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines have no place in a triangle list
    for (unsigned k = 0; k < 3; ++k) subset.indices.push_back(base + face.mIndices[k]);
  }
}

void GatherNode(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, std::vector<SubsetBuild>& subsets) {
  // The transform is accumulated from the root down, so a mesh is placed by its own node combined
  // with every ancestor.
  const aiMatrix4x4 transform = parent * node.mTransformation;
  for (unsigned i = 0; i < node.mNumMeshes; ++i) {
    // Out-of-range mesh references are ignored. A mesh listed by two nodes is gathered twice, once
    // per placement.
    if (node.mMeshes[i] < scene.mNumMeshes) GatherMesh(*scene.mMeshes[node.mMeshes[i]], transform, subsets);
  }
  for (unsigned c = 0; c < node.mNumChildren; ++c) GatherNode(scene, *node.mChildren[c], transform, subsets);
}

// Called with the AI_MATKEY_* macros, which supply key, type and index. A missing colour comes out
// opaque black.
D3DCOLORVALUE ColorOf(const aiMaterial& material, const char* key, unsigned type, unsigned index) {
  aiColor4D c(0, 0, 0, 1);
  if (material.Get(key, type, index, c) != AI_SUCCESS) c = aiColor4D(0, 0, 0, 1);
  return {c.r, c.g, c.b, c.a};
}

// The D3DXMATERIAL array followed by the texture names it points at.
GfxBuffer* MakeMaterialBuffer(const aiScene& scene) {
  // The first pass fills the records and totals the bytes, including each name's terminator. The
  // second pass copies them into one allocation, so the name pointers point inside the same
  // buffer.
  const unsigned count = scene.mNumMaterials;
  std::vector<D3DXMATERIAL> records(count);
  std::vector<std::string> names(count);
  std::vector<bool> named(count, false);
  std::size_t size = sizeof(D3DXMATERIAL) * count;
  for (unsigned i = 0; i < count; ++i) {
    const aiMaterial& m = *scene.mMaterials[i];
    D3DMATERIAL9& d = records[i].MatD3D;
    d.Diffuse = ColorOf(m, AI_MATKEY_COLOR_DIFFUSE);
    d.Specular = ColorOf(m, AI_MATKEY_COLOR_SPECULAR);
    d.Emissive = ColorOf(m, AI_MATKEY_COLOR_EMISSIVE);
    d.Ambient = {0, 0, 0, 1};  // the file has no ambient colour
    float power = 0;
    // Without a shininess value, Power keeps the record's default.
    if (m.Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) d.Power = power;
    aiString texture;
    if (m.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS && texture.length > 0) {
      names[i] = texture.C_Str();
      named[i] = true;
      size += names[i].size() + 1;
    }
  }
  // For example, two materials with one texture named "a.png" need 2 * sizeof(D3DXMATERIAL) + 6
  // bytes.
  GfxBuffer* buffer = new GfxBuffer(static_cast<DWORD>(size));
  auto* bytes = static_cast<std::uint8_t*>(buffer->GetBufferPointer());
  auto* out = reinterpret_cast<D3DXMATERIAL*>(bytes);
  char* text = reinterpret_cast<char*>(bytes + sizeof(D3DXMATERIAL) * count);
  for (unsigned i = 0; i < count; ++i) {
    out[i] = records[i];
    // Materials without a diffuse texture get a null name.
    out[i].pTextureFilename = nullptr;
    if (named[i]) {
      std::memcpy(text, names[i].c_str(), names[i].size() + 1);
      out[i].pTextureFilename = text;
      text += names[i].size() + 1;
    }
  }
  return buffer;
}

// For each face edge (v0-v1, v1-v2, v2-v0), the face that runs along the same
// two points the other way round. Points are the same when their positions
// are, so faces that keep separate vertices per material or per side still
// count as neighbours.
GfxBuffer* MakeAdjacencyBuffer(const std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices) {
  const std::size_t faces = indices.size() / 3;
  // Maps each exact position to a point id in first-seen order. emplace returns the existing id
  // for a repeated position, so vertices 0 and 7 at the same spot share one id.
  std::map<std::array<float, 3>, std::uint32_t> points;
  std::vector<std::uint32_t> pointOf(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const std::array<float, 3> key{vertices[i].x, vertices[i].y, vertices[i].z};
    pointOf[i] = points.emplace(key, static_cast<std::uint32_t>(points.size())).first->second;
  }
  // Ordered pair: a->b and b->a give different keys, so lookups respect winding.
  auto edgeKey = [](std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; };
  std::unordered_map<std::uint64_t, std::uint32_t> edgeFace;
  for (std::size_t f = 0; f < faces; ++f) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = pointOf[indices[f * 3 + k]], b = pointOf[indices[f * 3 + (k + 1) % 3]];
      // emplace keeps the first face that owns a directed edge; later faces with the same directed
      // edge do not replace it.
      edgeFace.emplace(edgeKey(a, b), static_cast<std::uint32_t>(f));
    }
  }
  GfxBuffer* buffer = new GfxBuffer(static_cast<DWORD>(faces * 3 * sizeof(DWORD)));
  auto* out = static_cast<DWORD*>(buffer->GetBufferPointer());
  for (std::size_t f = 0; f < faces; ++f) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = pointOf[indices[f * 3 + k]], b = pointOf[indices[f * 3 + (k + 1) % 3]];
      DWORD neighbour = NO_NEIGHBOUR;
      // An edge whose two ends collapse to one point gets no neighbour.
      if (a != b) {
        const auto it = edgeFace.find(edgeKey(b, a));
        // For faces (0, 1, 2) and (2, 1, 3), face 0's edge 1->2 finds 2->1 in face 1, so out[1] =
        // 1. A face never counts as its own neighbour.
        if (it != edgeFace.end() && it->second != f) neighbour = it->second;
      }
      out[f * 3 + k] = neighbour;
    }
  }
  return buffer;
}

bool ReadWholeFile(const std::string& path, std::vector<char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Reads until end of file. Reaching the end is not an error; only a bad stream is.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Runs the importer on an X file held in memory; null when it is not one.
const aiScene* ImportX(Assimp::Importer& importer, const std::vector<char>& bytes) {
  // Only X files: every one starts "xof ", whatever its encoding.
  if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) return nullptr;
  // The importer's messages would go to the console; keep it silent.
  if (!Assimp::DefaultLogger::isNullLogger()) Assimp::DefaultLogger::kill();
  try {
    // The "x" hint names the format, since a memory buffer has no file extension.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), IMPORT_FLAGS, "x");
    // Scenes flagged incomplete or lacking a root node are rejected.
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) return nullptr;
    return scene;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

// --- GfxMesh ------------------------------------------------------------------

GfxMesh::GfxMesh(GfxDevice* device, GfxVertexBuffer* vertices, GfxIndexBuffer* indices, std::vector<Subset> subsets)
    : m_device(device), m_vertices(vertices), m_indices(indices), m_subsets(std::move(subsets)) {
  // Only the device is AddRef'd. The vertex and index buffer references come from the caller and
  // are released by the destructor.
  m_device->AddRef();
}

GfxMesh::~GfxMesh() {
  m_indices->Release();
  m_vertices->Release();
  m_device->Release();
}

HRESULT GfxMesh::DrawSubset(DWORD attribute) {
  // An unknown attribute or an empty subset draws nothing and still returns S_OK.
  if (attribute >= m_subsets.size() || m_subsets[attribute].faceCount == 0) return S_OK;
  const Subset& s = m_subsets[attribute];
  // Stream, indices and FVF are set on every call rather than assumed from earlier device state.
  m_device->SetStreamSource(0, m_vertices, 0, sizeof(MeshVertex));
  m_device->SetIndices(m_indices);
  m_device->SetFVF(D3DXMESH_LOADED_FVF);
  // Base vertex is 0 because the loader already offset each index by firstVertex. firstVertex and
  // vertexCount give the range those indices touch.
  return m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, s.firstVertex, s.vertexCount, s.firstIndex,
                                        s.faceCount);
}

// For example, 72 bytes of 2-byte indices give 36 indices, which make 12 faces.
DWORD GfxMesh::GetNumFaces() const { return m_indices->GetLength() / m_indices->IndexSize() / 3; }

DWORD GfxMesh::GetNumVertices() const { return m_vertices->GetLength() / sizeof(MeshVertex); }

DWORD GfxMesh::GetFVF() const { return D3DXMESH_LOADED_FVF; }

DWORD GfxMesh::GetNumBytesPerVertex() const { return sizeof(MeshVertex); }

HRESULT GfxMesh::GetVertexBuffer(LPDIRECT3DVERTEXBUFFER9* ppVB) {
  if (!ppVB) return D3DERR_INVALIDCALL;
  // The caller receives its own reference and must Release it.
  m_vertices->AddRef();
  *ppVB = m_vertices;
  return S_OK;
}

HRESULT GfxMesh::GetIndexBuffer(LPDIRECT3DINDEXBUFFER9* ppIB) {
  if (!ppIB) return D3DERR_INVALIDCALL;
  m_indices->AddRef();
  *ppIB = m_indices;
  return S_OK;
}

// --- Loading ------------------------------------------------------------------

HRESULT D3DXLoadMeshFromXA(const char* pFilename, DWORD options, LPDIRECT3DDEVICE9 pDevice, GfxBuffer** ppAdjacency,
                           GfxBuffer** ppMaterials, GfxBuffer** ppEffectInstances, DWORD* pNumMaterials,
                           GfxMesh** ppMesh) {
  // Outputs are cleared first so that every failure path leaves null or zero in them.
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (ppMaterials) *ppMaterials = nullptr;
  if (ppEffectInstances) *ppEffectInstances = nullptr;
  if (pNumMaterials) *pNumMaterials = 0;
  if (ppMesh) *ppMesh = nullptr;
  if (!pFilename || !pDevice || !ppMesh) return D3DERR_INVALIDCALL;

  const std::string path = FilePathFromName(pFilename);
  std::error_code ec;
  // Tells a missing file (E_FILENOTFOUND) apart from a filesystem error (E_FAIL).
  if (!std::filesystem::exists(path, ec)) return ec ? E_FAIL : E_FILENOTFOUND;
  std::vector<char> bytes;
  if (!std::filesystem::is_regular_file(path, ec) || !ReadWholeFile(path, bytes)) return E_FAIL;

  Assimp::Importer importer;
  const aiScene* scene = ImportX(importer, bytes);
  // Subsets are per material, so a scene without materials has nowhere to put triangles.
  if (!scene || scene->mNumMaterials == 0) return D3DXERR_INVALIDDATA;

  std::vector<SubsetBuild> builds(scene->mNumMaterials);
  GatherNode(*scene, *scene->mRootNode, aiMatrix4x4(), builds);

  // Lay the subsets out one after another in material order.
  std::vector<GfxMesh::Subset> subsets(builds.size());
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  for (std::size_t i = 0; i < builds.size(); ++i) {
    GfxMesh::Subset& s = subsets[i];
    s.firstVertex = static_cast<DWORD>(vertices.size());
    s.vertexCount = static_cast<DWORD>(builds[i].vertices.size());
    s.firstIndex = static_cast<DWORD>(indices.size());
    s.faceCount = static_cast<DWORD>(builds[i].indices.size() / 3);
    // Rebases subset-local indices onto the combined array. A subset starting at vertex 40 turns
    // local index 2 into 42.
    for (std::uint32_t index : builds[i].indices) indices.push_back(s.firstVertex + index);
    vertices.insert(vertices.end(), builds[i].vertices.begin(), builds[i].vertices.end());
  }
  // Rejects meshes without triangles and counts whose byte sizes would not fit in 32 bits.
  if (indices.empty() || vertices.size() > 0xFFFFFFFFu / sizeof(MeshVertex) ||
      indices.size() > 0xFFFFFFFFu / sizeof(std::uint32_t)) {
    return D3DXERR_INVALIDDATA;
  }

  // 16-bit indices cover up to 65536 vertices (indices 0..65535), so only larger meshes are forced
  // wide.
  const bool wide = (options & D3DXMESH_32BIT) != 0 || vertices.size() > 0x10000;
  const UINT vertexBytes = static_cast<UINT>(vertices.size() * sizeof(MeshVertex));
  const UINT indexBytes = static_cast<UINT>(indices.size() * (wide ? 4 : 2));
  GfxVertexBuffer* vb = nullptr;
  GfxIndexBuffer* ib = nullptr;
  HRESULT hr = pDevice->CreateVertexBuffer(vertexBytes, 0, D3DXMESH_LOADED_FVF, D3DPOOL_MANAGED, &vb, nullptr);
  if (SUCCEEDED(hr))
    hr = pDevice->CreateIndexBuffer(indexBytes, 0, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
  void* data = nullptr;
  // hr is reassigned inside each condition, so every step runs only while all earlier ones
  // succeeded.
  if (SUCCEEDED(hr) && SUCCEEDED(hr = vb->Lock(0, 0, &data, 0))) {
    std::memcpy(data, vertices.data(), vertexBytes);
    vb->Unlock();
  }
  if (SUCCEEDED(hr) && SUCCEEDED(hr = ib->Lock(0, 0, &data, 0))) {
    if (wide) {
      std::memcpy(data, indices.data(), indexBytes);
    } else {
      auto* out = static_cast<std::uint16_t*>(data);
      // Every index fits in 16 bits here, because the narrow path is only taken with at most 65536
      // vertices.
      for (std::size_t i = 0; i < indices.size(); ++i) out[i] = static_cast<std::uint16_t>(indices[i]);
    }
    ib->Unlock();
  }
  if (FAILED(hr)) {
    // Releases whichever buffers were created before the failing step.
    if (ib) ib->Release();
    if (vb) vb->Release();
    return hr;
  }

  // Built from the combined arrays, so face numbers match those of the finished mesh.
  if (ppAdjacency) *ppAdjacency = MakeAdjacencyBuffer(vertices, indices);
  if (ppMaterials) *ppMaterials = MakeMaterialBuffer(*scene);
  if (pNumMaterials) *pNumMaterials = scene->mNumMaterials;
  *ppMesh = new GfxMesh(pDevice, vb, ib, std::move(subsets));
  return S_OK;
}
