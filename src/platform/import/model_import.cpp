// The importer's answer format and the checks made before the importer runs.
// Both are used by the editor and by the importer, and both read untrusted
// bytes: every read is bounded by what is left.
#include "platform/import/model_import.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace plat {
namespace {

// Every answer starts with these four bytes and ends with the trailer; the decoder refuses
// anything else, including bytes left after the trailer.
constexpr char MAGIC[4] = {'G', 'L', 'M', 'X'};
constexpr char TRAILER[4] = {'E', 'N', 'D', '.'};
constexpr std::uint32_t VERSION = 1;
// Written in place of a name length when a material has no texture; a real length is at most
// IMPORT_MAX_NAME, so the two never clash.
constexpr std::uint32_t NO_TEXTURE = 0xFFFFFFFFu;

// Copies the value's bytes in the machine's order, as the decoder reads them back on the same
// machine; PutF32 writes non-finite values as they are, and the decoder refuses them.
void PutU32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutF32(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// A cursor over untrusted bytes: Bytes refuses a read past the end and leaves the cursor where it
// was, while Skip checks nothing, so callers must first compare with Left().
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_left(size) {}
  bool Bytes(void* out, std::size_t n) {
    if (n > m_left) return false;
    std::memcpy(out, m_data, n);
    m_data += n;
    m_left -= n;
    return true;
  }
  bool U32(std::uint32_t& v) { return Bytes(&v, 4); }
  // The four bytes are used up even when the value is refused; the decoder returns at once in that
  // case.
  bool Finite(float& v) { return Bytes(&v, 4) && std::isfinite(v); }
  std::size_t Left() const { return m_left; }
  const std::uint8_t* Here() const { return m_data; }
  void Skip(std::size_t n) {
    m_data += n;
    m_left -= n;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_left;
};

}  // namespace

// Sixteen bytes in all: magic, version, code, trailer; the decoder accepts this form only for a
// code with its top bit set.
std::string EncodeImportFailure(std::int32_t code) {
  std::string out(MAGIC, 4);
  PutU32(out, VERSION);
  PutU32(out, static_cast<std::uint32_t>(code));
  out.append(TRAILER, 4);
  return out;
}

// The result field is 0 here, and the counts follow it; each material takes 13 floats and a length
// word, then its name bytes, or NO_TEXTURE with no name.
std::string EncodeImportAnswer(const ImportedMesh& mesh) {
  std::string out(MAGIC, 4);
  PutU32(out, VERSION);
  PutU32(out, 0);
  PutU32(out, static_cast<std::uint32_t>(mesh.materials.size()));
  PutU32(out, static_cast<std::uint32_t>(mesh.vertices.size()));
  PutU32(out, static_cast<std::uint32_t>(mesh.indices.size()));
  for (const ImportedMaterial& m : mesh.materials) {
    for (float f : m.diffuse) PutF32(out, f);
    for (float f : m.specular) PutF32(out, f);
    for (float f : m.emissive) PutF32(out, f);
    PutF32(out, m.power);
    if (m.hasTexture) {
      PutU32(out, static_cast<std::uint32_t>(m.texture.size()));
      out += m.texture;
    } else {
      PutU32(out, NO_TEXTURE);
    }
  }
  for (const ImportedSubset& s : mesh.subsets) {
    PutU32(out, s.vertexCount);
    PutU32(out, s.faceCount);
  }
  // Vertices go out as raw 32-byte records; the static_assert in the header pins that size for
  // both ends.
  out.append(reinterpret_cast<const char*>(mesh.vertices.data()), mesh.vertices.size() * sizeof(ImportedVertex));
  out.append(reinterpret_cast<const char*>(mesh.indices.data()), mesh.indices.size() * sizeof(std::uint32_t));
  out.append(TRAILER, 4);
  return out;
}

std::int32_t DecodeImportAnswer(const std::uint8_t* data, std::size_t size, ImportedMesh& mesh) {
  // Cleared first, so on every failure the caller holds an empty mesh.
  mesh = ImportedMesh();
  if (data == nullptr || size > IMPORT_ANSWER_MAX_BYTES) return E_IMPORT_BADANSWER;
  Reader in(data, size);
  char magic[4];
  std::uint32_t version = 0, result = 0;
  if (!in.Bytes(magic, 4) || std::memcmp(magic, MAGIC, 4) != 0 || !in.U32(version) || version != VERSION ||
      !in.U32(result)) {
    return E_IMPORT_BADANSWER;
  }
  auto trailerEnds = [&in] {
    char trailer[4];
    return in.Bytes(trailer, 4) && std::memcmp(trailer, TRAILER, 4) == 0 && in.Left() == 0;
  };
  if (result != 0) {
    // A failure must be a failure code; a success code here is not an answer.
    if ((result & 0x80000000u) == 0 || !trailerEnds()) return E_IMPORT_BADANSWER;
    return static_cast<std::int32_t>(result);
  }

  std::uint32_t materialCount = 0, vertexCount = 0, indexCount = 0;
  if (!in.U32(materialCount) || !in.U32(vertexCount) || !in.U32(indexCount)) return E_IMPORT_BADANSWER;
  // Indices come in threes because every face is a triangle.
  if (materialCount == 0 || materialCount > IMPORT_MAX_MATERIALS || vertexCount == 0 ||
      vertexCount > IMPORT_MAX_VERTICES || indexCount == 0 || indexCount > IMPORT_MAX_INDICES || indexCount % 3 != 0) {
    return E_IMPORT_BADANSWER;
  }
  // The fixed-size parts must fit in what is left before anything is allocated.
  const std::uint64_t fixedBytes = std::uint64_t{materialCount} * (13 * 4 + 4 + 8) +
                                   std::uint64_t{vertexCount} * sizeof(ImportedVertex) +
                                   std::uint64_t{indexCount} * 4 + 4;
  if (fixedBytes > in.Left()) return E_IMPORT_BADANSWER;

  ImportedMesh out;
  out.materials.resize(materialCount);
  for (ImportedMaterial& m : out.materials) {
    for (float& f : m.diffuse)
      if (!in.Finite(f)) return E_IMPORT_BADANSWER;
    for (float& f : m.specular)
      if (!in.Finite(f)) return E_IMPORT_BADANSWER;
    for (float& f : m.emissive)
      if (!in.Finite(f)) return E_IMPORT_BADANSWER;
    std::uint32_t nameLength = 0;
    if (!in.Finite(m.power) || !in.U32(nameLength)) return E_IMPORT_BADANSWER;
    if (nameLength != NO_TEXTURE) {
      // The length is checked against Left() before Here and Skip, which do no checking of their
      // own.
      if (nameLength == 0 || nameLength > IMPORT_MAX_NAME || nameLength > in.Left()) return E_IMPORT_BADANSWER;
      m.texture.assign(reinterpret_cast<const char*>(in.Here()), nameLength);
      in.Skip(nameLength);
      if (m.texture.find('\0') != std::string::npos) return E_IMPORT_BADANSWER;
      m.hasTexture = true;
    }
  }

  out.subsets.resize(materialCount);
  std::uint64_t vertexSum = 0, faceSum = 0;
  for (ImportedSubset& s : out.subsets) {
    if (!in.U32(s.vertexCount) || !in.U32(s.faceCount)) return E_IMPORT_BADANSWER;
    vertexSum += s.vertexCount;
    faceSum += s.faceCount;
    // A subset is either empty on both counts (0, 0) or has both vertices and faces; the encoder
    // leaves a material without triangles at 0, 0.
    if ((s.faceCount == 0) != (s.vertexCount == 0)) return E_IMPORT_BADANSWER;
  }
  // The sums are kept in 64 bits, so 65536 subsets with counts near 2^32 cannot wrap; for the same
  // reason faceSum * 3 stays exact.
  if (vertexSum != vertexCount || faceSum * 3 != indexCount) return E_IMPORT_BADANSWER;

  // With the names read, the rest must be exactly vertices, indices and trailer; because of this
  // the two Bytes calls below cannot fail, and their results go unchecked.
  if (in.Left() != std::size_t{vertexCount} * sizeof(ImportedVertex) + std::size_t{indexCount} * 4 + 4) {
    return E_IMPORT_BADANSWER;
  }
  out.vertices.resize(vertexCount);
  in.Bytes(out.vertices.data(), out.vertices.size() * sizeof(ImportedVertex));
  for (const ImportedVertex& v : out.vertices) {
    const float values[8] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v};
    for (float f : values)
      if (!std::isfinite(f)) return E_IMPORT_BADANSWER;
  }
  out.indices.resize(indexCount);
  in.Bytes(out.indices.data(), out.indices.size() * 4);
  // Every index stays inside the vertex run of its own subset.
  std::size_t index = 0;
  std::uint32_t firstVertex = 0;
  for (const ImportedSubset& s : out.subsets) {
    for (std::size_t k = 0; k < std::size_t{s.faceCount} * 3; ++k, ++index) {
      const std::uint32_t i = out.indices[index];
      if (i < firstVertex || i - firstVertex >= s.vertexCount) return E_IMPORT_BADANSWER;
    }
    firstVertex += s.vertexCount;
  }
  if (!trailerEnds()) return E_IMPORT_BADANSWER;
  mesh = std::move(out);
  return 0;
}

