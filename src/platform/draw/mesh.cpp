/*
 * Loads an X file into device buffers and wraps them in a GfxMesh. D3DXLoadMeshFromXA maps the
 * name to a path and has the importer parse the file. It then lays the imported subsets end to end
 * in one vertex and one index buffer, and builds the optional adjacency and material buffers from
 * the same imported data. GfxMesh adds a reference to the device and takes over the references of
 * both buffers, releasing all three when destroyed; DrawSubset binds them for one subset's draw.
 */
#include "platform/draw/mesh.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/import/model_import.h"

namespace {

using MeshVertex = plat::ImportedVertex;

constexpr DWORD NO_NEIGHBOUR = 0xFFFFFFFFu;

// The D3DXMATERIAL array followed by the texture names it points at.
GfxBuffer* MakeMaterialBuffer(const std::vector<plat::ImportedMaterial>& materials) {
  const std::size_t count = materials.size();
  // Records and names share one buffer, so every pTextureFilename points inside it and lives
  // exactly as long as it; each name takes its length plus the terminating zero.
  std::size_t size = sizeof(D3DXMATERIAL) * count;
  for (const plat::ImportedMaterial& m : materials)
    if (m.hasTexture) size += m.texture.size() + 1;
  GfxBuffer* buffer = new GfxBuffer(static_cast<DWORD>(size));
  auto* bytes = static_cast<std::uint8_t*>(buffer->GetBufferPointer());
  auto* out = reinterpret_cast<D3DXMATERIAL*>(bytes);
  char* text = reinterpret_cast<char*>(bytes + sizeof(D3DXMATERIAL) * count);
  for (std::size_t i = 0; i < count; ++i) {
    const plat::ImportedMaterial& m = materials[i];
    D3DMATERIAL9& d = out[i].MatD3D;
    d.Diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
    d.Specular = {m.specular[0], m.specular[1], m.specular[2], m.specular[3]};
    d.Emissive = {m.emissive[0], m.emissive[1], m.emissive[2], m.emissive[3]};
    d.Ambient = {0, 0, 0, 1};  // the file has no ambient colour
    d.Power = m.power;
    out[i].pTextureFilename = nullptr;
    if (m.hasTexture) {
      std::memcpy(text, m.texture.c_str(), m.texture.size() + 1);
      out[i].pTextureFilename = text;
      text += m.texture.size() + 1;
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
  // Welds vertices by exact float position: each distinct position gets the next point number in
  // order of first appearance.
  std::map<std::array<float, 3>, std::uint32_t> points;
  std::vector<std::uint32_t> pointOf(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const std::array<float, 3> key{vertices[i].x, vertices[i].y, vertices[i].z};
    // emplace leaves an existing entry alone, so a repeated position gets back the number it was
    // given first.
    pointOf[i] = points.emplace(key, static_cast<std::uint32_t>(points.size())).first->second;
  }
  // The key is directed: (a,b) and (b,a) differ, so a neighbour is found as the same edge run the
  // other way.
  auto edgeKey = [](std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; };
  std::unordered_map<std::uint64_t, std::uint32_t> edgeFace;
  for (std::size_t f = 0; f < faces; ++f) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = pointOf[indices[f * 3 + k]], b = pointOf[indices[f * 3 + (k + 1) % 3]];
      // When several faces run along the same directed edge, only the first keeps the entry.
      edgeFace.emplace(edgeKey(a, b), static_cast<std::uint32_t>(f));
    }
  }
  GfxBuffer* buffer = new GfxBuffer(static_cast<DWORD>(faces * 3 * sizeof(DWORD)));
  auto* out = static_cast<DWORD*>(buffer->GetBufferPointer());
  for (std::size_t f = 0; f < faces; ++f) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = pointOf[indices[f * 3 + k]], b = pointOf[indices[f * 3 + (k + 1) % 3]];
      DWORD neighbour = NO_NEIGHBOUR;
      // An edge whose two ends weld to one point gets no neighbour, and a face never counts as its
      // own. Example: faces 0 (p0,p1,p2) and 1 (p2,p1,p3); face 0's edge k = 1 looks up (p2,p1)
      // and finds face 1.
      if (a != b) {
        const auto it = edgeFace.find(edgeKey(b, a));
        if (it != edgeFace.end() && it->second != f) neighbour = it->second;
      }
      out[f * 3 + k] = neighbour;
    }
  }
  return buffer;
}

}  // namespace

// --- GfxMesh ------------------------------------------------------------------

GfxMesh::GfxMesh(GfxDevice* device, GfxVertexBuffer* vertices, GfxIndexBuffer* indices, std::vector<Subset> subsets)
    : m_device(device), m_vertices(vertices), m_indices(indices), m_subsets(std::move(subsets)) {
  // Only the device gets a new reference here; the two buffers' references are taken over from the
  // caller.
  m_device->AddRef();
}

GfxMesh::~GfxMesh() {
  m_indices->Release();
  m_vertices->Release();
  m_device->Release();
}

HRESULT GfxMesh::DrawSubset(DWORD attribute) {
  // An attribute past the last subset also draws nothing and returns S_OK.
  if (attribute >= m_subsets.size() || m_subsets[attribute].faceCount == 0) return S_OK;
  const Subset& s = m_subsets[attribute];
  m_device->SetStreamSource(0, m_vertices, 0, sizeof(MeshVertex));
  m_device->SetIndices(m_indices);
  m_device->SetFVF(D3DXMESH_LOADED_FVF);
  // With base vertex 0 the stored indices address the whole vertex buffer; firstVertex and
  // vertexCount only tell the device which range they touch.
  return m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, s.firstVertex, s.vertexCount, s.firstIndex,
                                        s.faceCount);
}

