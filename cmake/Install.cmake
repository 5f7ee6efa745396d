# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, under GNUInstallDirs: the LV2 and VST3 bundles and the CLAP
# (when the build makes one) where Linux hosts look for them, the Standalone program (as kestrand) and the console programs, their
# manual pages made from their --help, the Standalone's desktop entry and icon, and the
# documents. cmake/Package.cmake makes the Debian package from the same rules.

include(GNUInstallDirs)

set(KESTRAND_MAINTAINER "${KESTRAND_COMPANY} <packages@brindlewick.audio>")
set(KESTRAND_PACKAGE_NAME kestrand)
set(KESTRAND_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${KESTRAND_PACKAGE_NAME}")
set(KESTRAND_INSTALL_FILES "${CMAKE_CURRENT_BINARY_DIR}/install-files")

# The changelog's date is the release's: SOURCE_DATE_EPOCH when set (scripts/package.sh sets it
# from the last commit), so the same sources give the same package.
string(TIMESTAMP KESTRAND_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

configure_file(packaging/kestrand.desktop.in "${KESTRAND_INSTALL_FILES}/kestrand.desktop" @ONLY)
# The copyright file names what the CLAP holds besides Kestrand and JUCE where there is a CLAP.
set(KESTRAND_CLAP_COPYRIGHT "")
if(TARGET Kestrand_CLAP)
    file(READ packaging/copyright-clap.txt KESTRAND_CLAP_COPYRIGHT)
endif()
configure_file(packaging/copyright.in "${KESTRAND_INSTALL_FILES}/copyright" @ONLY)
configure_file(packaging/changelog.in "${KESTRAND_INSTALL_FILES}/changelog" @ONLY)

# Made at build time: the manual pages (from each program's --help, or the Standalone's text),
# the compressed changelog and the icon (drawn from the committed picture by kestrand-picture).
set(KESTRAND_MAN_PAGES)
# kestrand_man_page(NAME SUMMARY SOURCE ARGUMENTS...): SOURCE is the program or text file the
# page is made from; the arguments go to cmake/ManPage.cmake.
function(kestrand_man_page name summary source)
    set(page "${KESTRAND_INSTALL_FILES}/${name}.1.gz")
    add_custom_command(OUTPUT "${page}"
        COMMAND "${CMAKE_COMMAND}" "-DNAME=${name}" "-DSUMMARY=${summary}" "-DVERSION=${PROJECT_VERSION}"
                "-DOUTPUT=${page}" ${ARGN} -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake"
        DEPENDS "${source}" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake"
        VERBATIM)
    set(KESTRAND_MAN_PAGES ${KESTRAND_MAN_PAGES} "${page}" PARENT_SCOPE)
endfunction()

kestrand_man_page(kestrand "the Kestrand reverb as a program of its own" packaging/kestrand.txt
    "-DTEXT=${CMAKE_CURRENT_SOURCE_DIR}/packaging/kestrand.txt" "-DSEE_ALSO=kestrand-render;kestrand-snapshot")
kestrand_man_page(kestrand-render "run sound files through the Kestrand reverb" kestrand-render
    "-DPROGRAM=$<TARGET_FILE:kestrand-render>" "-DSEE_ALSO=kestrand;kestrand-snapshot")
kestrand_man_page(kestrand-snapshot "draw the Kestrand editor into a PNG file" kestrand-snapshot
    "-DPROGRAM=$<TARGET_FILE:kestrand-snapshot>" "-DSEE_ALSO=kestrand;kestrand-render")

add_custom_command(OUTPUT "${KESTRAND_INSTALL_FILES}/changelog.gz"
    COMMAND gzip -9nkf "${KESTRAND_INSTALL_FILES}/changelog"
    DEPENDS "${KESTRAND_INSTALL_FILES}/changelog"
    VERBATIM)
add_custom_command(OUTPUT "${KESTRAND_INSTALL_FILES}/kestrand.png"
    COMMAND kestrand-picture --icon "${KESTRAND_PICTURE}" "${KESTRAND_INSTALL_FILES}/kestrand.png"
    DEPENDS kestrand-picture "${KESTRAND_PICTURE}"
    VERBATIM)
add_custom_target(kestrand-install-files ALL
    DEPENDS ${KESTRAND_MAN_PAGES} "${KESTRAND_INSTALL_FILES}/changelog.gz" "${KESTRAND_INSTALL_FILES}/kestrand.png")

# Hosts look in lib/lv2 and lib/vst3 under the prefix, never in the multiarch library folder.
install(DIRECTORY "$<TARGET_PROPERTY:Kestrand_LV2,KESTRAND_BUNDLE>"
    DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "$<TARGET_GENEX_EVAL:Kestrand_VST3,$<TARGET_PROPERTY:Kestrand_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
if(TARGET Kestrand_CLAP)
    install(FILES "$<TARGET_FILE:Kestrand_CLAP>" DESTINATION lib/clap)
endif()
install(PROGRAMS "$<TARGET_FILE:Kestrand_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME kestrand)
install(TARGETS kestrand-render kestrand-snapshot RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# Stripped when asked (cmake --install --strip, and the package) as Debian strips: symbols,
# the compiler's comment and the .note section. install(TARGETS) alone would strip only the
# console programs' symbols.
install(CODE "set(KESTRAND_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB_RECURSE libraries "${root}/lib/lv2/Kestrand.lv2/*.so" "${root}/lib/vst3/Kestrand.vst3/*.so" "${root}/lib/clap/*.clap")
        foreach(binary IN LISTS libraries ITEMS "${root}/bin/kestrand" "${root}/bin/kestrand-render" "${root}/bin/kestrand-snapshot")
            execute_process(COMMAND "${KESTRAND_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note "${binary}"
                            RESULT_VARIABLE result)
            if(NOT result EQUAL 0)
                message(FATAL_ERROR "could not strip ${binary}")
            endif()
        endforeach()
    endif()
]])

install(FILES ${KESTRAND_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${KESTRAND_INSTALL_FILES}/kestrand.desktop" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
install(FILES "${KESTRAND_INSTALL_FILES}/kestrand.png" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/256x256/apps")
install(FILES README.md LICENSE "${KESTRAND_INSTALL_FILES}/copyright" "${KESTRAND_INSTALL_FILES}/changelog.gz"
    DESTINATION "${KESTRAND_DOC_DIR}")