// --- Checks before import ---------------------------------------------------------

namespace {

// Tokens of a text X file: names and numbers, and the punctuation that
// matters here ('{', '}'); separators (',', ';', blanks) and comments are
// skipped. Strings and GUIDs come back whole.
class XTokens {
 public:
  // Holds a view, not a copy: the bytes must outlive the tokenizer. Next returns an empty view
  // only at the end of the text, and callers take it as the end.
  XTokens(const char* data, std::size_t size) : m_text(data, size) {}

  std::string_view Next() {
    for (;;) {
      while (m_pos < m_text.size() && IsSeparator(m_text[m_pos])) ++m_pos;
      if (m_pos >= m_text.size()) return {};
      const char c = m_text[m_pos];
      // A comment starting with '#' or '//' runs to the end of its line.
      if (c == '#' || (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/')) {
        while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
        continue;
      }
      const std::size_t start = m_pos;
      if (c == '{' || c == '}') {
        ++m_pos;
      } else if (c == '"' || c == '<') {
        // An unclosed string or GUID runs to the end of the text as one token.
        const char close = c == '"' ? '"' : '>';
        const std::size_t end = m_text.find(close, m_pos + 1);
        m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
      } else {
        // A word stops at a separator, a brace or a quote, so "3;" gives "3" and "Mesh{" gives
        // "Mesh".
        while (m_pos < m_text.size() && !IsSeparator(m_text[m_pos]) && m_text[m_pos] != '{' &&
               m_text[m_pos] != '}' && m_text[m_pos] != '"')
          ++m_pos;
      }
      return m_text.substr(start, m_pos - start);
    }
  }

 private:
  static bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '\0';
  }
  std::string_view m_text;
  std::size_t m_pos = 0;
};

// A plain decimal: optional sign, digits with at most one point (at least one
// digit), an optional exponent; and finite as a float.
bool PlainNumber(std::string_view t, double* value) {
  // "1.5e3" passes. "1.2.3" stops at the second point and fails the full-length test. "inf", "nan"
  // and "0x10" fail before strtod, which would accept them.
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digits = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const std::size_t expStart = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == expStart || i - expStart > 4) return false;
  }
  // A token is capped at 64 characters so it fits buf with its terminator; strtod needs the
  // terminator, which the view does not have.
  if (i != t.size() || t.size() > 64) return false;
  char buf[65];
  std::memcpy(buf, t.data(), t.size());
  buf[t.size()] = '\0';
  const double v = std::strtod(buf, nullptr);
  // 3.0e38 lies below the largest float, so an accepted value stays finite as a float.
  if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  if (value) *value = v;
  return true;
}

