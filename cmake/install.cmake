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

# --- The Debian package (stays last) ------------------------------------------
# One package, `glimmerloom`, of everything installed above. Its library
# dependencies come from dpkg-shlibdeps (dpkg-dev). What is only opened at run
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
frames, sprite sheets and animated GIFs.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
include(CPack)
