/*
 * Replays frames that GfxDevice recorded, through an OpenGL 3.3 core context. Initialise compiles
 * the two shared vertex shaders and the generic fragment program, builds one vertex array whose
 * attributes match GfxVertex, and makes an offscreen 1280x720 back buffer with a 24-bit depth
 * buffer. Replay uploads the frame's vertices and indices in one piece, then walks its commands in
 * order: SetTarget binds a framebuffer, Clear clears it, and Draw applies its state (picking, or
 * building on first use, a fragment program keyed on the reduced texture-stage state) only when
 * the state index changes, decides per draw whether blending is needed, then draws its index
 * range. Textures are uploaded when dirty, render-target textures get a framebuffer on first use,
 * and an optional timer query measures a marked span of commands without ever waiting for it.
 */
#include "platform/gfx/gfx_gl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/math/d3dx_math.h"

namespace {

const char* const VERTEX_SHADER = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTex;

uniform mat4 uViewProj;      // row-vector view * projection, uploaded so that M * v == v * VP
uniform bool uPretransformed;
uniform vec2 uTargetSize;
uniform bool uLighting;
uniform bool uLightEnabled;
uniform vec3 uLightDir;
uniform vec4 uLightDiffuse, uLightSpecular, uLightAmbient;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform int uDiffuseSrc, uAmbientSrc, uSpecularSrc, uEmissiveSrc;
uniform bool uVertexColor;
uniform vec4 uGlobalAmbient;
uniform bool uSpecularOn;
uniform bool uNormalize;
uniform vec3 uEye;

out vec4 vDiffuse;
out vec3 vSpecular;
out vec2 vTex;

// Colour source of a material term: the vertex's diffuse colour, or the material's own.
vec4 source(int src, vec4 material) {
  if (uVertexColor && src == 1) return aColor;
  return material;
}

void main() {
  vTex = aTex;
  vSpecular = vec3(0.0);
  if (uPretransformed) {
    // Pixel centres sit on integer coordinates; rows run top-down in our target.
    vec2 ndc = (aPos.xy + 0.5) / uTargetSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, ndc.y, aPos.z * 2.0 - 1.0, 1.0);
    vDiffuse = aColor;
    return;
  }
  vec4 clip = uViewProj * vec4(aPos, 1.0);
  // Depth 0..1 to -1..1, and y flipped so that row 0 of every target is its top row.
  gl_Position = vec4(clip.x, -clip.y, clip.z * 2.0 - clip.w, clip.w);
  if (!uLighting) {
    vDiffuse = aColor;
    return;
  }
  vec3 n = uNormalize ? normalize(aNormal) : aNormal;
  vec4 cd = source(uDiffuseSrc, uMatDiffuse);
  vec4 ca = source(uAmbientSrc, uMatAmbient);
  vec4 ce = source(uEmissiveSrc, uMatEmissive);
  vec4 cs = source(uSpecularSrc, uMatSpecular);
  vec3 ambient = ca.rgb * uGlobalAmbient.rgb;
  vec3 diffuse = vec3(0.0);
  if (uLightEnabled) {
    vec3 l = -normalize(uLightDir);
    float ndl = max(dot(n, l), 0.0);
    ambient += ca.rgb * uLightAmbient.rgb;
    diffuse = cd.rgb * uLightDiffuse.rgb * ndl;
    if (uSpecularOn && ndl > 0.0) {
      vec3 h = normalize(normalize(uEye - aPos) + l);
      float ndh = max(dot(n, h), 0.0);
      float s = uMatPower > 0.0 ? pow(ndh, uMatPower) : 1.0;
      vSpecular = clamp(cs.rgb * uLightSpecular.rgb * s, 0.0, 1.0);
    }
  }
  vDiffuse = vec4(clamp(ambient + diffuse + ce.rgb, 0.0, 1.0), clamp(cd.a, 0.0, 1.0));
}
)";

// The fixed-function emulation of one texture stage, alpha test and specular
// sum. The same text builds both kinds of program: the generic one reads the
// state from uniforms and chooses at run time, which a software rasteriser
// pays for on every pixel; a specialised one gets the state as constants
// (the defines put in front of it), so the compiler keeps only the arithmetic
// that state needs. Either way the arithmetic is the same, and so are the pictures.
const char* const FRAGMENT_SHADER = R"(
in vec4 vDiffuse;
in vec3 vSpecular;
in vec2 vTex;
out vec4 fragColor;

uniform sampler2D uTexture;
uniform vec4 uTFactor;
uniform float uAlphaRef;
#ifdef GENERIC
uniform bool uHasTexture;
uniform int uColorOp, uColorArg1, uColorArg2, uAlphaOp, uAlphaArg1, uAlphaArg2;
uniform bool uSpecularOn;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
#define HAS_TEXTURE uHasTexture
#define COLOR_OP uColorOp
#define COLOR_ARG1 uColorArg1
#define COLOR_ARG2 uColorArg2
#define ALPHA_OP uAlphaOp
#define ALPHA_ARG1 uAlphaArg1
#define ALPHA_ARG2 uAlphaArg2
#define SPECULAR_ON uSpecularOn
#define ALPHA_TEST uAlphaTest
#define ALPHA_FUNC uAlphaFunc
#endif

vec4 arg(int a, vec4 texel) {
  if (a == 2) return texel;      // texture
  if (a == 3) return uTFactor;   // texture factor
  return vDiffuse;               // diffuse, or the current colour, which is diffuse at stage 0
}

vec4 combine(int op, vec4 a1, vec4 a2) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  if (op == 5) return clamp(a1 * a2 * 2.0, 0.0, 1.0);
  if (op == 6) return clamp(a1 * a2 * 4.0, 0.0, 1.0);
  if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
  return vDiffuse;  // disabled
}

bool passes(float a) {
  if (ALPHA_FUNC == 1) return false;
  if (ALPHA_FUNC == 2) return a < uAlphaRef;
  if (ALPHA_FUNC == 3) return a == uAlphaRef;
  if (ALPHA_FUNC == 4) return a <= uAlphaRef;
  if (ALPHA_FUNC == 5) return a > uAlphaRef;
  if (ALPHA_FUNC == 6) return a != uAlphaRef;
  if (ALPHA_FUNC == 7) return a >= uAlphaRef;
  return true;
}

void main() {
  // An empty stage samples as opaque white, so untextured geometry shows its vertex colour.
  vec4 texel = HAS_TEXTURE ? texture(uTexture, vTex) : vec4(1.0);
  vec3 rgb = combine(COLOR_OP, arg(COLOR_ARG1, texel), arg(COLOR_ARG2, texel)).rgb;
  float a = combine(ALPHA_OP, arg(ALPHA_ARG1, texel), arg(ALPHA_ARG2, texel)).a;
  if (SPECULAR_ON) rgb = clamp(rgb + vSpecular, 0.0, 1.0);
  if (ALPHA_TEST && !passes(floor(a * 255.0 + 0.5))) discard;
  fragColor = vec4(rgb, a);
}
)";