// Counted from the index buffer's byte length and index size, so 16-bit and 32-bit indices give
// the same count.
DWORD GfxMesh::GetNumFaces() const { return m_indices->GetLength() / m_indices->IndexSize() / 3; }

DWORD GfxMesh::GetNumVertices() const { return m_vertices->GetLength() / sizeof(MeshVertex); }

DWORD GfxMesh::GetFVF() const { return D3DXMESH_LOADED_FVF; }

DWORD GfxMesh::GetNumBytesPerVertex() const { return sizeof(MeshVertex); }

HRESULT GfxMesh::GetVertexBuffer(LPDIRECT3DVERTEXBUFFER9* ppVB) {
  if (!ppVB) return D3DERR_INVALIDCALL;
  // The caller owns the added reference and must release it.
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
  // Each output is cleared first, so every failure below leaves them null or zero.
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (ppMaterials) *ppMaterials = nullptr;
  if (ppEffectInstances) *ppEffectInstances = nullptr;
  if (pNumMaterials) *pNumMaterials = 0;
  if (ppMesh) *ppMesh = nullptr;
  if (!pFilename || !pDevice || !ppMesh) return D3DERR_INVALIDCALL;

  const std::string path = FilePathFromName(pFilename);
  std::error_code ec;
  // When the existence test itself fails (ec set), the result is E_FAIL; only a clean "not there"
  // gives E_FILENOTFOUND.
  if (!std::filesystem::exists(path, ec)) return ec ? E_FAIL : E_FILENOTFOUND;
  if (!std::filesystem::is_regular_file(path, ec)) return E_FAIL;

  // The file is parsed in a child process; what comes back is checked.
  plat::ImportedMesh imported;
  const std::int32_t result = plat::ImportXFileIsolated(path, imported);
  // A non-zero importer result is passed through as the HRESULT.
  if (result != 0) return static_cast<HRESULT>(result);

  // Subsets are laid out back to back in import order: subsets of 4 vertices/2 faces and 3
  // vertices/1 face get firstVertex 0 and 4 and firstIndex 0 and 6.
  std::vector<GfxMesh::Subset> subsets(imported.subsets.size());
  DWORD firstVertex = 0, firstIndex = 0;
  for (std::size_t i = 0; i < subsets.size(); ++i) {
    GfxMesh::Subset& s = subsets[i];
    s.firstVertex = firstVertex;
    s.vertexCount = imported.subsets[i].vertexCount;
    s.firstIndex = firstIndex;
    s.faceCount = imported.subsets[i].faceCount;
    firstVertex += s.vertexCount;
    firstIndex += s.faceCount * 3;
  }
  const std::vector<MeshVertex>& vertices = imported.vertices;
  const std::vector<std::uint32_t>& indices = imported.indices;

  // 16-bit indices reach 0x10000 vertices (0..0xFFFF), so more vertices force 32-bit indices even
  // without D3DXMESH_32BIT.
  const bool wide = (options & D3DXMESH_32BIT) != 0 || vertices.size() > 0x10000;
  const UINT vertexBytes = static_cast<UINT>(vertices.size() * sizeof(MeshVertex));
  const UINT indexBytes = static_cast<UINT>(indices.size() * (wide ? 4 : 2));
  GfxVertexBuffer* vb = nullptr;
  GfxIndexBuffer* ib = nullptr;
  HRESULT hr = pDevice->CreateVertexBuffer(vertexBytes, 0, D3DXMESH_LOADED_FVF, D3DPOOL_MANAGED, &vb, nullptr);
  if (SUCCEEDED(hr))
    hr = pDevice->CreateIndexBuffer(indexBytes, 0, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
  void* data = nullptr;
  // Each step runs only if every earlier one succeeded, and hr keeps the first failure. Lock with
  // offset and size 0 maps the whole buffer.
  if (SUCCEEDED(hr) && SUCCEEDED(hr = vb->Lock(0, 0, &data, 0))) {
    std::memcpy(data, vertices.data(), vertexBytes);
    vb->Unlock();
  }
  if (SUCCEEDED(hr) && SUCCEEDED(hr = ib->Lock(0, 0, &data, 0))) {
    if (wide) {
      std::memcpy(data, indices.data(), indexBytes);
    } else {
      auto* out = static_cast<std::uint16_t*>(data);
      for (std::size_t i = 0; i < indices.size(); ++i) out[i] = static_cast<std::uint16_t>(indices[i]);
    }
    ib->Unlock();
  }
  // The references that creation gave are released here.
  if (FAILED(hr)) {
    if (ib) ib->Release();
    if (vb) vb->Release();
    return hr;
  }

  // Adjacency and materials are built only after both buffers are filled, so a failed load
  // allocates neither.
  if (ppAdjacency) *ppAdjacency = MakeAdjacencyBuffer(vertices, indices);
  if (ppMaterials) *ppMaterials = MakeMaterialBuffer(imported.materials);
  if (pNumMaterials) *pNumMaterials = static_cast<DWORD>(imported.materials.size());
  *ppMesh = new GfxMesh(pDevice, vb, ib, std::move(subsets));
  return S_OK;
}
