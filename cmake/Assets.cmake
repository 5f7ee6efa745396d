# SPDX-License-Identifier: GPL-3.0-or-later
# KestrandAssets: the editor's background picture compiled in as a byte array, under the
# resource name "DovizurOduze_png". The picture is drawn by tools/picture and committed;
# scripts/make-picture.sh draws it again.

set(KESTRAND_PICTURE "${CMAKE_CURRENT_SOURCE_DIR}/resources/DovizurOduze.png")

juce_add_binary_data(KestrandAssets
    NAMESPACE KestrandAssets
    HEADER_NAME KestrandAssets.h
    SOURCES "${KESTRAND_PICTURE}")
set_target_properties(KestrandAssets PROPERTIES POSITION_INDEPENDENT_CODE ON)

# JUCE regenerates the byte array only when its list of input files is rewritten, which happens
# at configure time: a changed picture therefore triggers a new configure, so the build never
# keeps an old picture.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KESTRAND_PICTURE}")