// The least a program can do for the same quads: place them, and multiply
// the texel by the vertex colour. Not the device's pictures; the benchmark's
// yardstick for what the rasteriser itself costs.
const char* const BOUND_VERTEX_SHADER = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTex;
uniform mat4 uViewProj;
uniform bool uPretransformed;
uniform vec2 uTargetSize;
out vec4 vDiffuse;
out vec2 vTex;
void main() {
  vTex = aTex;
  vDiffuse = aColor;
  if (uPretransformed) {
    vec2 ndc = (aPos.xy + 0.5) / uTargetSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, ndc.y, aPos.z * 2.0 - 1.0, 1.0);
    return;
  }
  vec4 clip = uViewProj * vec4(aPos, 1.0);
  gl_Position = vec4(clip.x, -clip.y, clip.z * 2.0 - clip.w, clip.w);
}
)";

// Unlike the specialised program, HAS_TEXTURE here is 1 or 0 and is tested with #if, so ProgramFor
// builds at most two of these, one per value. They are paired with the bound vertex shader, which
// has no normal input and no lighting.
const char* const BOUND_FRAGMENT_SHADER = R"(
in vec4 vDiffuse;
in vec2 vTex;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
#if HAS_TEXTURE
  fragColor = texture(uTexture, vTex) * vDiffuse;
#else
  fragColor = vDiffuse;
#endif
}
)";

// The uniforms any program may have; a program that does not use one gets -1.
enum Uniform {
  // The order of these enumerators must match UNIFORM_NAMES entry for entry: Link looks up each
  // name at its enumerator's index, and Apply then sets uniforms by enumerator, so a mismatch sets
  // the wrong uniform.
  U_VIEW_PROJ, U_PRETRANSFORMED, U_TARGET_SIZE, U_LIGHTING, U_LIGHT_ENABLED, U_LIGHT_DIR, U_LIGHT_DIFFUSE,
  U_LIGHT_SPECULAR, U_LIGHT_AMBIENT, U_MAT_DIFFUSE, U_MAT_AMBIENT, U_MAT_SPECULAR, U_MAT_EMISSIVE, U_MAT_POWER,
  U_DIFFUSE_SRC, U_AMBIENT_SRC, U_SPECULAR_SRC, U_EMISSIVE_SRC, U_VERTEX_COLOR, U_GLOBAL_AMBIENT, U_NORMALIZE,
  U_EYE, U_SPECULAR_ON, U_TEXTURE, U_HAS_TEXTURE, U_COLOR_OP, U_COLOR_ARG1, U_COLOR_ARG2, U_ALPHA_OP,
  U_ALPHA_ARG1, U_ALPHA_ARG2, U_TFACTOR, U_ALPHA_TEST, U_ALPHA_FUNC, U_ALPHA_REF, U_COUNT
};
// Indexed by the Uniform enumerators above. A new uniform needs an entry at the same position in
// both.
const char* const UNIFORM_NAMES[U_COUNT] = {
  "uViewProj", "uPretransformed", "uTargetSize", "uLighting", "uLightEnabled", "uLightDir", "uLightDiffuse",
  "uLightSpecular", "uLightAmbient", "uMatDiffuse", "uMatAmbient", "uMatSpecular", "uMatEmissive", "uMatPower",
  "uDiffuseSrc", "uAmbientSrc", "uSpecularSrc", "uEmissiveSrc", "uVertexColor", "uGlobalAmbient", "uNormalize",
  "uEye", "uSpecularOn", "uTexture", "uHasTexture", "uColorOp", "uColorArg1", "uColorArg2", "uAlphaOp",
  "uAlphaArg1", "uAlphaArg2", "uTFactor", "uAlphaTest", "uAlphaFunc", "uAlphaRef",
};

// A linked program and the location of every uniform. A location of -1 marks a uniform the program
// does not use, and GL ignores uniform calls with -1. An id of 0 marks a fallback copy of the
// generic program's locations that owns no GL object.
struct Program {
  GLuint id = 0;
  GLint loc[U_COUNT] = {};
};

// What a fragment program depends on, reduced to the cases that draw
// differently: every value the device accepts maps onto one of them exactly
// as the generic program reads it.
struct FragmentKey {
  // Every field holds a value reduced by the Canonical functions below, so states that draw alike
  // share one key and one program.
  int texture = 0;  // 1: the stage reads a bound texture
  int colorOp = 1, colorArg1 = 0, colorArg2 = 0;
  int alphaOp = 1, alphaArg1 = 0, alphaArg2 = 0;
  int specular = 0;
  int alphaFunc = 0;  // 0: no alpha test; 1..7 the comparison

  // Bit layout: texture is bit 0, the ops take three bits (values 1..7), the arguments two bits
  // (0, 2 or 3), specular is bit 15, and alphaFunc takes bits 16..18. For a stage that modulates
  // the texture (op 4, arg 2) with diffuse and selects the texture's alpha (op 2, arg 2), the key
  // is 1 + 4<<1 + 2<<4 + 2<<8 + 2<<11 = 1 + 8 + 32 + 512 + 4096 = 4649.
  std::uint32_t Packed() const {
    return static_cast<std::uint32_t>(texture | colorOp << 1 | colorArg1 << 4 | colorArg2 << 6 | alphaOp << 8 |
                                      alphaArg1 << 11 | alphaArg2 << 13 | specular << 15 | alphaFunc << 16);
  }
};

// An operation number as the generic program reads it: 2..7, or 1 for anything else (disabled).
int CanonicalOp(DWORD op) {
  // Any op outside 2..7, including 0, becomes 1. The shader's combine() falls through to vDiffuse
  // for 1, as it does for any unknown op, so the generic and specialised programs agree.
  return op >= D3DTOP_SELECTARG1 && op <= D3DTOP_ADD ? static_cast<int>(op) : static_cast<int>(D3DTOP_DISABLE);
}

// An argument: texture (2), texture factor (3), or the diffuse colour (0) for anything else.
int CanonicalArg(DWORD arg) {
  // Only the low four bits choose the argument. Higher bits are dropped here, just as Apply masks
  // with 0xF before handing arguments to the generic program.
  const DWORD a = arg & 0xF;
  // Diffuse, current and every other selector read vDiffuse in the shader's arg(), so they all
  // share key value 0.
  return a == D3DTA_TEXTURE || a == D3DTA_TFACTOR ? static_cast<int>(a) : 0;
}

