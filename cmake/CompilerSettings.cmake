# SPDX-License-Identifier: GPL-3.0-or-later
# Language level, floating-point rules and sanitizer variants shared by every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)

# The engine's results are defined operation by operation: no fused multiply-adds, no
# fast-math reassociation. Code generation stays at the x86-64 baseline (no -march=native).
if(MSVC)
    add_compile_options(/fp:precise)
else()
    add_compile_options(-ffp-contract=off)
endif()

# The engine's vectors use GCC's vector extensions where the compiler has them (GCC, Clang,
# Apple Clang); switched off, they are plain arrays of four with the same results, as MSVC
# builds them.
option(KESTRAND_VECTOR_EXTENSIONS "Use compiler vector extensions in the engine where the compiler has them" ON)
if(NOT KESTRAND_VECTOR_EXTENSIONS)
    add_compile_definitions(KESTRAND_VECTOR_EXTENSIONS=0)
endif()

# Sanitizer builds use the RelWithDebInfo type, tuned for build time and readable reports.
if(NOT KESTRAND_SANITIZER STREQUAL "")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()

if(KESTRAND_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(KESTRAND_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT KESTRAND_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown KESTRAND_SANITIZER '${KESTRAND_SANITIZER}'")
endif()

# Warnings for the project's own sources (not for JUCE's modules).
if(MSVC)
    set(KESTRAND_WARNINGS /W4)
else()
    set(KESTRAND_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
endif()
