# Read by cpack once for each kind of package, with CPACK_GENERATOR naming it.
# The .deb takes the Debian copyright file and changelog (the install
# component "debian", left out of a plain install) in place of LICENSE (the
# component "licence"); every other package takes what a plain install does.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CPACK_TRAKSORT_BINARY_DIR};traksort;Unspecified;/"
    "${CPACK_TRAKSORT_BINARY_DIR};traksort;debian;/")
endif()