// Arguments an operation does not read are left out of the key.
void CanonicalStage(DWORD op, DWORD arg1, DWORD arg2, int& keyOp, int& keyArg1, int& keyArg2) {
  keyOp = CanonicalOp(op);
  // For example, SELECTARG2 reads only its second argument, so arg1 is zeroed and two states that
  // differ only in that unread argument get the same program.
  keyArg1 = keyOp == D3DTOP_DISABLE || keyOp == D3DTOP_SELECTARG2 ? 0 : CanonicalArg(arg1);
  keyArg2 = keyOp == D3DTOP_DISABLE || keyOp == D3DTOP_SELECTARG1 ? 0 : CanonicalArg(arg2);
}

FragmentKey KeyOf(const GfxDrawState& s) {
  FragmentKey k;
  CanonicalStage(s.colorOp, s.colorArg1, s.colorArg2, k.colorOp, k.colorArg1, k.colorArg2);
  CanonicalStage(s.alphaOp, s.alphaArg1, s.alphaArg2, k.alphaOp, k.alphaArg1, k.alphaArg2);
  // Only arguments the reduced ops actually read count. A texture that is bound but never read
  // gets key 0, so the program skips sampling. A texture read with no texture bound also gets 0,
  // which samples as opaque white in both programs.
  const bool readsTexture = k.colorArg1 == D3DTA_TEXTURE || k.colorArg2 == D3DTA_TEXTURE ||
                            k.alphaArg1 == D3DTA_TEXTURE || k.alphaArg2 == D3DTA_TEXTURE;
  k.texture = s.texture && readsTexture ? 1 : 0;
  // Specular matters only under lighting, because the vertex shader computes vSpecular only on its
  // lit path and leaves it zero otherwise.
  k.specular = s.lighting && s.specular ? 1 : 0;
  const DWORD func = s.alphaFunc;
  // Only NEVER..GREATEREQUAL (1..7) are kept. ALWAYS and any unknown value make passes() return
  // true in the generic program, which draws the same as no test, so they share key 0.
  if (s.alphaTest && func >= D3DCMP_NEVER && func <= D3DCMP_GREATEREQUAL) k.alphaFunc = static_cast<int>(func);
  return k;
}

// Builds the macro block that Compile places after the version line. Because GENERIC is left
// undefined, FRAGMENT_SHADER then skips its uniform declarations and reads these names as
// constants. For key 4649 the block begins "#define HAS_TEXTURE true", then "#define COLOR_OP 4".
std::string Defines(const FragmentKey& k) {
  std::string d;
  auto define = [&](const char* name, int value) { d += "#define " + std::string(name) + " " + std::to_string(value) + "\n"; };
  d += k.texture ? "#define HAS_TEXTURE true\n" : "#define HAS_TEXTURE false\n";
  define("COLOR_OP", k.colorOp);
  define("COLOR_ARG1", k.colorArg1);
  define("COLOR_ARG2", k.colorArg2);
  define("ALPHA_OP", k.alphaOp);
  define("ALPHA_ARG1", k.alphaArg1);
  define("ALPHA_ARG2", k.alphaArg2);
  d += k.specular ? "#define SPECULAR_ON true\n" : "#define SPECULAR_ON false\n";
  d += k.alphaFunc ? "#define ALPHA_TEST true\n" : "#define ALPHA_TEST false\n";
  define("ALPHA_FUNC", k.alphaFunc);
  return d;
}

// How sure the replay can be that a draw's source alpha is exactly 1.
enum class AlphaOne { No, IfVertexAlphaFull, Yes };

// The result depends on the enumerator order No < IfVertexAlphaFull < Yes: a product is only as
// certain as its least certain factor.
AlphaOne Weakest(AlphaOne a, AlphaOne b) { return a < b ? a : b; }
// A clamped sum is as certain as its most certain term.
AlphaOne Strongest(AlphaOne a, AlphaOne b) { return a > b ? a : b; }

// Compiles `source` behind the version line and `defines`; 0 with a reason on failure.
GLuint Compile(GLenum type, const std::string& defines, const char* source, std::string& error) {
  // GLSL requires the version line to come before everything else, so the defines follow it, and
  // the shader text is passed as a second source string.
  const std::string head = "#version 330 core\n" + defines;
  const char* parts[2] = {head.c_str(), source};
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // A longer log is cut to the buffer, which keeps at most 2047 characters.
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader compilation failed: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Links a program from a compiled vertex shader (kept) and a fragment shader
// (deleted), and looks up its uniforms.
bool Link(GLuint vs, GLuint fs, Program& out, std::string& error) {
  // The fragment shader is deleted on success and on failure alike, so callers must not use it
  // afterwards. The vertex shader is only detached, because every program of its kind shares it.
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    glDeleteProgram(program);
    return false;
  }
  out.id = program;
  // Uniforms that the linked program does not use get -1.
  for (int u = 0; u < U_COUNT; ++u) out.loc[u] = glGetUniformLocation(program, UNIFORM_NAMES[u]);
  // glUniform1i applies to the current program, so the program is made current first. Sampler unit
  // 0 matches the glActiveTexture(GL_TEXTURE0) and glBindSampler(0, ...) calls elsewhere.
  glUseProgram(program);
  glUniform1i(out.loc[U_TEXTURE], 0);
  return true;
}

// Any factor not listed falls back to GL_ONE.
GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

// Add covers D3DBLENDOP_ADD and any unknown value.
GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// D3DCMP_ALWAYS and unknown values map to GL_ALWAYS.
GLenum DepthFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// Wrap and unknown values repeat. Mirror-once maps to clamp-to-edge.
GLint AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// Textures have a single level, so only non-mipmapped filters are chosen: linear or anisotropic
// become GL_LINEAR, and everything else becomes GL_NEAREST.
GLint Filter(DWORD f) { return f == D3DTEXF_LINEAR || f == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST; }

// Unpacks ARGB into RGBA floats in 0..1. For example, 0x80FF0000 gives (1, 0, 0, 128/255 ≈ 0.502).
void ColorOf(D3DCOLOR c, float out[4]) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
}

// A framebuffer with its own depth renderbuffer. For a render-target texture, the colour
// attachment is that texture's GL object.
struct RenderTarget {
  GLuint fbo = 0;
  GLuint depth = 0;
  int width = 0, height = 0;
};

}  // namespace

