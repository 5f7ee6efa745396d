# Third-party packages, all from Debian: JUCE 7.0.5, GoogleTest and Google Benchmark.

find_package(JUCE 7.0.5 CONFIG REQUIRED)

if(KESTRAND_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()

if(KESTRAND_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
