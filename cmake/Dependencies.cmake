# SPDX-License-Identifier: GPL-3.0-or-later
# Third-party packages. JUCE comes, in this order of preference, from a source tree named with
# KESTRAND_JUCE_SOURCE, from an installed JUCE package (Debian's JUCE 7.0.5 on these machines),
# or from JUCE's repository at one pinned release (the usual way on macOS and Windows).
# GoogleTest and Google Benchmark come from the system.

set(KESTRAND_JUCE_SOURCE "" CACHE PATH "A JUCE source tree (7 or 8) to build against instead of an installed JUCE package")
set(KESTRAND_JUCE_RELEASE 8.0.9 CACHE STRING "The JUCE release fetched when neither a source tree nor a package is there")

if(KESTRAND_JUCE_SOURCE)
    if(NOT EXISTS "${KESTRAND_JUCE_SOURCE}/CMakeLists.txt")
        message(FATAL_ERROR "KESTRAND_JUCE_SOURCE: no JUCE source tree at ${KESTRAND_JUCE_SOURCE}")
    endif()
    add_subdirectory("${KESTRAND_JUCE_SOURCE}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE CONFIG QUIET)
    if(NOT JUCE_FOUND)
        include(FetchContent)
        FetchContent_Declare(JUCE
            GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
            GIT_TAG "${KESTRAND_JUCE_RELEASE}"
            GIT_SHALLOW TRUE)
        FetchContent_MakeAvailable(JUCE)
    endif()
endif()

if(NOT COMMAND juce_add_plugin)
    message(FATAL_ERROR "JUCE did not load")
endif()

if(KESTRAND_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()

if(KESTRAND_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
