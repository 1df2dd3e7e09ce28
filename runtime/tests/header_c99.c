/* The public header alone, as a C99 program sees it (built with -pedantic -Werror). */
#include <glimmerloom/glfx.h>

int glfx_header_compiles_as_c99(void) {
  glfx_instance_desc d = {0};
  return (int)d.seed;
}
