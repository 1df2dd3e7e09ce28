// Meshes with materials loaded from X files. The file's geometry lands in a
// vertex and an index buffer of the device it was loaded with, split into one
// subset per material, and the materials come back in a buffer of
// D3DXMATERIAL records as the modules expect.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/gfxutil.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_enums.h"
#include "platform/math/d3d_types.h"

// Material of one subset: colours and power from the file, and the texture
// file name exactly as the file gives it (null when the material has none).
struct D3DXMATERIAL {
  D3DMATERIAL9 MatD3D;
  char* pTextureFilename;
};

// A block of bytes handed out by the loader: the material records with their
// names, or the adjacency table.
class GfxBuffer : public GfxResource {
 public:
  explicit GfxBuffer(DWORD size) : m_data(size) {}
  void* GetBufferPointer() { return m_data.data(); }
  DWORD GetBufferSize() const { return static_cast<DWORD>(m_data.size()); }

 private:
  std::vector<std::uint8_t> m_data;
};

// A triangle mesh in one vertex buffer (position, normal, texture coordinate)
// and one index buffer; subset i holds the triangles of material i, its
// vertices and indices each in one contiguous run.
class GfxMesh : public GfxResource {
 public:
  struct Subset {
    DWORD firstVertex = 0;
    DWORD vertexCount = 0;
    DWORD firstIndex = 0;
    DWORD faceCount = 0;
  };

  GfxMesh(GfxDevice* device, GfxVertexBuffer* vertices, GfxIndexBuffer* indices, std::vector<Subset> subsets);

  // Draws the triangles of one material with the mesh's buffers and vertex
  // format (left bound on the device afterwards). An attribute with no
  // triangles draws nothing and succeeds.
  HRESULT DrawSubset(DWORD attribute);
  DWORD GetNumFaces() const;
  DWORD GetNumVertices() const;
  DWORD GetFVF() const;
  DWORD GetNumBytesPerVertex() const;
  // The buffers themselves, with a reference added for the caller.
  HRESULT GetVertexBuffer(LPDIRECT3DVERTEXBUFFER9* ppVB);
  HRESULT GetIndexBuffer(LPDIRECT3DINDEXBUFFER9* ppIB);

 private:
  ~GfxMesh() override;
  GfxDevice* m_device;
  GfxVertexBuffer* m_vertices;
  GfxIndexBuffer* m_indices;
  std::vector<Subset> m_subsets;
};

using ID3DXMesh = GfxMesh;
using ID3DXBuffer = GfxBuffer;
using LPD3DXMESH = GfxMesh*;
using LPD3DXBUFFER = GfxBuffer*;

// Load options. Buffers always live in the managed pool; 32-bit indices are
// used when asked for or when the mesh has more vertices than 16 bits reach.
constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_MANAGED = 0x220;

// The vertex format of every loaded mesh: 32 bytes a vertex.
constexpr DWORD D3DXMESH_LOADED_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// The file is not there (the system's "file not found" code).
constexpr HRESULT E_FILENOTFOUND = static_cast<HRESULT>(0x80070002u);

// Loads the X file pFilename ('\' read as '/') on pDevice. Positions,
// normals and clockwise winding stay those of the file's left-handed frame;
// texture u is exact and v within 3e-8 (the importer turns v over once on
// its own, which rounds values below 0.5). Frame transforms in the file are
// applied and all meshes merged; polygons become triangle fans; vertices
// alike in position, normal and texture coordinate within one material are
// shared. A file without materials gets the importer's grey default one.
// Outputs, each optional but ppMesh: adjacency (three DWORDs per face: the
// face across each edge, 0xFFFFFFFF for none), the materials (one
// D3DXMATERIAL per subset; ambient is black since X files carry none) and
// their count. Effect instances are not produced: *ppEffectInstances is null.
// The file is parsed by the importer process (platform/import/model_import.h), so a
// malformed file cannot take the editor down.
// Failures: E_FILENOTFOUND when the file is missing, E_FAIL when it cannot be
// read, D3DXERR_INVALIDDATA when it is not an X file with triangles (also:
// counts the file cannot hold, positions that are not finite numbers),
// E_OUTOFMEMORY when the importer ran out of its memory, the importer's own
// codes when it crashed, ran out of time, answered garbage or could not be
// started (0x80040201 to 0x80040204), D3DERR_INVALIDCALL for bad arguments;
// every output is then null or zero. Prints nothing.
HRESULT D3DXLoadMeshFromXA(const char* pFilename, DWORD options, LPDIRECT3DDEVICE9 pDevice, GfxBuffer** ppAdjacency,
                           GfxBuffer** ppMaterials, GfxBuffer** ppEffectInstances, DWORD* pNumMaterials,
                           GfxMesh** ppMesh);
