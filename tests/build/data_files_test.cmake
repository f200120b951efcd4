# The build puts the data files beside the programs: the files the programs only read are refreshed,
# the file Vantor writes (the player's schemes) is kept once it exists.
# Usage: cmake -DDATA_DIR=<data folder> -DSCRIPT=<PutDataFiles.cmake> -DWORK=<scratch folder> -P data_files_test.cmake
cmake_minimum_required(VERSION 3.25)

function(expect_file path expected what)
    file(READ ${path} actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${what}: ${path} holds\n${actual}\ninstead of\n${expected}")
    endif()
endfunction()

function(put bin)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${DATA_DIR} -DBIN_DIR=${bin} -P ${SCRIPT}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "putting the data files into ${bin} failed")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(READ ${DATA_DIR}/Vantor.ini bundled_vantor)
file(READ ${DATA_DIR}/Kestrum.ini bundled_kestrum)
file(READ ${DATA_DIR}/Dravik.ini bundled_dravik)

# A first build: every file arrives.
put(${WORK}/fresh)
expect_file(${WORK}/fresh/Vantor.ini "${bundled_vantor}" "first build")
expect_file(${WORK}/fresh/Kestrum.ini "${bundled_kestrum}" "first build")
expect_file(${WORK}/fresh/Dravik.ini "${bundled_dravik}" "first build")

# A later build: the player's saved scheme stays; a read-only data file changed by hand is refreshed.
set(saved "${bundled_vantor}\n[Scheme.Night]\nUser_1_Red=1\n")
file(WRITE ${WORK}/fresh/Vantor.ini "${saved}")
file(WRITE ${WORK}/fresh/Kestrum.ini "stale")
file(REMOVE ${WORK}/fresh/Dravik.ini)
put(${WORK}/fresh)
expect_file(${WORK}/fresh/Vantor.ini "${saved}" "a build after a saved scheme")
expect_file(${WORK}/fresh/Kestrum.ini "${bundled_kestrum}" "a build after a hand edit")
expect_file(${WORK}/fresh/Dravik.ini "${bundled_dravik}" "a build after a delete")

# A link the player made in place of Vantor.ini stays a link, also when it leads nowhere.
file(MAKE_DIRECTORY ${WORK}/linked)
file(CREATE_LINK ${WORK}/elsewhere/Vantor.ini ${WORK}/linked/Vantor.ini SYMBOLIC)
put(${WORK}/linked)
if(NOT IS_SYMLINK ${WORK}/linked/Vantor.ini OR EXISTS ${WORK}/elsewhere/Vantor.ini)
    message(FATAL_ERROR "a build replaced or wrote through the player's link to Vantor.ini")
endif()
file(REMOVE_RECURSE ${WORK})
