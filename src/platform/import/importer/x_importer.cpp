#include "platform/import/importer/x_importer.h"

#include <cmath>
#include <cstring>
#include <string>

#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace plat {
namespace {

// Geometry of one material while the file's meshes are gathered.
struct SubsetBuild {
  std::vector<ImportedVertex> vertices;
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
  if (mesh.mMaterialIndex >= subsets.size() || !mesh.HasPositions()) return;
  SubsetBuild& subset = subsets[mesh.mMaterialIndex];
  const bool place = !transform.IsIdentity();
  // Normals follow the inverse transpose; a flattening transform keeps its own 3x3.
  aiMatrix3x3 normalMatrix(transform);
  if (normalMatrix.Determinant() != 0) normalMatrix.Inverse().Transpose();

  const std::uint32_t base = static_cast<std::uint32_t>(subset.vertices.size());
  subset.vertices.reserve(subset.vertices.size() + mesh.mNumVertices);
  for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
    aiVector3D p = mesh.mVertices[i];
    aiVector3D n = mesh.HasNormals() ? mesh.mNormals[i] : aiVector3D(0, 0, 0);
    if (place) {
      p = transform * p;
      if (n.SquareLength() > 0) n = (normalMatrix * n).Normalize();
    }
    ImportedVertex v{};
    v.x = p.x; v.y = p.y; v.z = p.z;
    v.nx = n.x; v.ny = n.y; v.nz = n.z;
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

void GatherNode(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, std::vector<SubsetBuild>& subsets,
                int depth) {
  if (depth > 256) return;  // frames nested deeper than any model needs
  const aiMatrix4x4 transform = parent * node.mTransformation;
  for (unsigned i = 0; i < node.mNumMeshes; ++i) {
    if (node.mMeshes[i] < scene.mNumMeshes) GatherMesh(*scene.mMeshes[node.mMeshes[i]], transform, subsets);
  }
  for (unsigned c = 0; c < node.mNumChildren; ++c) GatherNode(scene, *node.mChildren[c], transform, subsets, depth + 1);
}

void ColorOf(const aiMaterial& material, const char* key, unsigned type, unsigned index, float out[4]) {
  aiColor4D c(0, 0, 0, 1);
  if (material.Get(key, type, index, c) != AI_SUCCESS) c = aiColor4D(0, 0, 0, 1);
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(out[i])) out[i] = 0;
}

}  // namespace

std::int32_t ImportXWithAssimp(const std::vector<char>& bytes, ImportedMesh& out) {
  out = ImportedMesh();
  // Only X files: every one starts "xof ", whatever its encoding.
  if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) return E_IMPORT_INVALIDDATA;
  // The importer's messages would go to the console; keep it silent.
  if (!Assimp::DefaultLogger::isNullLogger()) Assimp::DefaultLogger::kill();
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), IMPORT_FLAGS, "x");
  if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode || scene->mNumMaterials == 0) {
    return E_IMPORT_INVALIDDATA;
  }
  if (scene->mNumMaterials > IMPORT_MAX_MATERIALS) return E_IMPORT_INVALIDDATA;

  std::vector<SubsetBuild> builds(scene->mNumMaterials);
  GatherNode(*scene, *scene->mRootNode, aiMatrix4x4(), builds, 0);

  // Lay the subsets out one after another in material order.
  out.subsets.resize(builds.size());
  for (std::size_t i = 0; i < builds.size(); ++i) {
    ImportedSubset& s = out.subsets[i];
    const std::uint32_t first = static_cast<std::uint32_t>(out.vertices.size());
    s.faceCount = static_cast<std::uint32_t>(builds[i].indices.size() / 3);
    // A material without triangles keeps no vertices either.
    if (s.faceCount == 0) continue;
    s.vertexCount = static_cast<std::uint32_t>(builds[i].vertices.size());
    for (std::uint32_t index : builds[i].indices) out.indices.push_back(first + index);
    out.vertices.insert(out.vertices.end(), builds[i].vertices.begin(), builds[i].vertices.end());
    if (out.vertices.size() > IMPORT_MAX_VERTICES || out.indices.size() > IMPORT_MAX_INDICES) {
      return E_IMPORT_INVALIDDATA;
    }
  }
  if (out.indices.empty()) return E_IMPORT_INVALIDDATA;
  // Positions must be numbers (they key the adjacency search); a normal or a
  // texture coordinate that is not becomes zero.
  for (ImportedVertex& v : out.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return E_IMPORT_INVALIDDATA;
    if (!std::isfinite(v.nx) || !std::isfinite(v.ny) || !std::isfinite(v.nz)) v.nx = v.ny = v.nz = 0;
    if (!std::isfinite(v.u)) v.u = 0;
    if (!std::isfinite(v.v)) v.v = 0;
  }

  out.materials.resize(scene->mNumMaterials);
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    const aiMaterial& m = *scene->mMaterials[i];
    ImportedMaterial& d = out.materials[i];
    ColorOf(m, AI_MATKEY_COLOR_DIFFUSE, d.diffuse);
    ColorOf(m, AI_MATKEY_COLOR_SPECULAR, d.specular);
    ColorOf(m, AI_MATKEY_COLOR_EMISSIVE, d.emissive);
    float power = 0;
    if (m.Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS && std::isfinite(power)) d.power = power;
    aiString texture;
    if (m.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS && texture.length > 0) {
      d.texture = texture.C_Str();
      d.hasTexture = d.texture.size() <= IMPORT_MAX_NAME;
      if (!d.hasTexture) d.texture.clear();
    }
  }
  return 0;
}

}  // namespace plat