// Matches the renderer string, case-insensitively, against names that software rasterisers report.
bool IsSoftwareRenderer(const std::string& renderer) {
  std::string lower(renderer);
  // Each char is converted through unsigned char, because std::tolower has undefined behaviour for
  // negative values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

// glGetString returns null without a current context or on error. Both strings are then empty, and
// software is false.
GlInfo QueryGlInfo() {
  GlInfo info;
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  info.renderer = renderer ? renderer : "";
  info.version = version ? version : "";
  info.software = IsSoftwareRenderer(info.renderer);
  return info;
}

// All GL objects and caches of the backend. Every member function needs the backend's context to
// be current.
struct GlBackend::Impl {
  GLuint vao = 0, vbo = 0, ebo = 0, sampler = 0;
  GLuint vertexShader = 0, boundVertexShader = 0;
  Program generic;
  std::unordered_map<std::uint32_t, Program> specialised;  // by FragmentKey::Packed
  std::unordered_map<std::uint32_t, Program> bound;        // by texture on or off
  GlPrograms choice = GlPrograms::Specialised;
  // The program last made current, compared by address. The maps are node-based, so a program's
  // address stays valid when other programs are added.
  const Program* current = nullptr;
  RenderTarget back;
  GLuint backColor = 0;
  std::unordered_map<GfxTexture*, RenderTarget> targets;
  // Filled by Upload and read by ArgAlpha. Formats other than A8R8G8B8 and X8R8G8B8, and every
  // render target except X8R8G8B8 ones, are recorded as not opaque.
  std::unordered_map<GfxTexture*, bool> opaque;  // every texel's alpha is 255, as last uploaded
  // Overwritten by BindTarget. Feeds uTargetSize, which pretransformed vertices are placed
  // against.
  int targetWidth = 1280, targetHeight = 720;
  // Mirrors GL_BLEND so SetBlend can skip redundant calls. Replay resets both, because other users
  // of the context change GL_BLEND.
  bool blendEnabled = false;
  // Counts, for the last replayed frame, the draws that asked for blending but were drawn without
  // it.
  std::uint32_t unblendedDraws = 0;
  // Timer queries of the timed span, used in turn; one in flight is read
  // once its result is there, never waited for.
  static constexpr int TIMERS = 4;
  // nextTimer is the slot the next span starts in. Replay times nothing while that slot is still
  // pending, so at most four measures are outstanding.
  GLuint timers[TIMERS] = {};
  bool timerPending[TIMERS] = {};
  int nextTimer = 0;
  // Stays -1 until the first measure comes back.
  double timedMs = -1.0;
  // Polls every pending query without blocking, and keeps a result only once it is available. For
  // example, 2,500,000 ns becomes 2.5 ms.
  void CollectTimers() {
    for (int i = 0; i < TIMERS; ++i) {
      if (!timerPending[i]) continue;
      GLint available = 0;
      glGetQueryObjectiv(timers[i], GL_QUERY_RESULT_AVAILABLE, &available);
      if (!available) continue;
      GLuint64 ns = 0;
      glGetQueryObjectui64v(timers[i], GL_QUERY_RESULT, &ns);
      timerPending[i] = false;
      timedMs = static_cast<double>(ns) / 1e6;
    }
  }

  // The program for a state under the current choice, built on first use.
  // A specialised program that cannot be built falls back to the generic one.
  const Program& ProgramFor(const GfxDrawState& s) {
    // The generic program is always built by Initialise, so this path never compiles anything.
    if (choice == GlPrograms::Generic) return generic;
    if (choice == GlPrograms::Bound) {
      // Bound programs depend only on whether a texture is bound.
      const std::uint32_t key = s.texture ? 1 : 0;
      auto it = bound.find(key);
      if (it != bound.end()) return it->second;
      std::string error;
      Program p;
      GLuint fs = Compile(GL_FRAGMENT_SHADER, key ? "#define HAS_TEXTURE 1\n" : "#define HAS_TEXTURE 0\n",
                          BOUND_FRAGMENT_SHADER, error);
      // If compiling or linking fails, the generic program is returned and nothing is stored under
      // the key.
      if (!fs || !Link(boundVertexShader, fs, p, error)) return generic;
      return bound.emplace(key, p).first->second;
    }
    const FragmentKey key = KeyOf(s);
    const std::uint32_t packed = key.Packed();
    auto it = specialised.find(packed);
    if (it != specialised.end()) return it->second;
    std::string error;
    Program p;
    // Compiles FRAGMENT_SHADER with the key's constants and links it against the shared lit vertex
    // shader.
    GLuint fs = Compile(GL_FRAGMENT_SHADER, Defines(key), FRAGMENT_SHADER, error);
    if (!fs || !Link(vertexShader, fs, p, error)) {
      std::fprintf(stderr, "glimmerloom: %s; drawing with the generic program\n", error.c_str());
      // The stored fallback copies the generic program's locations, so uniforms line up, and has
      // id 0, so Apply uses generic.id and the destructor does not delete it. Storing it means the
      // failure is reported once and never rebuilt for this key.
      p = generic;
      p.id = 0;  // not owned
    }
    return specialised.emplace(packed, p).first->second;
  }

  // Creates the GL texture on first sight and marks it dirty. Pixels are sent only when dirty, and
  // dirty is then cleared.
  void Upload(GfxTexture& t) {
    if (!t.backendHandle) {
      GLuint tex = 0;
      glGenTextures(1, &tex);
      t.backendHandle = tex;
      t.dirty = true;
    }
    if (!t.dirty) return;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.backendHandle));
    // Only level 0 exists. Capping the maximum level keeps the texture complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // X8R8G8B8 ignores the stored alpha byte: the swizzle makes every sample's alpha read as 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, t.Format() == D3DFMT_X8R8G8B8 ? GL_ONE : GL_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL_BGRA with unsigned bytes matches the B, G, R, A byte order in memory. A render target
    // only gets storage here; its content comes from drawing into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(t.Width()), static_cast<GLsizei>(t.Height()), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, t.IsRenderTarget() ? nullptr : t.Pixels());
    t.dirty = false;
    // A render target's alpha is whatever was drawn into it.
    bool full = t.Format() == D3DFMT_X8R8G8B8;
    // Scans every fourth byte, starting at byte 3, and stops at the first alpha below 255. A 2x2
    // texture checks bytes 3, 7, 11 and 15.
    if (t.Format() == D3DFMT_A8R8G8B8 && !t.IsRenderTarget()) {
      full = true;
      const std::uint8_t* p = t.Pixels();
      for (std::size_t i = 3, n = static_cast<std::size_t>(t.Width()) * t.Height() * 4; i < n && full; i += 4)
        full = p[i] == 0xFF;
    }
    opaque[&t] = full;
  }

  // Whether a texture stage argument's alpha is exactly 1 for this state.
  AlphaOne ArgAlpha(int arg, const GfxDrawState& s, AlphaOne diffuse) {
    // The texture factor's alpha is its top byte. 0xFF808080 gives Yes; 0x80FFFFFF gives No.
    if (arg == D3DTA_TFACTOR) return (s.textureFactor >> 24) == 0xFF ? AlphaOne::Yes : AlphaOne::No;
    if (arg != D3DTA_TEXTURE) return diffuse;
    // With no texture bound, both program kinds sample opaque white, so the alpha is 1.
    if (!s.texture) return AlphaOne::Yes;
    // Border addressing samples the border colour, whose alpha is 0.
    if (s.addressU == D3DTADDRESS_BORDER || s.addressV == D3DTADDRESS_BORDER) return AlphaOne::No;
    // In Replay, Apply runs before NeedsBlend and uploads the texture, so the entry is normally
    // present. A missing entry counts as No.
    auto it = opaque.find(s.texture);
    return it != opaque.end() && it->second ? AlphaOne::Yes : AlphaOne::No;
  }

  // Whether the fragment program's alpha is exactly 1 for this state, or is
  // when all vertices of the draw have alpha 255.
  AlphaOne SourceAlpha(const GfxDrawState& s) {
    // Unlit, the vertex colour's alpha passes straight through vDiffuse, so the answer depends on
    // the vertices.
    AlphaOne diffuse = AlphaOne::IfVertexAlphaFull;
    if (s.lighting) {
      // Lit, the vertex shader's alpha is cd.a. That alpha is the vertex's only when vertex colour
      // is on, the vertex has a diffuse colour, and the diffuse source is COLOR1, which is exactly
      // when source() returns aColor. Otherwise it is the material's diffuse alpha, clamped, so a
      // value of 1 or more yields exactly 1.
      const bool fromVertex = s.colorVertex && s.hasDiffuse && s.diffuseSource == D3DMCS_COLOR1;
      if (!fromVertex) diffuse = s.material.Diffuse.a >= 1.0f ? AlphaOne::Yes : AlphaOne::No;
    }
    int op, arg1, arg2;
    // Uses the same reduction as the program key, so the op and arguments judged here are the ones
    // the shader evaluates.
    CanonicalStage(s.alphaOp, s.alphaArg1, s.alphaArg2, op, arg1, arg2);
    const AlphaOne a1 = ArgAlpha(arg1, s, diffuse), a2 = ArgAlpha(arg2, s, diffuse);
    switch (op) {
      case D3DTOP_SELECTARG1: return a1;
      case D3DTOP_SELECTARG2: return a2;
      case D3DTOP_MODULATE:
      case D3DTOP_MODULATE2X:
      case D3DTOP_MODULATE4X: return Weakest(a1, a2);
      // All terms are at least 0. If one term is 1, the clamped sum is 1, whatever the other term
      // is.
      case D3DTOP_ADD: return Strongest(a1, a2);  // clamped: one full term is enough
      // A disabled op returns vDiffuse.
      default: return diffuse;
    }
  }

  // Blending that leaves an opaque source as it is: the source counts fully,
  // the target not at all.
  static bool KeepsOpaqueSource(const GfxDrawState& s) {
    const GLenum eq = BlendEquation(s.blendOp);
    return (eq == GL_FUNC_ADD || eq == GL_FUNC_SUBTRACT) &&
           (BlendFactor(s.srcBlend) == GL_ONE || BlendFactor(s.srcBlend) == GL_SRC_ALPHA) &&
           (BlendFactor(s.destBlend) == GL_ZERO || BlendFactor(s.destBlend) == GL_ONE_MINUS_SRC_ALPHA);
  }

  // Whether a draw must blend. Where the source alpha is provably 1 and the
  // blend would only copy the source, the same pixels come without it.
  bool NeedsBlend(const GfxFrame& frame, const GfxCommand& c, const GfxDrawState& s) {
    if (!s.alphaBlend) return false;
    // The generic choice always blends, so it stays the reference for pictures drawn with blending
    // as asked.
    if (choice == GlPrograms::Generic || !KeepsOpaqueSource(s)) return true;
    switch (SourceAlpha(s)) {
      case AlphaOne::No: return true;
      case AlphaOne::Yes: return false;
      case AlphaOne::IfVertexAlphaFull: break;
    }
    // Indices are absolute positions in frame.vertices; Replay's glDrawElements uses no base
    // vertex. A two-triangle quad has six indices, so four distinct vertices are checked, two of
    // them twice.
    const std::uint32_t* idx = frame.indices.data() + c.firstIndex;
    const GfxVertex* v = frame.vertices.data();
    for (std::uint32_t i = 0; i < c.indexCount; ++i)
      if ((v[idx[i]].color >> 24) != 0xFF) return true;
    return false;
  }

  // Skips the GL call when the blend state would not change.
  void SetBlend(bool on) {
    if (on == blendEnabled) return;
    if (on) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    blendEnabled = on;
  }

  // Builds a framebuffer the first time a texture is used as a target. Upload runs first so the
  // texture has GL storage of its own size before it is attached. The new framebuffer stays bound;
  // BindTarget binds it again anyway.
  RenderTarget& TargetOf(GfxTexture& t) {
    auto it = targets.find(&t);
    if (it != targets.end()) return it->second;
    Upload(t);
    RenderTarget rt;
    rt.width = static_cast<int>(t.Width());
    rt.height = static_cast<int>(t.Height());
    glGenFramebuffers(1, &rt.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(t.backendHandle), 0);
    glGenRenderbuffers(1, &rt.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, rt.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt.width, rt.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rt.depth);
    return targets.emplace(&t, rt).first->second;
  }

  // A null surface, or the back-buffer surface (which has no texture), selects the back buffer.
  // The viewport always covers the whole target.
  void BindTarget(GfxSurface* surface) {
    if (surface && surface->Texture()) {
      RenderTarget& rt = TargetOf(*surface->Texture());
      glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo);
      targetWidth = rt.width;
      targetHeight = rt.height;
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, back.fbo);
      targetWidth = back.width;
      targetHeight = back.height;
    }
    glViewport(0, 0, targetWidth, targetHeight);
  }

  // Sets every GL state a draw depends on. Replay calls it only when the state index changes, so
  // nothing here may depend on the previous draw.
  void Apply(const GfxDrawState& s) {
    if (s.zEnable) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    glDepthFunc(DepthFunc(s.zFunc));
    glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    // Point and wireframe fill modes map to GL point and line rasterisation; anything else fills.
    glPolygonMode(GL_FRONT_AND_BACK, s.fillMode == D3DFILL_POINT ? GL_POINT
                                     : s.fillMode == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    if (s.cullMode == D3DCULL_NONE) {
      glDisable(GL_CULL_FACE);
    } else {
      // Rows run top-down in our targets, so clockwise on screen is counter-clockwise for GL.
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      // D3DCULL_CCW removes triangles that wind counter-clockwise on screen. With y flipped, GL
      // sees these as clockwise, which makes them back faces under GL_CCW.
      glCullFace(s.cullMode == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }
    float bias = 0.0f, slope = 0.0f;
    // The depth-bias states hold float bit patterns, so the bits are copied rather than converted.
    std::memcpy(&bias, &s.depthBias, sizeof bias);
    std::memcpy(&slope, &s.slopeScaleDepthBias, sizeof slope);
    if (bias != 0.0f || slope != 0.0f) {
      // The bias is in units of the 0..1 depth range; GL counts steps of the 24-bit buffer.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glEnable(GL_POLYGON_OFFSET_LINE);
      glEnable(GL_POLYGON_OFFSET_POINT);
      // For example, a bias of 0.00001 becomes about 167.8 steps. The slope factor passes through
      // unchanged.
      glPolygonOffset(slope, bias * 16777215.0f);
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
      glDisable(GL_POLYGON_OFFSET_LINE);
      glDisable(GL_POLYGON_OFFSET_POINT);
    }
    // The colour and alpha channels blend separately: colour follows the draw's own factors and
    // equation, and alpha is always added.
    if (s.alphaBlend && s.coverageAlpha) {
      // Light added to (or taken from) what is there covers nothing: the
      // target's alpha stays; a blend that replaces lays its coverage over it.
      glBlendEquationSeparate(BlendEquation(s.blendOp), GL_FUNC_ADD);
      // A destination factor of one gives alpha = a * 0 + d * 1, so the target's alpha stays.
      // Otherwise alpha = a + d(1 - a): 0.5 drawn onto 0 gives 0.5, and 0.5 drawn onto 0.5 gives
      // 0.75.
      if (s.destBlend == D3DBLEND_ONE) glBlendFuncSeparate(BlendFactor(s.srcBlend), GL_ONE, GL_ZERO, GL_ONE);
      else glBlendFuncSeparate(BlendFactor(s.srcBlend), BlendFactor(s.destBlend), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (s.alphaBlend) {
      // The blend function is set even if NeedsBlend then leaves blending off for this draw;
      // SetBlend alone turns it on or off.
      glBlendEquation(BlendEquation(s.blendOp));
      glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.destBlend));
    }
    const Program& p = ProgramFor(s);
    if (&p != current) {
      // A fallback copy has id 0 and draws with the generic program's object.
      glUseProgram(p.id ? p.id : generic.id);
      current = &p;
    }
    const GLint* u = p.loc;
    // D3DX matrices are row-major for row vectors. GL reads the untransposed array column by
    // column, which transposes it, so the shader's M * v equals v * View * Projection.
    const D3DXMATRIX vp = s.view * s.projection;
    glUniformMatrix4fv(u[U_VIEW_PROJ], 1, GL_FALSE, &vp.m[0][0]);
    glUniform1i(u[U_PRETRANSFORMED], s.pretransformed ? 1 : 0);
    // The size of whichever target BindTarget last bound, which is why Replay reapplies the state
    // after SetTarget.
    glUniform2f(u[U_TARGET_SIZE], static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    glUniform1i(u[U_LIGHTING], s.lighting ? 1 : 0);
    // Skipped when lighting is off, and for bound programs, which have no lighting uniforms.
    if (s.lighting && u[U_LIGHTING] >= 0) {
      glUniform1i(u[U_LIGHT_ENABLED], s.lightEnabled ? 1 : 0);
      glUniform3f(u[U_LIGHT_DIR], s.light.Direction.x, s.light.Direction.y, s.light.Direction.z);
      glUniform4fv(u[U_LIGHT_DIFFUSE], 1, &s.light.Diffuse.r);
      glUniform4fv(u[U_LIGHT_SPECULAR], 1, &s.light.Specular.r);
      glUniform4fv(u[U_LIGHT_AMBIENT], 1, &s.light.Ambient.r);
      glUniform4fv(u[U_MAT_DIFFUSE], 1, &s.material.Diffuse.r);
      glUniform4fv(u[U_MAT_AMBIENT], 1, &s.material.Ambient.r);
      glUniform4fv(u[U_MAT_SPECULAR], 1, &s.material.Specular.r);
      glUniform4fv(u[U_MAT_EMISSIVE], 1, &s.material.Emissive.r);
      glUniform1f(u[U_MAT_POWER], s.material.Power);
      // A source value that names no colour source takes the material's own colour.
      auto src = [](DWORD v) { return v == D3DMCS_COLOR1 ? 1 : v == D3DMCS_COLOR2 ? 2 : 0; };
      glUniform1i(u[U_DIFFUSE_SRC], src(s.diffuseSource));
      glUniform1i(u[U_AMBIENT_SRC], src(s.ambientSource));
      glUniform1i(u[U_SPECULAR_SRC], src(s.specularSource));
      glUniform1i(u[U_EMISSIVE_SRC], src(s.emissiveSource));
      glUniform1i(u[U_VERTEX_COLOR], s.colorVertex && s.hasDiffuse ? 1 : 0);
      float ambient[4];
      ColorOf(s.ambient, ambient);
      glUniform4fv(u[U_GLOBAL_AMBIENT], 1, ambient);
      glUniform1i(u[U_NORMALIZE], s.normalizeNormals ? 1 : 0);
      D3DXMATRIX inverse;
      // The eye position is the translation row of the inverse view. A singular view yields the
      // origin.
      const D3DXMATRIX* ok = D3DXMatrixInverse(&inverse, nullptr, &s.view);
      glUniform3f(u[U_EYE], ok ? inverse._41 : 0.0f, ok ? inverse._42 : 0.0f, ok ? inverse._43 : 0.0f);
    }
    // The vertex stage reads this one in every program; the generic fragment stage too.
    glUniform1i(u[U_SPECULAR_ON], s.lighting && s.specular ? 1 : 0);
    // Only the generic program declares these uniforms; specialised and bound programs have -1
    // here. The raw values are sent, and the generic shader does the same reduction at run time.
    if (u[U_COLOR_OP] >= 0) {
      glUniform1i(u[U_COLOR_OP], static_cast<GLint>(s.colorOp));
      glUniform1i(u[U_COLOR_ARG1], static_cast<GLint>(s.colorArg1 & 0xF));
      glUniform1i(u[U_COLOR_ARG2], static_cast<GLint>(s.colorArg2 & 0xF));
      glUniform1i(u[U_ALPHA_OP], static_cast<GLint>(s.alphaOp));
      glUniform1i(u[U_ALPHA_ARG1], static_cast<GLint>(s.alphaArg1 & 0xF));
      glUniform1i(u[U_ALPHA_ARG2], static_cast<GLint>(s.alphaArg2 & 0xF));
      glUniform1i(u[U_ALPHA_TEST], s.alphaTest ? 1 : 0);
      glUniform1i(u[U_ALPHA_FUNC], static_cast<GLint>(s.alphaFunc));
      glUniform1i(u[U_HAS_TEXTURE], s.texture ? 1 : 0);
    }
    if (u[U_TFACTOR] >= 0) {
      float factor[4];
      ColorOf(s.textureFactor, factor);
      glUniform4fv(u[U_TFACTOR], 1, factor);
    }
    // The low byte of alphaRef, as 0..255. passes() compares it with alpha scaled to 0..255 and
    // rounded: an alpha of 0.51 becomes floor(130.55) = 130, which passes GREATER against a
    // reference of 128.
    glUniform1f(u[U_ALPHA_REF], static_cast<float>(s.alphaRef & 0xFF));
    // When the state has no texture, the previous binding stays, but neither program samples it
    // then. The sampler object on unit 0 overrides the texture's own wrap and filter parameters,
    // so they are reset for each applied state.
    if (s.texture) {
      Upload(*s.texture);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture->backendHandle));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(s.addressU));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(s.addressV));
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, Filter(s.minFilter));
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, Filter(s.magFilter));
    }
  }
};

