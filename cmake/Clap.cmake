# SPDX-License-Identifier: GPL-3.0-or-later
# The CLAP, made by free-audio's clap-juce-extensions around the same shared code as the other
# formats. The wrapper comes from a source tree named with KESTRAND_CLAP_SOURCE or, when
# KESTRAND_FETCH_CLAP is on, from its repository at the pinned commit (on by default only on
# macOS and Windows, where JUCE itself is fetched). Without either, one line says the CLAP is
# skipped and the rest builds: a configure never reaches for the network unasked.

set(KESTRAND_CLAP_SOURCE "" CACHE PATH "A clap-juce-extensions source tree (with the CLAP headers and helpers filled in) to build the CLAP with")
set(KESTRAND_CLAP_COMMIT 51a9359 CACHE STRING "The clap-juce-extensions commit fetched when KESTRAND_FETCH_CLAP is on")
if(APPLE OR WIN32)
    option(KESTRAND_FETCH_CLAP "Fetch clap-juce-extensions at KESTRAND_CLAP_COMMIT when no source tree is given" ON)
else()
    option(KESTRAND_FETCH_CLAP "Fetch clap-juce-extensions at KESTRAND_CLAP_COMMIT when no source tree is given" OFF)
endif()

if(KESTRAND_CLAP_SOURCE)
    if(NOT EXISTS "${KESTRAND_CLAP_SOURCE}/cmake/ClapTargetHelpers.cmake")
        message(FATAL_ERROR "KESTRAND_CLAP_SOURCE: no clap-juce-extensions tree at ${KESTRAND_CLAP_SOURCE}")
    endif()
    add_subdirectory("${KESTRAND_CLAP_SOURCE}" "${CMAKE_BINARY_DIR}/clap-juce-extensions" EXCLUDE_FROM_ALL)
elseif(KESTRAND_FETCH_CLAP)
    include(FetchContent)
    FetchContent_Declare(clap-juce-extensions
        GIT_REPOSITORY https://github.com/free-audio/clap-juce-extensions.git
        GIT_TAG "${KESTRAND_CLAP_COMMIT}")
    FetchContent_MakeAvailable(clap-juce-extensions)
else()
    message(STATUS "CLAP skipped: no clap-juce-extensions (give -DKESTRAND_CLAP_SOURCE=<tree>, or -DKESTRAND_FETCH_CLAP=ON to fetch it)")
    set(KESTRAND_HAS_CLAP OFF CACHE INTERNAL "Whether the build makes the CLAP")
    return()
endif()
set(KESTRAND_HAS_CLAP ON CACHE INTERNAL "Whether the build makes the CLAP")

# Kestrand_CLAP, with the plug-in's bundle id as its CLAP id, built with every other format
# (Kestrand_All). Its parameters reach hosts in plain units over the parameter table's ranges.
get_target_property(KESTRAND_CLAP_ID Kestrand JUCE_BUNDLE_ID)
clap_juce_extensions_plugin(TARGET Kestrand
    CLAP_ID "${KESTRAND_CLAP_ID}"
    CLAP_FEATURES audio-effect reverb stereo
    CLAP_MANUAL_URL "${KESTRAND_WEBSITE}"
    CLAP_SUPPORT_URL "${KESTRAND_WEBSITE}"
    CLAP_USE_JUCE_PARAMETER_RANGES ALL)
add_dependencies(Kestrand_All Kestrand_CLAP)

# The entry point hosts call is Kestrand's own (source/clapformat/), in front of the wrapper's,
# which is renamed for that in the wrapper's source (one file, .mm on macOS).
get_target_property(KESTRAND_CLAP_WRAPPER_SOURCES clap_juce_sources INTERFACE_SOURCES)
set_source_files_properties(${KESTRAND_CLAP_WRAPPER_SOURCES} PROPERTIES COMPILE_DEFINITIONS clap_entry=kestrand_juce_clap_entry)
set(KESTRAND_CLAP_SOURCES source/clapformat/ClapEntry.cpp source/clapformat/ParameterExtension.cpp)
target_sources(Kestrand_CLAP PRIVATE ${KESTRAND_CLAP_SOURCES})
set_source_files_properties(${KESTRAND_CLAP_SOURCES} PROPERTIES COMPILE_OPTIONS "${KESTRAND_WARNINGS}")

# Copied where CLAP hosts look for the user's plug-ins, as the other formats are.
if(KESTRAND_COPY_PLUGINS)
    if(APPLE)
        set(KESTRAND_CLAP_FOLDER "$ENV{HOME}/Library/Audio/Plug-Ins/CLAP")
        set(KESTRAND_CLAP_COPY copy_directory "$<TARGET_BUNDLE_DIR:Kestrand_CLAP>" "${KESTRAND_CLAP_FOLDER}/Kestrand.clap")
    else()
        if(WIN32)
            file(TO_CMAKE_PATH "$ENV{CommonProgramFiles}/CLAP" KESTRAND_CLAP_FOLDER)
        else()
            set(KESTRAND_CLAP_FOLDER "$ENV{HOME}/.clap")
        endif()
        set(KESTRAND_CLAP_COPY copy "$<TARGET_FILE:Kestrand_CLAP>" "${KESTRAND_CLAP_FOLDER}/")
    endif()
    add_custom_command(TARGET Kestrand_CLAP POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${KESTRAND_CLAP_FOLDER}"
        COMMAND "${CMAKE_COMMAND}" -E ${KESTRAND_CLAP_COPY}
        VERBATIM)
endif()
