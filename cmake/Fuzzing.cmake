# SPDX-License-Identifier: GPL-3.0-or-later
# libFuzzer builds: -DKESTRAND_FUZZ=ON in a build folder of its own, configured with
# CC=clang CXX=clang++. Every target, JUCE's modules included, is then compiled with the
# fuzzer's coverage instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer; only the
# fuzz targets (fuzz/) link libFuzzer's driver. Included before any target is defined.

option(KESTRAND_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(KESTRAND_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KESTRAND_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    if(NOT KESTRAND_SANITIZER STREQUAL "")
        message(FATAL_ERROR "KESTRAND_FUZZ brings its own sanitizers; leave KESTRAND_SANITIZER empty")
    endif()

    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
                        -fsanitize-ignorelist=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ubsan-ignore.txt)
    add_link_options(-fsanitize=address,undefined)
endif()

# A fuzz target: one source file, the plug-in's shared code, and libFuzzer's main.
function(kestrand_add_fuzzer target source)
    add_executable(${target} ${source})
    kestrand_use_shared_code(${target})
    target_link_libraries(${target} PRIVATE kestrand-test-support)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endfunction()
