# SPDX-License-Identifier: GPL-3.0-or-later
# KestrandAssets: the editor's background picture compiled in as a byte array, under the
# resource name "DovizurOduze_png". KestrandDoubleAssets: the same picture drawn at twice the
# size, "DovizurOduzeDouble_png", which windows wider than the picture are drawn from. Both are
# drawn by tools/picture and committed; scripts/make-picture.sh draws them again.

set(KESTRAND_PICTURE "${CMAKE_CURRENT_SOURCE_DIR}/resources/DovizurOduze.png")
set(KESTRAND_DOUBLE_PICTURE "${CMAKE_CURRENT_SOURCE_DIR}/resources/DovizurOduzeDouble.png")

juce_add_binary_data(KestrandAssets
    NAMESPACE KestrandAssets
    HEADER_NAME KestrandAssets.h
    SOURCES "${KESTRAND_PICTURE}")
juce_add_binary_data(KestrandDoubleAssets
    NAMESPACE KestrandDoubleAssets
    HEADER_NAME KestrandDoubleAssets.h
    SOURCES "${KESTRAND_DOUBLE_PICTURE}")
set_target_properties(KestrandAssets KestrandDoubleAssets PROPERTIES POSITION_INDEPENDENT_CODE ON)

# JUCE regenerates the byte arrays only when their list of input files is rewritten, which
# happens at configure time: a changed picture therefore triggers a new configure, so the build
# never keeps an old picture.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KESTRAND_PICTURE}" "${KESTRAND_DOUBLE_PICTURE}")