// Makes no GL calls. Initialise needs a current context.
GlBackend::GlBackend() : m(std::make_unique<Impl>()) {}

GlBackend::~GlBackend() {
  // timers[0] is non-zero only after Initialise has generated the queries. Other deletions of name
  // 0 are ignored by GL, so a backend whose Initialise failed partway can still be destroyed.
  if (m->timers[0] != 0) glDeleteQueries(Impl::TIMERS, m->timers);
  for (auto& [texture, rt] : m->targets) {
    glDeleteFramebuffers(1, &rt.fbo);
    glDeleteRenderbuffers(1, &rt.depth);
  }
  glDeleteFramebuffers(1, &m->back.fbo);
  glDeleteRenderbuffers(1, &m->back.depth);
  glDeleteTextures(1, &m->backColor);
  glDeleteBuffers(1, &m->vbo);
  glDeleteBuffers(1, &m->ebo);
  glDeleteVertexArrays(1, &m->vao);
  glDeleteSamplers(1, &m->sampler);
  // Fallback copies in specialised have id 0 and are skipped; the generic program they share is
  // deleted once below.
  for (auto* programs : {&m->specialised, &m->bound})
    for (auto& [key, p] : *programs)
      if (p.id) glDeleteProgram(p.id);
  glDeleteProgram(m->generic.id);
  glDeleteShader(m->vertexShader);
  glDeleteShader(m->boundVertexShader);
}