class BoundsCheck {
 public:
  BoundsCheck(const char* data, std::size_t size) : m_tokens(data, size) {}

  std::int32_t Run(std::string* why) {
    std::string_view previous;
    for (std::string_view t = m_tokens.Next(); !t.empty(); previous = t, t = m_tokens.Next()) {
      // After a name this is the object's own name, not its kind ("Frame Mesh {").
      if (!previous.empty() && (std::isalpha(static_cast<unsigned char>(previous[0])) || previous[0] == '_')) continue;
      bool ok = true;
      // The template body is skipped so that its member declarations are not read as data.
      if (t == "template") {
        if (!SkipBlock()) break;
      } else if (t == "Mesh" || t == "MeshNormals") {
        ok = OpenBlock() && Array(3, "vectors") && Faces();
      } else if (t == "MeshTextureCoords") {
        ok = OpenBlock() && Array(2, "texture coordinates");
      } else if (t == "MeshVertexColors") {
        ok = OpenBlock() && Array(5, "vertex colours");
      } else if (t == "MeshMaterialList") {
        // The count of materials is only read; what follows is one index per face.
        ok = OpenBlock() && Count(nullptr) && Array(1, "material indices");
      } else {
        continue;
      }
      if (!ok) {
        if (why) *why = m_why;
        return E_IMPORT_INVALIDDATA;
      }
      // The tokens consumed by the handlers never reached `previous`; setting "{" makes the next
      // token count as the start of an object.
      t = "{";  // what follows a handled object starts fresh
    }
    return 0;
  }

