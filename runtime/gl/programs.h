// The renderer's two small GL programs (textured and untextured squares).
// Their arithmetic is the editor's fixed-function emulation reduced to what
// particles use: place by view * projection with depth 0..1 mapped to GL's
// -1..1, a per-vertex directional light on the corner colour, the texel
// times that colour. Written out the same way, operation for operation, so
// the pictures are the editor's to the bit.
#pragma once

namespace glfx_gl {

constexpr const char* VERTEX_SHADER = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aTex;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aNormal;

uniform mat4 uViewProj;   // row-vector view * projection, uploaded so that M * v == v * VP
uniform float uYSign;     // -1: row 0 of the target is the picture's top row
uniform bool uLighting;
uniform vec3 uLightDir;   // unit length
uniform vec3 uLightDiffuse;
uniform vec3 uLightAmbient;

out vec4 vDiffuse;
out vec2 vTex;

void main() {
  vTex = aTex;
  vec4 clip = uViewProj * vec4(aPos, 1.0);
  gl_Position = vec4(clip.x, clip.y * uYSign, clip.z * 2.0 - clip.w, clip.w);
  if (!uLighting) {
    vDiffuse = aColor;
    return;
  }
  // The corner colour is the material's diffuse colour; the particle has no
  // ambient, specular or emissive colour of its own.
  vec3 n = aNormal;
  vec3 l = -normalize(uLightDir);
  float ndl = max(dot(n, l), 0.0);
  vec3 diffuse = aColor.rgb * uLightDiffuse * ndl;
  vDiffuse = vec4(clamp(uLightAmbient + diffuse, 0.0, 1.0), clamp(aColor.a, 0.0, 1.0));
}
)";

constexpr const char* FRAGMENT_SHADER = R"(
in vec4 vDiffuse;
in vec2 vTex;
out vec4 fragColor;
uniform sampler2D uTexture;

void main() {
#if HAS_TEXTURE
  vec4 texel = texture(uTexture, vTex);
#else
  vec4 texel = vec4(1.0);
#endif
  vec3 rgb = (texel * vDiffuse).rgb;
  float a = (texel * vDiffuse).a;
  fragColor = vec4(rgb, a);
}
)";

}  // namespace glfx_gl