// On failure, returns false with a reason in error. Objects made so far are left for the
// destructor.
bool GlBackend::Initialise(std::string& error) {
  glGenQueries(Impl::TIMERS, m->timers);
  m->vertexShader = Compile(GL_VERTEX_SHADER, "", VERTEX_SHADER, error);
  if (!m->vertexShader) return false;
  m->boundVertexShader = Compile(GL_VERTEX_SHADER, "", BOUND_VERTEX_SHADER, error);
  if (!m->boundVertexShader) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, "#define GENERIC\n", FRAGMENT_SHADER, error);
  if (!fs || !Link(m->vertexShader, fs, m->generic, error)) return false;
  // For side-by-side runs of the whole editor: the reference path by choice.
  if (const char* programs = std::getenv("GLIMMERLOOM_GL_PROGRAMS"); programs && std::strcmp(programs, "generic") == 0)
    m->choice = GlPrograms::Generic;

  // The vertex array records the attribute layout and the element buffer binding. The attribute
  // pointers refer to vbo, which is bound to GL_ARRAY_BUFFER while they are set. Replay refills
  // vbo each frame, and the layout stays valid.
  glGenVertexArrays(1, &m->vao);
  glBindVertexArray(m->vao);
  glGenBuffers(1, &m->vbo);
  glGenBuffers(1, &m->ebo);
  glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ebo);
  const GLsizei stride = sizeof(GfxVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GfxVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GfxVertex, nx)));
  glEnableVertexAttribArray(2);
  // Packed ARGB in little-endian memory is B, G, R, A.
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GfxVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GfxVertex, u)));

  glGenSamplers(1, &m->sampler);
  // Unit 0 is the only unit used: the texture uniform is set to 0, and Apply binds textures to
  // unit 0.
  glBindSampler(0, m->sampler);

  m->back.width = static_cast<int>(GfxDevice::BACK_BUFFER_WIDTH);
  m->back.height = static_cast<int>(GfxDevice::BACK_BUFFER_HEIGHT);
  glGenTextures(1, &m->backColor);
  glBindTexture(GL_TEXTURE_2D, m->backColor);
  // Storage only. The clear below gives the back buffer its first content.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m->back.width, m->back.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &m->back.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m->back.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m->backColor, 0);
  glGenRenderbuffers(1, &m->back.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m->back.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m->back.width, m->back.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m->back.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the 1280x720 back buffer could not be made";
    return false;
  }
  // The back buffer starts as transparent black, with depth at GL's default clear value of 1.
  // Framebuffer 0 is bound again afterwards for other users of the context.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// Returns null, with a reason in error, when Initialise fails. The partly built backend is
