# SPDX-License-Identifier: GPL-3.0-or-later
# The LV2 plug-in, Kestrand's own format on the LV2 C API (source/lv2/): the plug-in and its UI
# in one library, libKestrand.so, in the bundle Kestrand.lv2, whose description
# (manifest.ttl, dsp.ttl, ui.ttl) kestrand-lv2-description writes from the parameter table
# after every link. Linux only, like the hosts that load it.

find_package(PkgConfig REQUIRED)
pkg_check_modules(LV2 REQUIRED IMPORTED_TARGET lv2)

set(KESTRAND_LV2_BUNDLE_DIR "${CMAKE_CURRENT_BINARY_DIR}/lv2/Kestrand.lv2")

add_executable(kestrand-lv2-description tools/lv2-description/main.cpp source/lv2/Description.cpp)
target_include_directories(kestrand-lv2-description PRIVATE source)
target_compile_options(kestrand-lv2-description PRIVATE ${KESTRAND_WARNINGS})
target_compile_definitions(kestrand-lv2-description PRIVATE
    KESTRAND_LV2_URI="${KESTRAND_LV2_URI}"
    KESTRAND_NAME="Kestrand"
    KESTRAND_DESCRIPTION="${KESTRAND_DESCRIPTION}"
    KESTRAND_VERSION="${PROJECT_VERSION}"
    KESTRAND_COMPANY="${KESTRAND_COMPANY}"
    KESTRAND_WEBSITE="${KESTRAND_WEBSITE}"
    KESTRAND_LV2_BINARY="libKestrand.so")

add_library(Kestrand_LV2 MODULE source/lv2/Entry.cpp source/lv2/Plugin.cpp source/lv2/Ui.cpp)
kestrand_use_shared_code(Kestrand_LV2)
target_link_libraries(Kestrand_LV2 PRIVATE PkgConfig::LV2)
target_compile_definitions(Kestrand_LV2 PRIVATE KESTRAND_LV2_URI="${KESTRAND_LV2_URI}")
set_target_properties(Kestrand_LV2 PROPERTIES
    OUTPUT_NAME Kestrand
    PREFIX lib
    LIBRARY_OUTPUT_DIRECTORY "${KESTRAND_LV2_BUNDLE_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    KESTRAND_BUNDLE "${KESTRAND_LV2_BUNDLE_DIR}")
add_custom_command(TARGET Kestrand_LV2 POST_BUILD
    COMMAND kestrand-lv2-description "${KESTRAND_LV2_BUNDLE_DIR}"
    VERBATIM)
# A changed description program links the library again, so that the description is written anew.
set_property(TARGET Kestrand_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:kestrand-lv2-description>")

# The copy into ~/.lv2 comes after the description, so an installed bundle is always complete.
if(KESTRAND_COPY_PLUGINS)
    add_custom_command(TARGET Kestrand_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "$ENV{HOME}/.lv2/Kestrand.lv2"
        COMMAND "${CMAKE_COMMAND}" -E copy_directory "${KESTRAND_LV2_BUNDLE_DIR}" "$ENV{HOME}/.lv2/Kestrand.lv2"
        VERBATIM)
endif()
