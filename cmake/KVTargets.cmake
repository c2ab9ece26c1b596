# A code base's static library: every source file below the given folders. The code both
# programs share (common/ and platform/, the library kv_common) comes first on the link line,
# before the code base's own framework build that it needs.
function(kv_add_source_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;LIBRARIES;DEFINITIONS" ${ARGN})
    set(sources "")
    foreach(folder ${ARG_FOLDERS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC kv_common ${ARG_LIBRARIES})
    target_compile_definitions(${name} PUBLIC ${ARG_DEFINITIONS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    kv_precompile_framework(${name})
    kv_unity_build(${name})
endfunction()

# With KV_UNITY (on by default) a target's sources are compiled a batch at a time, each batch
# one unit that includes its files one after the other: the framework's headers are read once
# a batch instead of once a file, which is most of the build's time. A batch of eight keeps a
# compiler message easy to place (it names the file and line inside the batch). A file that
# cannot share a unit is marked with the source property SKIP_UNITY_BUILD_INCLUSION.
function(kv_unity_build target)
    if(KV_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()

# With KV_PCH (what a CI run builds), the framework's widget header is compiled once per target
# and put in front of every C++ source: it is the largest part of each unit's compile time. The
# header's closing bracket is spelled as a generator expression, or it would end the language
# condition early and leave a stray ">" in front of the C sources.
function(kv_precompile_framework target)
    cmake_parse_arguments(ARG "" "" "EXTRA" ${ARGN})
    if(KV_PCH)
        target_precompile_headers(${target} PRIVATE
            "$<$<COMPILE_LANGUAGE:CXX>:<juce_gui_basics/juce_gui_basics.h$<ANGLE-R>>" ${ARG_EXTRA})
    endif()
endfunction()

# One GoogleTest program per test folder (tests/plugin/virorov -> test_plugin_virorov): every .cpp
# file in it and in its sub-folders, discovered by CTest. Folders are named from tests/.
function(kv_add_test_folder folder)
    cmake_parse_arguments(ARG "" "PCH_FROM" "LIBRARIES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${KV_TESTS_ROOT}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" exe "test_${folder}")
    add_executable(${exe} ${sources})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBRARIES})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${KV_TESTS_ROOT})
    # Input files of the tests (fuzzing findings, small audio files) live in tests/fixtures.
    target_compile_definitions(${exe} PRIVATE KV_TEST_FIXTURES="${KV_TESTS_ROOT}/fixtures")
    kv_unity_build(${exe})
    # A test file's fixtures live in an unnamed namespace inside the file's own namespace; in a
    # batch they are not the main file's, which the compiler would otherwise warn of.
    target_compile_options(${exe} PRIVATE $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
    # The test programs of a code base share its support library's precompiled header (the
    # framework and the test framework): one compile of it instead of one a program.
    if(KV_PCH AND ARG_PCH_FROM)
        target_precompile_headers(${exe} REUSE_FROM ${ARG_PCH_FROM})
    endif()
    # A test's own limit; the sanitizers run its code five to fifteen times slower, and the
    # windowed effect tests then need more than the plain limit without hanging.
    set(test_timeout 300)
    if(NOT KV_SANITIZE STREQUAL "")
        set(test_timeout 1200)
    endif()
    gtest_discover_tests(${exe}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES
        # One virtual display each when the run hands them out (test.sh does); ignored otherwise.
        PROPERTIES TIMEOUT ${test_timeout} LABELS "${folder}" RESOURCE_GROUPS "display:1")
endfunction()