// destroyed on the way out.
std::unique_ptr<GlBackend> CreateGlBackend(std::string& error) {
  auto backend = std::make_unique<GlBackend>();
  if (!backend->Initialise(error)) return nullptr;
  return backend;
}

// Takes effect at the next Apply. Programs built under the previous choice are kept.
void GlBackend::SetPrograms(GlPrograms choice) { m->choice = choice; }
GlPrograms GlBackend::Programs() const { return m->choice; }
// Includes the fallback entries stored for keys that failed to build.
std::size_t GlBackend::SpecialisedProgramCount() const { return m->specialised.size(); }
// Refers to the last replayed frame; Replay resets the count at its start.
std::uint32_t GlBackend::UnblendedDraws() const { return m->unblendedDraws; }

void GlBackend::Replay(const GfxFrame& frame, GfxStats& stats) {
  // Other users of the context (the interface) change these behind our back.
  m->current = nullptr;
  // Both GL_BLEND and its mirror are reset, because SetBlend relies on them agreeing.
  glDisable(GL_BLEND);
  m->blendEnabled = false;
  m->unblendedDraws = 0;
  glBindVertexArray(m->vao);
  glBindSampler(0, m->sampler);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The whole frame goes up in one upload per buffer. GL_STREAM_DRAW suits data that is drawn from
  // once.
  const std::size_t vbytes = frame.vertices.size() * sizeof(GfxVertex);
  const std::size_t ibytes = frame.indices.size() * sizeof(std::uint32_t);
  glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), frame.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), frame.indices.data(), GL_STREAM_DRAW);

  // Every frame starts on the back buffer; the target only changes with a SetTarget command.
  m->BindTarget(nullptr);
  // UINT32_MAX means no state has been applied yet, which forces Apply at the next draw.
  std::uint32_t applied = UINT32_MAX;
  // Remembered so the applied state's depth mask can be restored after a Clear switches depth
  // writes on.
  bool depthMask = true;
  m->CollectTimers();
  // If the next timer slot is still waiting for its result, this frame's span goes unmeasured
  // rather than stalling.
  const bool timed = frame.timedFirst >= 0 && frame.timedEnd > frame.timedFirst && m->timers[0] != 0 &&
                     !m->timerPending[m->nextTimer];
  for (std::size_t i = 0; i < frame.commands.size(); ++i) {
    const GfxCommand& c = frame.commands[i];
    if (timed && i == static_cast<std::size_t>(frame.timedFirst)) glBeginQuery(GL_TIME_ELAPSED, m->timers[m->nextTimer]);
    // The query ends before command timedEnd executes, so the span covers [timedFirst, timedEnd).
    if (timed && i == static_cast<std::size_t>(frame.timedEnd)) {
      glEndQuery(GL_TIME_ELAPSED);
      m->timerPending[m->nextTimer] = true;
      m->nextTimer = (m->nextTimer + 1) % Impl::TIMERS;
    }
    switch (c.kind) {
      case GfxCommandKind::SetTarget:
        m->BindTarget(c.target);
        applied = UINT32_MAX;  // screen-space vertices depend on the target size
        break;
      case GfxCommandKind::Clear: {
        GLbitfield mask = 0;
        if (c.clearFlags & D3DCLEAR_TARGET) {
          float col[4];
          ColorOf(c.clearColor, col);
          glClearColor(col[0], col[1], col[2], col[3]);
          mask |= GL_COLOR_BUFFER_BIT;
        }
        if (c.clearFlags & D3DCLEAR_ZBUFFER) {
          glClearDepth(c.clearZ);
          glDepthMask(GL_TRUE);
          mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (mask) glClear(mask);
        // Restores depth writes to what the applied state wants. With no state applied yet, the
        // next Apply sets the mask anyway.
        if (applied != UINT32_MAX) glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
        break;
      }
      case GfxCommandKind::Draw: {
        // An empty batch draws nothing, and it does not apply its state either.
        if (c.indexCount == 0) break;
        const GfxDrawState& s = frame.states[c.state];
        // Consecutive commands that share a state skip Apply, but blending is still decided per
        // draw below, because that decision can depend on each batch's vertex alphas.
        if (c.state != applied) {
          m->Apply(s);
          applied = c.state;
          depthMask = s.zWrite != 0;
        }
        const bool blend = m->NeedsBlend(frame, c, s);
        m->SetBlend(blend);
        if (s.alphaBlend && !blend) ++m->unblendedDraws;
        const GLenum mode = c.primitive == GfxPrimitiveClass::Points ? GL_POINTS
                            : c.primitive == GfxPrimitiveClass::Lines ? GL_LINES : GL_TRIANGLES;
        glDrawElements(mode, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.firstIndex) * sizeof(std::uint32_t)));
        ++stats.backendDraws;
        break;
      }
    }
  }
  // Ends a span that runs to the end of the commands. For example, with ten commands and timedEnd
  // 10, the loop never reaches index 10, so the query ends here.
  if (timed && static_cast<std::size_t>(frame.timedEnd) >= frame.commands.size()) {
    glEndQuery(GL_TIME_ELAPSED);
    m->timerPending[m->nextTimer] = true;
    m->nextTimer = (m->nextTimer + 1) % Impl::TIMERS;
  }
  // Leaves fill mode, depth writes and the default framebuffer as other users of the context
  // expect them.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

