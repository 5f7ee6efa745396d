# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, kestrand_<version>_amd64.deb, made by CPack from the install rules
# (cmake/Install.cmake); scripts/package.sh builds it. Its run-time dependencies are computed
# by dpkg-shlibdeps from the programs and bundles it holds.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${KESTRAND_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${KESTRAND_COMPANY}")
set(CPACK_PACKAGE_CONTACT "${KESTRAND_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo reverb plug-in (LV2, VST3 and standalone)")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrand is a stereo reverb that makes space around your playing: its tail\n"
    "breathes with the input, opening as the playing rests. It comes as an LV2\n"
    "and a VST3 plug-in for audio hosts, as a program of its own, and with two\n"
    "console programs: kestrand-render runs sound files through the reverb and\n"
    "kestrand-snapshot draws its editor into a PNG file.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRAND_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTRAND_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Standalone opens JACK's library when it starts, if it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")

include(CPack)
