/*
 * Runs recorded frames through the OpenGL 3.3 core pipeline with one linked program, whose shaders
 * emulate fixed-function transform, one directional light, one texture stage, specular add and
 * alpha test from uniforms. Initialise compiles that program and sets up a vertex array over a
 * streamed vertex and index buffer, a sampler, and the offscreen back buffer. Replay uploads a
 * frame's vertices and indices once, then walks its commands: target switches bind a framebuffer,
 * clears clear it, and draws re-apply their recorded state only when it differs from the last one
 * applied. A render-target texture gets a framebuffer with its own depth buffer on first use,
 * which is kept until DestroyTexture or destruction.
 */
#include "platform/gfx_gl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/d3dx_math.h"

namespace {

// Pretransformed vertices are pixel positions mapped straight to clip space; all others go through
// view-projection, and with lighting on they get per-vertex global ambient, emissive, and one
// directional light with an optional half-vector specular. For example, x = 639.5 on a 1280-wide
// target gives (639.5 + 0.5) / 1280 * 2 - 1 = 0, the centre of the target.
const char* const VERTEX_SHADER = R"(#version 330 core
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

const char* const FRAGMENT_SHADER = R"(#version 330 core
in vec4 vDiffuse;
in vec3 vSpecular;
in vec2 vTex;
out vec4 fragColor;

uniform sampler2D uTexture;
uniform bool uHasTexture;
uniform int uColorOp, uColorArg1, uColorArg2, uAlphaOp, uAlphaArg1, uAlphaArg2;
uniform vec4 uTFactor;
uniform bool uSpecularOn;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;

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
  if (uAlphaFunc == 1) return false;
  if (uAlphaFunc == 2) return a < uAlphaRef;
  if (uAlphaFunc == 3) return a == uAlphaRef;
  if (uAlphaFunc == 4) return a <= uAlphaRef;
  if (uAlphaFunc == 5) return a > uAlphaRef;
  if (uAlphaFunc == 6) return a != uAlphaRef;
  if (uAlphaFunc == 7) return a >= uAlphaRef;
  return true;
}

void main() {
  // An empty stage samples as opaque white, so untextured geometry shows its vertex colour.
  vec4 texel = uHasTexture ? texture(uTexture, vTex) : vec4(1.0);
  vec3 rgb = combine(uColorOp, arg(uColorArg1, texel), arg(uColorArg2, texel)).rgb;
  float a = combine(uAlphaOp, arg(uAlphaArg1, texel), arg(uAlphaArg2, texel)).a;
  if (uSpecularOn) rgb = clamp(rgb + vSpecular, 0.0, 1.0);
  if (uAlphaTest && !passes(floor(a * 255.0 + 0.5))) discard;
  fragColor = vec4(rgb, a);
}
)";

// Returns the shader name, or 0 with up to 2047 characters of the info log in error; a failed
// shader is deleted before returning.
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader compilation failed: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Any factor outside these ten becomes GL_ONE.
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

// Unknown operations add.
GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// Any unknown comparison passes every fragment.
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

// Mirror-once is treated as a plain clamp; wrap and unknown modes repeat.
GLint AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// Anisotropic falls back to linear; point and any other value sample nearest.
GLint Filter(DWORD f) { return f == D3DTEXF_LINEAR || f == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST; }

// Unpacks ARGB into RGBA floats: 0x80FF0000 gives (1, 0, 0, 128/255 ≈ 0.502).
void ColorOf(D3DCOLOR c, float out[4]) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
}

// A framebuffer plus its depth renderbuffer; the colour attachment belongs either to a texture or
// to backColor.
struct RenderTarget {
  GLuint fbo = 0;
  GLuint depth = 0;
  int width = 0, height = 0;
};

}  // namespace

