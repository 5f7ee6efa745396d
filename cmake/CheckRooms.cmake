# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every file in source/ includes only what its room allows (run as a test:
# cmake -DSOURCE_DIR=<source folder> -P CheckRooms.cmake). A room is a folder of source/; its
# rule names the rooms whose headers it may include and the JUCE modules it may use. The same
# rules stand in the README's layout table. The CLAP's headers (clap/, clap-juce-extensions/)
# count as one library, clap.

cmake_minimum_required(VERSION 3.22)

set(rooms engine parameters persistence processor editor clapformat lv2)

set(engine_rooms engine)
set(engine_juce "")

set(parameters_rooms parameters engine)
set(parameters_juce "")

set(persistence_rooms persistence parameters engine)
set(persistence_juce juce_core)

set(processor_rooms processor persistence parameters engine)
set(processor_juce juce_core juce_events juce_data_structures juce_audio_basics juce_audio_processors)

set(editor_rooms editor processor persistence parameters engine)
set(editor_juce juce_core juce_events juce_data_structures juce_audio_basics juce_audio_processors juce_graphics
                juce_gui_basics juce_gui_extra KestrandAssets KestrandDoubleAssets)

set(clapformat_rooms clapformat processor persistence parameters engine)
set(clapformat_juce juce_core juce_events juce_data_structures juce_audio_basics juce_audio_processors clap)

set(lv2_rooms lv2 processor persistence parameters engine)
set(lv2_juce juce_core juce_events juce_data_structures juce_audio_basics juce_audio_processors juce_graphics juce_gui_basics)

set(faults "")
foreach(room IN LISTS rooms)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${room}/*.h" "${SOURCE_DIR}/${room}/*.cpp")
    foreach(path IN LISTS files)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${path}")
        # The plug-in never blocks its host's message thread in a loop of its own.
        file(STRINGS "${path}" modal REGEX "runModalLoop|runDispatchLoop|browseFor(File|Directory)|showModalDialog")
        # The LV2 UI pumps JUCE's waiting messages from the host's idle call, a millisecond at a time.
        if(room STREQUAL "lv2")
            list(FILTER modal EXCLUDE REGEX "runDispatchLoopUntil \\(1\\)")
        endif()
        if(modal)
            list(APPEND faults "${name}: runs a modal loop (${modal})")
        endif()
        file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            if(line MATCHES "#[ \t]*include[ \t]*\"([^\"/]+)/[^\"]+\"")
                if(NOT CMAKE_MATCH_1 IN_LIST ${room}_rooms)
                    list(APPEND faults "${name}: the ${room} room may not include ${CMAKE_MATCH_1}/ (${line})")
                endif()
            elseif(line MATCHES "#[ \t]*include[ \t]*\"")
                list(APPEND faults "${name}: project headers are included by their room (${line})")
            elseif(line MATCHES "#[ \t]*include[ \t]*<([A-Za-z_-]+)/")
                set(module "${CMAKE_MATCH_1}")
                if(module MATCHES "^clap")
                    set(module clap)
                endif()
                if(module MATCHES "^juce_|^Kestrand|^clap$" AND NOT module IN_LIST ${room}_juce)
                    list(APPEND faults "${name}: the ${room} room may not use ${module} (${line})")
                endif()
            elseif(line MATCHES "#[ \t]*include[ \t]*<(KestrandAssets|KestrandDoubleAssets|BinaryData|JuceHeader)\\.h>")
                if(NOT CMAKE_MATCH_1 IN_LIST ${room}_juce)
                    list(APPEND faults "${name}: the ${room} room may not include ${CMAKE_MATCH_1}.h (${line})")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

file(GLOB strays "${SOURCE_DIR}/*")
foreach(path IN LISTS strays)
    get_filename_component(entry "${path}" NAME)
    if(NOT entry IN_LIST rooms)
        list(APPEND faults "source/${entry}: every file of source/ belongs to a room (${rooms})")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Includes outside the rooms' rules:\n  ${text}")
endif()
message(STATUS "Every room includes only what its rule allows")
