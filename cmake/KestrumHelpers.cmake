# kestrum_add_gtest(NAME SOURCES... LIBS ...): one GoogleTest executable, registered with ctest.
# Its main (tests/support/gtest_main.cpp) gives the process its own lock, store, home and temporary
# folders; fixtures make their own below them. QT_QPA_PLATFORM keeps any widget offscreen.
include(GoogleTest)
function(kestrum_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kestrum_gtest_main GTest::gtest)
    target_compile_definitions(${name} PRIVATE KESTRUM_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                               KESTRUM_BIN_DIR="${KESTRUM_BIN_DIR}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kestrum_add_qttest(NAME SOURCES... LIBS ...): one QtTest executable, run offscreen. Its own main
# makes testing_support::ProcessFolders first.
function(kestrum_add_qttest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_compile_definitions(${name} PRIVATE KESTRUM_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                               KESTRUM_BIN_DIR="${KESTRUM_BIN_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
