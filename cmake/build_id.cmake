# Writes build_id.h: the commit the program is built from (with "-dirty" for
# uncommitted changes), the build type and the compiler, for the version box.
# Run at every build; the file is replaced only when its text changes, so an
# unchanged tree rebuilds nothing.
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown")
endif()
file(WRITE "${OUT}.new" "#pragma once\n#define GLIMMERLOOM_BUILD_ID \"${commit} (${BUILD_TYPE}, ${COMPILER})\"\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
