# SPDX-License-Identifier: GPL-3.0-or-later
# Lets a console program, test or benchmark link the plug-in's shared-code library, the way
# JUCE's own format wrappers do: the library's objects are reused, never compiled again.

function(kestrand_use_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Kestrand,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Kestrand)
    target_compile_options(${target} PRIVATE ${KESTRAND_WARNINGS})
endfunction()
