# SPDX-License-Identifier: GPL-3.0-or-later
# Switches for the build. Everything defaults to what a developer wants on a normal build.

option(KESTRAND_BUILD_TESTS "Build the test suite" ON)
option(KESTRAND_BUILD_BENCHMARKS "Build the benchmark executable" ON)
option(KESTRAND_COPY_PLUGINS "Copy the built plug-ins where hosts look (~/.vst3, ~/.lv2 and ~/.clap on Linux)" ON)
set(KESTRAND_SANITIZER "" CACHE STRING "Build every target with a sanitizer: '', 'address' (with undefined) or 'thread'")
set_property(CACHE KESTRAND_SANITIZER PROPERTY STRINGS "" address thread)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

find_program(KESTRAND_CCACHE ccache)
if(KESTRAND_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${KESTRAND_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KESTRAND_CCACHE}")
endif()
