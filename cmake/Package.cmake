# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, kestrand_<version>_amd64.deb, made by CPack from the install rules
# (cmake/Install.cmake); scripts/package.sh builds it. Its run-time dependencies are computed
# by dpkg-shlibdeps from the programs and bundles it holds.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${KESTRAND_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${KESTRAND_COMPANY}")
set(CPACK_PACKAGE_CONTACT "${KESTRAND_MAINTAINER}")
# The plug-in formats it holds: the CLAP where the build makes one.
set(KESTRAND_PACKAGED_FORMATS "LV2, VST3")
if(TARGET Kestrand_CLAP)
    string(APPEND KESTRAND_PACKAGED_FORMATS ", CLAP")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo reverb plug-in (${KESTRAND_PACKAGED_FORMATS} and standalone)")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrand is a stereo reverb that makes space around your playing: its tail\n"
    "breathes with the input, opening as the playing rests. It comes as a plug-in\n"
    "for audio hosts (${KESTRAND_PACKAGED_FORMATS}), as a program of its own that plays\n"
    "through JACK or ALSA, and with two console programs: kestrand-render runs\n"
    "sound files through the reverb and kestrand-snapshot draws its editor into a\n"
    "PNG file.")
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
