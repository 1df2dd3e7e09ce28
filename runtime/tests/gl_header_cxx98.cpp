// The renderer's public header alone, as a C++98 program sees it.
#include <glimmerloom/glfx_gl.h>

int glfx_gl_header_compiles_as_cxx98() {
  glfx_gl_light light = glfx_gl_light();
  return static_cast<int>(light.diffuse[0]);
}