double GlBackend::TimedSpanMilliseconds() const { return m->timedMs; }

bool GlBackend::ReadBackBuffer(std::vector<std::uint8_t>& rgba) {
  // Readback is tightly packed RGBA: 1280 * 720 * 4 bytes. GL's first row, which draws put at the
  // picture's top, comes first.
  rgba.resize(static_cast<std::size_t>(m->back.width) * m->back.height * 4);
  // All drawing finished first: with frames still in flight a software
  // rasteriser can hand back an older frame, or tiles of one mid-draw.
  glFinish();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->back.fbo);
  // Pack alignment 1 keeps rows tightly packed for any width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m->back.width, m->back.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

bool GlBackend::ReadRenderTarget(GfxTexture& target, std::vector<std::uint8_t>& rgba) {
  if (target.backendHandle == 0) return false;  // never drawn
  // Creates the framebuffer if the texture has a GL object but was never bound as a target.
  const RenderTarget& rt = m->TargetOf(target);
  rgba.resize(static_cast<std::size_t>(rt.width) * rt.height * 4);
  glFinish();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, rt.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, rt.width, rt.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

// Removes the texture's framebuffer, its opacity entry and its GL texture. The handle goes back to
// 0, so a later Upload would create a new GL texture.
void GlBackend::DestroyTexture(GfxTexture& texture) {
  auto it = m->targets.find(&texture);
  if (it != m->targets.end()) {
    glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteRenderbuffers(1, &it->second.depth);
    m->targets.erase(it);
  }
  m->opaque.erase(&texture);
  GLuint tex = static_cast<GLuint>(texture.backendHandle);
  glDeleteTextures(1, &tex);
  texture.backendHandle = 0;
}

// Draws into the window framebuffer, whose y axis points up. For example, with a window 900 high,
// y = 90 and height 720, rows are copied between 810 and 90, with back-buffer row 0 at 810, that
// is, 90 pixels below the window's top edge.
void GlBackend::ShowBackBuffer(int windowWidth, int windowHeight, int x, int y, int width, int height) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->back.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  glDisable(GL_SCISSOR_TEST);
  // Row 0 of the back buffer is its top row; the window's y axis points up.
  const int yTop = windowHeight - y;
  const bool sameSize = width == m->back.width && height == m->back.height;
  // The reversed destination rows flip the picture vertically. The copy is nearest when it is one
  // to one, and linear when scaled.
  glBlitFramebuffer(0, 0, m->back.width, m->back.height, x, yTop, x + width, yTop - height, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  // Binds framebuffer 0 for both reading and drawing.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
