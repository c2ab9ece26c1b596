# JUCE's module targets are INTERFACE libraries that add their sources to every target that
# links them. To compile JUCE once per code base, the modules are linked PRIVATE into one static
# library, whose include directories and definitions are then re-exported to its users.
#
# LAZY_CURL: libcurl is not linked but opened by the framework when it first fetches something
# (its headers are still used), for code that runs inside other programs' processes.
function(kv_add_juce_library name)
    cmake_parse_arguments(ARG "LAZY_CURL" "" "MODULES;DEFINITIONS;LIBRARIES" ${ARGN})
    add_library(${name} STATIC)
    if(ARG_LAZY_CURL)
        set(curl_link "")
        set(curl_lazily 1)
        if(KV_CURL_INCLUDE_DIRS)
            target_include_directories(${name} PUBLIC ${KV_CURL_INCLUDE_DIRS})
        endif()
    else()
        set(curl_link PkgConfig::KV_CURL)
        set(curl_lazily 0)
    endif()
    target_link_libraries(${name}
        PRIVATE ${ARG_MODULES}
                juce::juce_recommended_config_flags
                juce::juce_recommended_warning_flags
        PUBLIC  PkgConfig::KV_JUCE_SYS ${curl_link} PkgConfig::KV_MPG123 Threads::Threads ${CMAKE_DL_LIBS}
                ${ARG_LIBRARIES})
    target_compile_definitions(${name} PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=${curl_lazily}
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        ${ARG_DEFINITIONS})
    target_include_directories(${name} INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_compile_options(${name} PRIVATE -w)
endfunction()
