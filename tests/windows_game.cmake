# The Windows build of the game, cross-built with MinGW-w64 and tested under
# Wine through pipes with no console.  Where either is missing the tests are
# skipped, except in CI, where they must run.

find_program(MINGW_CXX x86_64-w64-mingw32-g++)
find_program(WINE wine)
find_program(WINEBOOT wineboot)

if(NOT MINGW_CXX OR NOT WINE OR NOT WINEBOOT)
    set(needs "the MinGW-w64 cross compiler and Wine (Debian: g++-mingw-w64-x86-64 wine)")
    if("$ENV{CI}")
        message(FATAL_ERROR "The Windows game's tests need ${needs}.")
    endif()
    message(STATUS "Skipping the Windows game's tests: they need ${needs}.")
    add_test(NAME windows_game COMMAND ${CMAKE_COMMAND} -E echo "skipped: the Windows game's tests need ${needs}.")
    set_tests_properties(windows_game PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")
    return()
endif()

include(ExternalProject)
set(windows_build ${PROJECT_BINARY_DIR}/windows)
ExternalProject_Add(windows_game
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${windows_build}
    CMAKE_ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
               -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${windows_build}/matchsticks.exe
    INSTALL_COMMAND "")

# Wine keeps its state in a prefix of the build's own, made once before the
# tests.
set(wine_environment WINEPREFIX=${windows_build}/wine WINEDEBUG=-all)
add_test(NAME wine_prefix COMMAND ${ENV_PROGRAM} ${wine_environment} ${WINEBOOT} --init)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)

list(JOIN wine_environment "\", \"" quoted_environment)
game_command_header(${CMAKE_CURRENT_BINARY_DIR}/windows
    "\"${ENV_PROGRAM}\", \"${quoted_environment}\", \"${WINE}\", \"${windows_build}/matchsticks.exe\"" "\\r\\n" false)
matchsticks_test(windows_program_test program_pipe_test.cpp)
target_include_directories(windows_program_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/windows)
target_link_libraries(windows_program_test PRIVATE child_process)
add_dependencies(windows_program_test windows_game)
gtest_discover_tests(windows_program_test TEST_PREFIX windows/ PROPERTIES TIMEOUT ${test_timeout} FIXTURES_REQUIRED wine)
