# Fuzz builds: KV_FUZZ=ON builds the libFuzzer targets of tests/fuzz, one per reader of outside
# input. As with the sanitizer builds, the flags are set for the whole directory tree before any
# target exists: the readers live in the code bases' static libraries and in JUCE, and libFuzzer
# only steers by the code it instruments. Everything gets the coverage hooks and the address and
# undefined-behaviour sanitizers (-fsanitize=fuzzer-no-link,...); only the fuzz targets link
# libFuzzer's own main (-fsanitize=fuzzer, kv_fuzz_link_options below).
#
# libFuzzer comes with clang, so a fuzz build is a build folder of its own configured with
#   -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON
# (./test.sh --fuzz does that in build-fuzz/). Normal builds are untouched.
option(KV_FUZZ "Build the libFuzzer targets of tests/fuzz (clang only)" OFF)

if(KV_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KV_FUZZ needs clang: configure a build folder of its own with "
                            "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()
    if(NOT KV_SANITIZE STREQUAL "")
        message(FATAL_ERROR "KV_FUZZ brings its own sanitizers; leave KV_SANITIZE empty")
    endif()

    message(STATUS "Fuzz build: libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer")
    set(kv_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined)
    # Frame pointers and line tables for whole stacks; -O1 as in the sanitizer builds.
    add_compile_options(${kv_fuzz_flags} -fno-omit-frame-pointer -O1 -g1)
    add_link_options(-fsanitize=address,undefined)
    set(kv_fuzz_link_options -fsanitize=fuzzer)
endif()
