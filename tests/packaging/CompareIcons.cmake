# cmake -DGENERATOR=quarnel-make-icon -DICONS=res/icons -DSIZES=16,24,...
#       -DINSTALLER=packaging/windows -P CompareIcons.cmake
# Makes every image of the icon theme and the installer's pictures afresh in a temporary
# folder and compares each with the committed one.
string(RANDOM LENGTH 8 tag)
set(fresh "${CMAKE_CURRENT_BINARY_DIR}/fresh-icons-${tag}")
file(MAKE_DIRECTORY "${fresh}")

function(compare name)
    compare_in("${ICONS}" ${name} ${ARGN})
endfunction()

function(compare_in dir name)
    execute_process(COMMAND "${GENERATOR}" ${ARGN} "${fresh}/${name}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(SEND_ERROR "${GENERATOR} ${ARGN} ${name} failed: ${status}")
        return()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${dir}/${name}" "${fresh}/${name}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(SEND_ERROR "${dir}/${name} is not the generator's output: "
                             "`cmake --build <dir> --target icon` writes it anew")
    endif()
endfunction()

compare(Quarnel.svg --svg)
string(REPLACE "," ";" SIZES "${SIZES}")
foreach(size IN LISTS SIZES)
    compare(Quarnel-${size}.png --png ${size})
endforeach()
compare_in("${INSTALLER}" Wizard.bmp --bmp 164 314)
compare_in("${INSTALLER}" Header.bmp --bmp 150 57)
file(REMOVE_RECURSE "${fresh}")