 private:
  bool Fail(std::string text) {
    m_why = std::move(text);
    return false;
  }

  // Skips an optional name up to the block's '{'.
  bool OpenBlock() {
    std::string_view t = m_tokens.Next();
    // At most one name may stand between the kind and its '{'.
    if (t != "{") t = m_tokens.Next();
    if (t != "{") return Fail("a block without '{'");
    return true;
  }

  // Reads up to the first '{', then counts depth; returns false when the text ends before the
  // block closes.
  bool SkipBlock() {
    std::string_view t;
    do {
      t = m_tokens.Next();
    } while (!t.empty() && t != "{");
    int depth = 1;
    while (depth > 0) {
      t = m_tokens.Next();
      if (t.empty()) return false;
      if (t == "{") ++depth;
      if (t == "}") --depth;
    }
    return true;
  }

  bool Count(std::uint64_t* count) {
    double v = 0;
    const std::string_view t = m_tokens.Next();
    // "3.0" and "1e3" (1000) pass as whole numbers; "-1", "2.5" and anything past 2^32 - 1 fail.
    if (!PlainNumber(t, &v) || v < 0 || v != std::floor(v) || v > 4294967295.0) {
      return Fail("a count that is not a whole number: \"" + std::string(t.substr(0, 20)) + "\"");
    }
    if (count) *count = static_cast<std::uint64_t>(v);
    return true;
  }

  // A count, then count groups of `width` finite numbers, all present.
  bool Array(int width, const char* what) {
    std::uint64_t n = 0;
    if (!Count(&n)) return false;
    // n is at most 2^32 - 1 and width at most 5, so the product cannot overflow. Each pass uses a
    // token, so a huge count on a short file fails as soon as the tokens run out.
    for (std::uint64_t i = 0; i < n * static_cast<std::uint64_t>(width); ++i) {
      const std::string_view t = m_tokens.Next();
      if (!PlainNumber(t, nullptr)) {
        // Running into a brace or the end means too few values; anything else is a value that is
        // not a number.
        if (t.empty() || t == "}" || t == "{") {
          return Fail(std::to_string(n) + " " + what + " declared, the file holds fewer");
        }
        return Fail(std::string(what) + " with a value that is not a finite number: \"" +
                    std::string(t.substr(0, 20)) + "\"");
      }
    }
    return true;
  }

  // A count, then that many faces: an index count of at least one, then the indices.
  bool Faces() {
    std::uint64_t n = 0;
    if (!Count(&n)) return false;
    // "3;0,1,2;" is one face of three indices, since the separators are skipped. Indices are whole
    // numbers, but none is compared with the vertex count.
    for (std::uint64_t f = 0; f < n; ++f) {
      std::uint64_t k = 0;
      if (!Count(&k)) return Fail(std::to_string(n) + " faces declared, the file holds fewer");
      if (k == 0) return Fail("a face without indices");
      for (std::uint64_t i = 0; i < k; ++i) {
        std::uint64_t index = 0;
        if (!Count(&index)) return Fail(std::to_string(n) + " faces declared, the file holds fewer");
      }
    }
    return true;
  }

  XTokens m_tokens;
  std::string m_why;
};

}  // namespace

std::int32_t CheckXFileBounds(const char* data, std::size_t size, std::string* why) {
  // An X header is 16 bytes: "xof " first, the encoding at bytes 8..11, and the body from byte 16
  // on.
  if (data == nullptr || size < 16 || std::memcmp(data, "xof ", 4) != 0) {
    if (why) *why = "not an X file";
    return E_IMPORT_INVALIDDATA;
  }
  // Bytes 8..11 name the encoding; only text files are checked here.
  if (std::memcmp(data + 8, "txt ", 4) != 0) return 0;
  BoundsCheck check(data + 16, size - 16);
  return check.Run(why);
}

}  // namespace plat