// Lower-cases the string first, so the match is a case-insensitive substring search, e.g.
// "LLVMpipe (LLVM ...)" counts as software.
bool IsSoftwareRenderer(const std::string& renderer) {
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

// glGetString can return null; nulls become empty strings here.
GlInfo QueryGlInfo() {
  GlInfo info;
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  info.renderer = renderer ? renderer : "";
  info.version = version ? version : "";
  info.software = IsSoftwareRenderer(info.renderer);
  return info;
}

struct GlBackend::Impl {
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0, sampler = 0;
  RenderTarget back;
  GLuint backColor = 0;
  // Uniform locations of the one program, cached by name; names the linker dropped are cached as
  // -1, which GL's glUniform calls ignore.
  std::unordered_map<std::string, GLint> uniforms;
  // Keyed by texture address; an entry lives until DestroyTexture or the destructor removes it.
  std::unordered_map<GfxTexture*, RenderTarget> targets;
  std::size_t vboSize = 0, eboSize = 0;
  // Size of the bound target, set by BindTarget; Apply passes it to uTargetSize for pretransformed
  // vertices.
  int targetWidth = 1280, targetHeight = 720;

  GLint U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    GLint loc = glGetUniformLocation(program, name);
    uniforms.emplace(name, loc);
    return loc;
  }

  // Creates the GL texture the first time it sees one and re-sends the whole level 0 only when it
  // is dirty; render targets get storage with no pixels. The BGRA upload matches packed ARGB bytes
  // in little-endian memory, and for X8R8G8B8 the alpha swizzle forces 1, so whatever the X byte
  // holds never reaches the shader.
  void Upload(GfxTexture& t) {
    if (!t.backendHandle) {
      GLuint tex = 0;
      glGenTextures(1, &tex);
      t.backendHandle = tex;
      t.dirty = true;
    }
    if (!t.dirty) return;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.backendHandle));
    // Only level 0 exists, so capping the levels keeps the texture complete even if a mipmapped
    // min filter were in effect.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, t.Format() == D3DFMT_X8R8G8B8 ? GL_ONE : GL_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(t.Width()), static_cast<GLsizei>(t.Height()), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, t.IsRenderTarget() ? nullptr : t.Pixels());
    t.dirty = false;
  }

  // Builds the framebuffer lazily: Upload first gives the texture storage, then it is attached
  // with a fresh 24-bit depth buffer of the same size. The new framebuffer is left bound, and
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

  // A null surface, or one with no texture, means the back buffer. The viewport always covers the
  // whole target.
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

  // Sets GL state and every uniform for one recorded state. The program must be in use and
  // targetWidth/targetHeight must be current, because uTargetSize is taken from them.
  void Apply(const GfxDrawState& s) {
    if (s.zEnable) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    glDepthFunc(DepthFunc(s.zFunc));
    glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, s.fillMode == D3DFILL_POINT ? GL_POINT
                                     : s.fillMode == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    if (s.cullMode == D3DCULL_NONE) {
      glDisable(GL_CULL_FACE);
    } else {
      // Rows run top-down in our targets, so clockwise on screen is counter-clockwise for GL.
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(s.cullMode == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }
    float bias = 0.0f, slope = 0.0f;
    // The bias fields carry a float's bits; memcpy reads them back as floats.
    std::memcpy(&bias, &s.depthBias, sizeof bias);
    std::memcpy(&slope, &s.slopeScaleDepthBias, sizeof slope);
    if (bias != 0.0f || slope != 0.0f) {
      // The bias is in units of the 0..1 depth range; GL counts steps of the 24-bit buffer.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glEnable(GL_POLYGON_OFFSET_LINE);
      glEnable(GL_POLYGON_OFFSET_POINT);
      // For example, bias 0.0001 becomes 0.0001 × 16777215 ≈ 1678 depth steps.
      glPolygonOffset(slope, bias * 16777215.0f);
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
      glDisable(GL_POLYGON_OFFSET_LINE);
      glDisable(GL_POLYGON_OFFSET_POINT);
    }
    if (s.alphaBlend) {
      glEnable(GL_BLEND);
      glBlendEquation(BlendEquation(s.blendOp));
      glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.destBlend));
    } else {
      glDisable(GL_BLEND);
    }
    const D3DXMATRIX vp = s.view * s.projection;
    glUniformMatrix4fv(U("uViewProj"), 1, GL_FALSE, &vp.m[0][0]);
    glUniform1i(U("uPretransformed"), s.pretransformed ? 1 : 0);
    glUniform2f(U("uTargetSize"), static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    glUniform1i(U("uLighting"), s.lighting ? 1 : 0);
    // With lighting off these uniforms keep their last values; the vertex shader returns before it
    // reads them.
    if (s.lighting) {
      glUniform1i(U("uLightEnabled"), s.lightEnabled ? 1 : 0);
      glUniform3f(U("uLightDir"), s.light.Direction.x, s.light.Direction.y, s.light.Direction.z);
      glUniform4fv(U("uLightDiffuse"), 1, &s.light.Diffuse.r);
      glUniform4fv(U("uLightSpecular"), 1, &s.light.Specular.r);
      glUniform4fv(U("uLightAmbient"), 1, &s.light.Ambient.r);
      glUniform4fv(U("uMatDiffuse"), 1, &s.material.Diffuse.r);
      glUniform4fv(U("uMatAmbient"), 1, &s.material.Ambient.r);
      glUniform4fv(U("uMatSpecular"), 1, &s.material.Specular.r);
      glUniform4fv(U("uMatEmissive"), 1, &s.material.Emissive.r);
      glUniform1f(U("uMatPower"), s.material.Power);
      // A source value that names no colour source takes the material's own colour.
      auto src = [](DWORD v) { return v == D3DMCS_COLOR1 ? 1 : v == D3DMCS_COLOR2 ? 2 : 0; };
      glUniform1i(U("uDiffuseSrc"), src(s.diffuseSource));
      glUniform1i(U("uAmbientSrc"), src(s.ambientSource));
      glUniform1i(U("uSpecularSrc"), src(s.specularSource));
      glUniform1i(U("uEmissiveSrc"), src(s.emissiveSource));
      // Vertex colour sources take effect only when the vertices carry a diffuse colour; otherwise
      // the material colours stand in.
      glUniform1i(U("uVertexColor"), s.colorVertex && s.hasDiffuse ? 1 : 0);
      float ambient[4];
      ColorOf(s.ambient, ambient);
      glUniform4fv(U("uGlobalAmbient"), 1, ambient);
      glUniform1i(U("uNormalize"), s.normalizeNormals ? 1 : 0);
      D3DXMATRIX inverse;
      // The eye is the translation row of the inverse view; if the view cannot be inverted, the
      // eye sits at the origin.
      const D3DXMATRIX* ok = D3DXMatrixInverse(&inverse, nullptr, &s.view);
      glUniform3f(U("uEye"), ok ? inverse._41 : 0.0f, ok ? inverse._42 : 0.0f, ok ? inverse._43 : 0.0f);
    }
    // Specular is added only with lighting, because the vertex shader computes vSpecular only
    // there.
    glUniform1i(U("uSpecularOn"), s.lighting && s.specular ? 1 : 0);
    glUniform1i(U("uColorOp"), static_cast<GLint>(s.colorOp));
    // Only the low four bits choose the source; any modifier bits above them are dropped.
    glUniform1i(U("uColorArg1"), static_cast<GLint>(s.colorArg1 & 0xF));
    glUniform1i(U("uColorArg2"), static_cast<GLint>(s.colorArg2 & 0xF));
    glUniform1i(U("uAlphaOp"), static_cast<GLint>(s.alphaOp));
    glUniform1i(U("uAlphaArg1"), static_cast<GLint>(s.alphaArg1 & 0xF));
    glUniform1i(U("uAlphaArg2"), static_cast<GLint>(s.alphaArg2 & 0xF));
    float factor[4];
    ColorOf(s.textureFactor, factor);
    glUniform4fv(U("uTFactor"), 1, factor);
    glUniform1i(U("uAlphaTest"), s.alphaTest ? 1 : 0);
    glUniform1i(U("uAlphaFunc"), static_cast<GLint>(s.alphaFunc));
    // Only the low byte of the reference counts, to match the 0..255 rounding in the fragment
    // shader.
    glUniform1f(U("uAlphaRef"), static_cast<float>(s.alphaRef & 0xFF));
    glUniform1i(U("uHasTexture"), s.texture ? 1 : 0);
    // Without a texture the unit keeps whatever was bound last; the shader ignores it because
    // uHasTexture is off.
    if (s.texture) {
      Upload(*s.texture);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture->backendHandle));
      // Addressing and filtering live in the one sampler object, so they change per state without
      // touching the texture's own parameters.
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(s.addressU));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(s.addressV));
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, Filter(s.minFilter));
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, Filter(s.magFilter));
    }
  }
};

