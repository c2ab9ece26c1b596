# cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -DVALIDATE=<desktop-file-validate> -P CheckClientInstall.cmake
# Installs the desktop client's component into PREFIX and checks what a desktop needs of it.

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --component client
                RESULT_VARIABLE installed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT installed EQUAL 0)
    fail("cmake --install failed:\n${output}")
endif()

# The program under both names; the second is a link to the first.
set(program "${PREFIX}/bin/Korvanthell ZOR")
set(command "${PREFIX}/bin/korvanthell-zor")
foreach(file "${program}" "${command}")
    if(NOT EXISTS "${file}")
        fail("not installed: ${file}")
    endif()
endforeach()
file(REAL_PATH "${command}" target)
file(REAL_PATH "${program}" programPath)
if(NOT target STREQUAL programPath)
    fail("korvanthell-zor leads to ${target}, not to the program")
endif()
execute_process(COMMAND test -x "${command}" RESULT_VARIABLE notExecutable)
if(NOT notExecutable EQUAL 0)
    fail("korvanthell-zor is not executable")
endif()

# The icon in the theme folders, by the name the entry gives.
set(icon "${PREFIX}/share/icons/hicolor/scalable/apps/korvanthell-zor.svg")
if(NOT EXISTS "${icon}")
    fail("no icon: ${icon}")
endif()

# The entry: valid, runs the installed command with the link, handles korvan://.
set(entry "${PREFIX}/share/applications/korvanthell-zor.desktop")
if(NOT EXISTS "${entry}")
    fail("no desktop entry: ${entry}")
endif()
if(NOT VALIDATE)
    fail("desktop-file-validate is missing (Debian package desktop-file-utils)")
endif()
execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE valid OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT valid EQUAL 0 OR NOT report STREQUAL "")
    fail("desktop-file-validate:\n${report}")
endif()

file(STRINGS "${entry}" lines)
foreach(expected "Exec=\"${command}\" %u" "Icon=korvanthell-zor" "MimeType=x-scheme-handler/korvan;" "Name=Korvanthell ZOR")
    list(FIND lines "${expected}" at)
    if(at EQUAL -1)
        fail("the desktop entry lacks the line ${expected}:\n${lines}")
    endif()
endforeach()

message(STATUS "installed and checked under ${PREFIX}")
