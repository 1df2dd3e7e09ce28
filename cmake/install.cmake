# What `cmake --install` puts where (GNU layout under the prefix), and the
# Debian package CPack makes of it (`cpack -G DEB` in the build folder).
# Included at the end of the top-level CMakeLists.txt, once every target exists.
# New install rules go above the CPack section, which stays last.
include(GNUInstallDirs)

# --- Where an installed editor finds its parts --------------------------------
# The editor finds its assets and its importer from its own folder, so a
# relocated prefix (or `--prefix` at install time) works.
set(GLIMMERLOOM_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/glimmerloom/data")
set(GLIMMERLOOM_INSTALL_HELPERDIR "${CMAKE_INSTALL_LIBEXECDIR}/glimmerloom")
file(RELATIVE_PATH data_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/glimmerloom/data")
file(RELATIVE_PATH helpers_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}/glimmerloom")
target_compile_definitions(glimmerloom_platform_os PRIVATE GLIMMERLOOM_DATA_FROM_PROGRAM="${data_from_bin}")
target_compile_definitions(glimmerloom_platform_import PRIVATE
  GLIMMERLOOM_IMPORTER_FROM_PROGRAM="${helpers_from_bin}/$<TARGET_FILE_NAME:glimmerloom_import>")

# --- The editor ---------------------------------------------------------------
install(TARGETS glimmerloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT editor)
# The model importer is a helper the editor starts, not a command of its own.
install(TARGETS glimmerloom_import RUNTIME DESTINATION ${GLIMMERLOOM_INSTALL_HELPERDIR} COMPONENT editor)
# Every folder of data/ (TEXTURE/, MODEL/): what the editor reads at run time.
# Files at the top of data/ are the editor's own output (log.txt) and stay behind.
file(GLOB data_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
foreach(entry IN LISTS data_entries)
  if(IS_DIRECTORY "${entry}")
    install(DIRECTORY "${entry}" DESTINATION ${GLIMMERLOOM_INSTALL_DATADIR} COMPONENT editor)
  endif()
endforeach()
# The desktop's view of it: a launcher that opens effect files, the icon, and
# the effect file's type.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/glimmerloom.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT editor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/glimmerloom.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT editor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/glimmerloom.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT editor)

# --- The runtime library for games --------------------------------------------
# Components: `runtime` is what a game ships (the shared library with its
# soname link), `dev` what building one needs (headers, the static library,
# the link name, the pkg-config and CMake files); `cmake --install build
# --component runtime` takes one alone. The Debian package below holds them all.
# The package's version is the header's, so the two cannot disagree.
file(STRINGS ${CMAKE_SOURCE_DIR}/runtime/include/glimmerloom/glfx.h glfx_version_lines
     REGEX "^#define GLFX_VERSION_(MAJOR|MINOR|PATCH) [0-9]+$")
set(GLFX_PACKAGE_VERSION "")
foreach(line IN LISTS glfx_version_lines)
  string(REGEX REPLACE "^.* ([0-9]+)$" "\\1" number "${line}")
  string(APPEND GLFX_PACKAGE_VERSION ".${number}")
endforeach()
string(SUBSTRING "${GLFX_PACKAGE_VERSION}" 1 -1 GLFX_PACKAGE_VERSION)
set(GLIMMERLOOM_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Glimmerloom")

# The C API's shared library, as the imported target Glimmerloom::glimmerloom,
# and the static one (the editor's own) as Glimmerloom::glimmerloom_static.
# The static library is C++ inside: a C program linking it needs the C++
# runtime and libm, which the installed target brings along.
set_target_properties(glfx_shared PROPERTIES EXPORT_NAME glimmerloom)
set_target_properties(glfx PROPERTIES EXPORT_NAME glimmerloom_static)
target_link_libraries(glfx INTERFACE $<INSTALL_INTERFACE:stdc++> $<INSTALL_INTERFACE:m>)
install(TARGETS glfx_shared EXPORT GlimmerloomTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(TARGETS glfx EXPORT GlimmerloomTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${CMAKE_SOURCE_DIR}/runtime/include/glimmerloom/glfx.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glimmerloom COMPONENT dev)

# The OpenGL renderer, glimmerloom-gl, when this build has it (it needs
# libepoxy): Glimmerloom::glimmerloom_gl over the shared library,
# Glimmerloom::glimmerloom_gl_static over the static one, its header beside
# glfx.h and a pkg-config file of its own.
set(GLFX_INSTALL_GL OFF)
if(TARGET glfx_gl_shared AND TARGET glfx_gl)
  set(GLFX_INSTALL_GL ON)
  set_target_properties(glfx_gl_shared PROPERTIES EXPORT_NAME glimmerloom_gl)
  set_target_properties(glfx_gl PROPERTIES EXPORT_NAME glimmerloom_gl_static)
  install(TARGETS glfx_gl_shared EXPORT GlimmerloomTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
  install(TARGETS glfx_gl EXPORT GlimmerloomTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  install(FILES ${CMAKE_SOURCE_DIR}/runtime/include/glimmerloom/glfx_gl.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glimmerloom COMPONENT dev)
endif()

# The player, glimmerloom-player, when this build has it: a program of its own
# (it links the libraries statically), for artists and game programmers alike.
if(TARGET glimmerloom_player)
  install(TARGETS glimmerloom_player RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT player)
endif()

# pkg-config files. They find the prefix from their own folder, so a moved
# prefix (and the package's /usr) works as the editor's does.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pc_to_prefix "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(pc_names glimmerloom)
if(GLFX_INSTALL_GL)
  list(APPEND pc_names glimmerloom-gl)
endif()
foreach(name IN LISTS pc_names)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/${name}.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

# The CMake package: find_package(Glimmerloom 0.1) and the targets above.
include(CMakePackageConfigHelpers)
install(EXPORT GlimmerloomTargets NAMESPACE Glimmerloom:: FILE GlimmerloomTargets.cmake
        DESTINATION ${GLIMMERLOOM_INSTALL_CMAKEDIR} COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/GlimmerloomConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/GlimmerloomConfig.cmake INSTALL_DESTINATION ${GLIMMERLOOM_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/GlimmerloomConfigVersion.cmake
  VERSION ${GLFX_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/GlimmerloomConfig.cmake ${CMAKE_BINARY_DIR}/cmake/GlimmerloomConfigVersion.cmake
        DESTINATION ${GLIMMERLOOM_INSTALL_CMAKEDIR} COMPONENT dev)

# --- The Debian package (stays last) ------------------------------------------
# One package, `glimmerloom`, of everything installed above: the editor, and
# the runtime library with what building a game against it needs (one package
# keeps one name to install and one version for the editor and the library
# that plays its files). Its library dependencies come from dpkg-shlibdeps
# (dpkg-dev); its own shared library gets a shlibs entry and the ldconfig
# trigger. What is only opened at run
# time is named here: the overlay's font (by path), OpenGL through GLX in a
# window and EGL headless (loaded by libepoxy and SDL), Mesa's drivers, and
# xdg-open for showing the log.
set(CPACK_PACKAGE_NAME glimmerloom)
if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
else()
  set(CPACK_PACKAGE_VERSION "1.01")
endif()
set(CPACK_PACKAGE_VENDOR "Glimmerloom")
set(CPACK_PACKAGE_CONTACT "Glimmerloom developers <glimmerloom@example.org>" CACHE STRING
    "Maintainer of the packages CPack makes")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and viewer for real-time particle effects")
set(CPACK_PACKAGE_DESCRIPTION
    "Glimmerloom is an interactive editor and viewer for real-time particle effects: emitters spawn
camera-facing textured squares over a ground grid under a turning sky, shaped live with keys, mouse
and property panels, saved as effect files (.glfx) or small binary emitter files, and exported as
frames, sprite sheets and animated GIFs. Games play the effects with its runtime library
(libglimmerloom, a C API; headers, static library, pkg-config and CMake files included).")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
include(CPack)