GlBackend::GlBackend() : m(std::make_unique<Impl>()) {}

// Needs the same context current. GL ignores name 0, so a backend whose Initialise stopped part
// way still tears down without trouble.
GlBackend::~GlBackend() {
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
  glDeleteProgram(m->program);
}

// Order matters: the program must be in use before uTexture is pointed at unit 0, and the vertex
// array must be bound before the buffers and attribute pointers, which it records. Deleting the
// shaders after linking leaves them alive inside the program; on link failure the program is left
// for the destructor.
bool GlBackend::Initialise(std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  m->program = glCreateProgram();
  glAttachShader(m->program, vs);
  glAttachShader(m->program, fs);
  glLinkProgram(m->program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(m->program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[2048] = {};
    glGetProgramInfoLog(m->program, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    return false;
  }
  glUseProgram(m->program);
  glUniform1i(m->U("uTexture"), 0);

  glGenVertexArrays(1, &m->vao);
  glBindVertexArray(m->vao);
  glGenBuffers(1, &m->vbo);
  glGenBuffers(1, &m->ebo);
  glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ebo);
  // Offsets come from GfxVertex, so its layout and the shader's attribute locations 0 to 3 must
  // stay in step.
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
  glBindSampler(0, m->sampler);

  // The back buffer has the device's fixed size, with its own colour texture and 24-bit depth.
  m->back.width = static_cast<int>(GfxDevice::BACK_BUFFER_WIDTH);
  m->back.height = static_cast<int>(GfxDevice::BACK_BUFFER_HEIGHT);
  glGenTextures(1, &m->backColor);
  glBindTexture(GL_TEXTURE_2D, m->backColor);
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
  // Starts as transparent black at the default clear depth, then leaves the window's framebuffer
  // bound.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// Null when Initialise fails; the partly built backend is destroyed on return and deletes what it
// made.
std::unique_ptr<GlBackend> CreateGlBackend(std::string& error) {
  auto backend = std::make_unique<GlBackend>();
  if (!backend->Initialise(error)) return nullptr;
  return backend;
}

// Re-asserts the program, vertex array, sampler and masks, since earlier calls such as
// ShowBackBuffer change GL state. The whole frame's geometry goes up in one streaming upload, and
// each draw addresses it by firstIndex.
void GlBackend::Replay(const GfxFrame& frame, GfxStats& stats) {
  glUseProgram(m->program);
  glBindVertexArray(m->vao);
  glBindSampler(0, m->sampler);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const std::size_t vbytes = frame.vertices.size() * sizeof(GfxVertex);
  const std::size_t ibytes = frame.indices.size() * sizeof(std::uint32_t);
  glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), frame.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), frame.indices.data(), GL_STREAM_DRAW);

  m->BindTarget(nullptr);
  // UINT32_MAX means no state is applied yet, which forces the next draw to call Apply.
  std::uint32_t applied = UINT32_MAX;
  bool depthMask = true;
  for (const GfxCommand& c : frame.commands) {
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
          // Depth writes must be on for the clear to reach depth; the applied state's mask is put
          // back after the clear.
          glDepthMask(GL_TRUE);
          mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (mask) glClear(mask);
        // Before any state is applied, the mask stays on until the first draw sets it.
        if (applied != UINT32_MAX) glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
        break;
      }
      case GfxCommandKind::Draw: {
        // An empty draw also skips Apply, so it leaves GL state as it was.
        if (c.indexCount == 0) break;
        if (c.state != applied) {
          m->Apply(frame.states[c.state]);
          applied = c.state;
          // Kept so that clears can restore the mask they force on.
          depthMask = frame.states[c.state].zWrite != 0;
        }
        // Every class other than points and lines draws as a triangle list.
        const GLenum mode = c.primitive == GfxPrimitiveClass::Points ? GL_POINTS
                            : c.primitive == GfxPrimitiveClass::Lines ? GL_LINES : GL_TRIANGLES;
        // The offset is in bytes into the element buffer: firstIndex 6 starts 24 bytes in.
        glDrawElements(mode, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.firstIndex) * sizeof(std::uint32_t)));
        ++stats.backendDraws;
        break;
      }
    }
  }
  // Later GL work then starts with fill mode and writable depth, whatever the last draw used.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlBackend::ReadBackBuffer(std::vector<std::uint8_t>& rgba) {
  // GL reads rows from row 0 up, and row 0 is the top row here, so the image comes out top row
  // first, tightly packed because of the 1-byte alignment. glGetError also reports any error left
  // from earlier calls.
  rgba.resize(static_cast<std::size_t>(m->back.width) * m->back.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->back.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m->back.width, m->back.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

// Also used for plain textures, which have no framebuffer entry; a never-uploaded texture has
// handle 0, which GL ignores.
void GlBackend::DestroyTexture(GfxTexture& texture) {
  auto it = m->targets.find(&texture);
  if (it != m->targets.end()) {
    glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteRenderbuffers(1, &it->second.depth);
    m->targets.erase(it);
  }
  GLuint tex = static_cast<GLuint>(texture.backendHandle);
  glDeleteTextures(1, &tex);
  texture.backendHandle = 0;
}

// Blits with the destination y range reversed, which flips the image so that the back buffer's top
// row lands at the top. For example, window height 800 and top 24 give yTop 776, so rows 776 down
// to 56 are filled 1:1 with nearest filtering.
void GlBackend::ShowBackBuffer(int windowWidth, int windowHeight, int top) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m->back.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  glDisable(GL_SCISSOR_TEST);
  // Row 0 of the back buffer is its top row; the window's y axis points up.
  const int yTop = windowHeight - top;
  glBlitFramebuffer(0, 0, m->back.width, m->back.height, 0, yTop, m->back.width, yTop - m->back.height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
