// The public header alone, as a C++98 program sees it (built with -pedantic -Werror).
#include <glimmerloom/glfx.h>

int glfx_header_compiles_as_cxx98() {
  glfx_instance_desc d = glfx_instance_desc();
  return static_cast<int>(d.seed);
}
