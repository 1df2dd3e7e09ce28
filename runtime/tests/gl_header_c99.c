/* The renderer's public header alone, as a C99 program sees it (built with -pedantic -Werror). */
#include <glimmerloom/glfx_gl.h>

int glfx_gl_header_compiles_as_c99(void) {
  glfx_gl_light light;
  glfx_gl_default_light(&light);
  return (int)light.diffuse[0] + GLFX_GL_FLIP_Y;
}
