# Puts the suite's data files beside the programs. A file the programs only read is refreshed from
# the bundled one; a file a program writes (the player's colour schemes and chat texts in
# Vantor.ini) is put in place only when it is missing, so a build never overwrites what was saved.
# Usage: cmake -DSOURCE_DIR=<data folder> -DBIN_DIR=<program folder> -P PutDataFiles.cmake
cmake_minimum_required(VERSION 3.25)
set(KESTRUM_WRITTEN_DATA_FILES Vantor.ini)

if(NOT SOURCE_DIR OR NOT BIN_DIR)
    message(FATAL_ERROR "PutDataFiles.cmake needs SOURCE_DIR and BIN_DIR")
endif()
file(MAKE_DIRECTORY ${BIN_DIR})
file(GLOB data_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.ini)
if(NOT data_files)
    message(FATAL_ERROR "No data files in ${SOURCE_DIR}")
endif()
foreach(name IN LISTS data_files)
    if(name IN_LIST KESTRUM_WRITTEN_DATA_FILES)
        # IS_SYMLINK too: a link the player made to a file of their own is theirs, also when it
        # leads nowhere yet.
        if(NOT EXISTS ${BIN_DIR}/${name} AND NOT IS_SYMLINK ${BIN_DIR}/${name})
            file(COPY_FILE ${SOURCE_DIR}/${name} ${BIN_DIR}/${name})
        endif()
    else()
        file(COPY_FILE ${SOURCE_DIR}/${name} ${BIN_DIR}/${name} ONLY_IF_DIFFERENT)
    endif()
endforeach()
