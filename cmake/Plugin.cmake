# SPDX-License-Identifier: GPL-3.0-or-later
# The plug-in target. Identity values here stay fixed from release to release: hosts use
# them to recognise saved projects.

set(KESTRAND_LV2_URI "https://brindlewick.audio/plugins/kestrand")
set(KESTRAND_COMPANY "Brindlewick Audio")
set(KESTRAND_WEBSITE "https://brindlewick.audio")
set(KESTRAND_DESCRIPTION "A reverb that makes space around your playing")

# The formats each platform's hosts load through JUCE's clients: Audio Unit on macOS, VST3 and
# the Standalone everywhere. Linux's LV2 is the project's own (cmake/Lv2.cmake).
if(APPLE)
    set(KESTRAND_FORMATS AU VST3 Standalone)
else()
    set(KESTRAND_FORMATS VST3 Standalone)
endif()

juce_add_plugin(Kestrand
    PRODUCT_NAME "Kestrand"
    COMPANY_NAME "${KESTRAND_COMPANY}"
    COMPANY_WEBSITE "${KESTRAND_WEBSITE}"
    BUNDLE_ID "audio.brindlewick.kestrand"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Brwk
    PLUGIN_CODE Kstr
    DESCRIPTION "${KESTRAND_DESCRIPTION}"
    FORMATS ${KESTRAND_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Reverb)

# The copy into the user's plug-in folders (~/.vst3 on Linux).
if(KESTRAND_COPY_PLUGINS)
    juce_enable_copy_plugin_step(Kestrand)
endif()

# The Standalone plays through JACK as well as ALSA. JUCE's audio devices are compiled once, in
# the shared code, as one object that of all programs only the Standalone links; JUCE opens
# libjack when the program starts, so nothing links it.
if(TARGET Kestrand_Standalone AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    get_target_property(KESTRAND_AUDIO_DEVICE_SOURCES juce::juce_audio_devices INTERFACE_JUCE_MODULE_SOURCES)
    set_source_files_properties(${KESTRAND_AUDIO_DEVICE_SOURCES} PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)
endif()

# The processor and what it builds on: host state, preset files, value texts, untrusted input,
# number text.
set(KESTRAND_PROCESSOR_SOURCES
    source/processor/PluginProcessor.cpp
    source/processor/ProcessorState.cpp
    source/processor/ProcessorSounds.cpp
    source/processor/PresetFiles.cpp
    source/processor/ParameterText.cpp
    source/persistence/NumberText.cpp
    source/persistence/Utf8.cpp
    source/persistence/MarkupScan.cpp
    source/persistence/SafeXml.cpp
    source/persistence/BoundedFileReader.cpp
    source/persistence/StateBlock.cpp
    source/persistence/StoredValue.cpp
    source/persistence/StateFormat.cpp
    source/persistence/TextFileWriter.cpp
    source/persistence/PresetFile.cpp)
target_sources(Kestrand PRIVATE ${KESTRAND_PROCESSOR_SOURCES})

# Every project header is included by its room: "engine/Engine.h", "editor/PluginEditor.h".
target_include_directories(Kestrand PUBLIC source)

target_compile_definitions(Kestrand PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # Gives the message thread JUCE's public bounded dispatch loop, which the tests pump the
    # queue with as a host's event loop would; the plug-in itself never runs a modal loop (the
    # rooms check refuses one in source/).
    JUCE_MODAL_LOOPS_PERMITTED=1)

target_link_libraries(Kestrand
    PRIVATE
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The editor: window and controls, their refresh, painting and zoom, look and feel, knob painter,
# font, activity display, image caches, preset dialogs and the remembered zoom.
set(KESTRAND_EDITOR_SOURCES
    source/editor/PluginEditor.cpp
    source/editor/EditorRefresh.cpp
    source/editor/EditorPaint.cpp
    source/editor/EditorZoom.cpp
    source/editor/Painter.cpp
    source/editor/Look.cpp
    source/editor/KnobPainter.cpp
    source/editor/Font.cpp
    source/editor/FineSlider.cpp
    source/editor/ActivityDisplay.cpp
    source/editor/ImageCaches.cpp
    source/editor/PresetDialog.cpp
    source/editor/Zoom.cpp
    source/editor/ZoomSetting.cpp)
target_sources(Kestrand PRIVATE ${KESTRAND_EDITOR_SOURCES})
set_source_files_properties(${KESTRAND_PROCESSOR_SOURCES} ${KESTRAND_EDITOR_SOURCES} PROPERTIES COMPILE_OPTIONS "${KESTRAND_WARNINGS}")
target_link_libraries(Kestrand PRIVATE KestrandAssets KestrandDoubleAssets)

# Linux's LV2, on the shared code above.
if(UNIX AND NOT APPLE)
    include(cmake/Lv2.cmake)
endif()
