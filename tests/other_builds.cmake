# The game built as on the other platforms that players have, each as a
# project of its own, and tested here: with a compiler that takes the
# options that Apple's clang takes, with libc++ (the C++ library of macOS
# and FreeBSD), for Linux on other machines, run under qemu-user, and for
# Windows, run under Wine.  Where the tools for a build are missing its
# tests are skipped, except in CI, where they must run.

include(ExternalProject)

# other_build(name [configure argument...]): the game built from these
# sources in the build's folder name, as name_game.  The compiler and
# linker flags that a distribution's build exports are for this machine's
# compiler, and CMake would take them from the environment into every
# build that it configures: the other builds are configured without them,
# with their own flags alone.
function(other_build name)
    ExternalProject_Add(${name}_game
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
        CMAKE_COMMAND ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=LDFLAGS ${CMAKE_COMMAND}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release ${ARGN}
        BUILD_ALWAYS ON
        INSTALL_COMMAND "")
endfunction()

# Apple's clang has no static C++ runtime; the default configure must still
# build a game that plays.
other_build(compiler_as_on_macos -DCMAKE_CXX_COMPILER=${CMAKE_CURRENT_SOURCE_DIR}/platforms/c++_as_on_macos)
program_tests(NAME compiler_as_on_macos_test PREFIX compiler_as_on_macos
    COMMAND ${PROJECT_BINARY_DIR}/compiler_as_on_macos/matchsticks
    SOURCES program_pipe_test.cpp DEPENDS compiler_as_on_macos_game)

# The read rules rest on the C++ library's number extraction.
find_program(CLANG_CXX clang++)
set(libcxx_probe ${CMAKE_CURRENT_BINARY_DIR}/libcxx_probe)
file(WRITE ${libcxx_probe}.cpp "#include <iostream>\nint main() { std::cout << 1; }\n")
if(CLANG_CXX)
    execute_process(COMMAND ${CLANG_CXX} -stdlib=libc++ ${libcxx_probe}.cpp -o ${libcxx_probe}
        RESULT_VARIABLE libcxx_missing OUTPUT_QUIET ERROR_QUIET)
endif()
if(CLANG_CXX AND NOT libcxx_missing)
    other_build(libcxx -DCMAKE_CXX_COMPILER=${CLANG_CXX} -DCMAKE_CXX_FLAGS=-stdlib=libc++)
    program_tests(NAME libcxx_program_test PREFIX libcxx COMMAND ${PROJECT_BINARY_DIR}/libcxx/matchsticks
        SOURCES program_pipe_test.cpp program_pty_test.cpp DEPENDS libcxx_game)
else()
    skip_tests(libcxx "clang with libc++ (Debian: clang libc++-dev libc++abi-dev)")
endif()

# Linux on the other machines that players have, as packaging/machines
# lists them: Debian's name, RPM's, the GNU triplet and qemu-user's
# emulator (then Arch Linux's name), but for this machine's.  qemu finds the machine's C library
# under /usr/<triplet>, where the cross compiler has it, and hands the
# program its own environment, but for a library preloaded into the tests,
# which the machine could not load.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/machines machines REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/machines)
foreach(machine IN LISTS machines)
    separate_arguments(machine)
    list(GET machine 0 architecture)
    list(GET machine 2 triplet)
    list(GET machine 3 emulator)
    if(triplet STREQUAL "-")
        continue()
    endif()
    find_program(${architecture}_CXX ${triplet}-g++)
    find_program(${architecture}_EMULATOR ${emulator})
    if(${architecture}_CXX AND ${architecture}_EMULATOR)
        other_build(${architecture} --toolchain ${PROJECT_SOURCE_DIR}/cmake/${triplet}.cmake)
        program_tests(NAME ${architecture}_program_test PREFIX ${architecture}
            COMMAND ${${architecture}_EMULATOR} -L /usr/${triplet} -U LD_PRELOAD
                    ${PROJECT_BINARY_DIR}/${architecture}/matchsticks
            SOURCES program_pipe_test.cpp program_pty_test.cpp DEPENDS ${architecture}_game)
    else()
        skip_tests(${architecture} "the cross compiler and qemu-user (Debian: g++-${triplet} qemu-user)")
    endif()
endforeach()

find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(WINE wine)
find_program(WINEBOOT wineboot)
find_program(WINESERVER wineserver)
if(MINGW_CXX AND WINE AND WINEBOOT AND WINESERVER)
    other_build(windows --toolchain ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake)
    # Wine keeps its state in a prefix of the build's own, made once before
    # the tests, with its server and services kept running for all of them.
    set(wine_prefix ${PROJECT_BINARY_DIR}/windows/wine)
    set(wine_environment WINEPREFIX=${wine_prefix} WINEDEBUG=-all)
    wine_fixture(${wine_prefix})
    set(wine_game ${WINE} ${PROJECT_BINARY_DIR}/windows/matchsticks.exe)
    program_tests(NAME windows_program_test PREFIX windows WINDOWS
        COMMAND ${ENV_PROGRAM} ${wine_environment} ${wine_game}
        SOURCES program_pipe_test.cpp DEPENDS windows_game PROPERTIES FIXTURES_REQUIRED wine)

    # At a console, as Wine makes of a pseudo-terminal.
    find_path(VTERM_INCLUDE_DIR vterm.h)
    find_library(VTERM_LIBRARY vterm)
    if(VTERM_INCLUDE_DIR AND VTERM_LIBRARY)
        program_tests(NAME windows_console_test PREFIX windows_console WINDOWS
            COMMAND ${ENV_PROGRAM} ${wine_environment} TERM=xterm ${wine_game}
            SOURCES windows_console_test.cpp DEPENDS windows_game PROPERTIES FIXTURES_REQUIRED wine)
        target_include_directories(windows_console_test PRIVATE ${VTERM_INCLUDE_DIR})
        target_link_libraries(windows_console_test PRIVATE ${VTERM_LIBRARY})
        # A Windows program that tells the console's mode, run before and
        # after the game in the same console, and around it to tell the
        # mode of its key wait.
        set(probe ${CMAKE_CURRENT_BINARY_DIR}/console_mode_probe.exe)
        set(probe_options -std=c++17 -O2 -static -Wall -Wextra -Wpedantic)
        if(MATCHSTICKS_WARNINGS_AS_ERRORS)
            list(APPEND probe_options -Werror)
        endif()
        add_custom_command(OUTPUT ${probe}
            COMMAND ${MINGW_CXX} ${probe_options} ${CMAKE_CURRENT_SOURCE_DIR}/console_mode_probe.cpp -o ${probe}
            DEPENDS console_mode_probe.cpp VERBATIM)
        add_custom_target(console_mode_probe DEPENDS ${probe})
        add_dependencies(windows_console_test console_mode_probe)
        file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/console_mode_probe/console_mode_probe.h CONTENT "\
// Generated by CMake: the program that tells the console's mode.
inline constexpr const char* console_mode_probe = \"${probe}\";
")
        target_include_directories(windows_console_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/console_mode_probe)
    else()
        skip_tests(windows_console "libvterm, to render the console's screen (Debian: libvterm-dev)")
    endif()
else()
    skip_tests(windows "the MinGW-w64 cross compiler and Wine (Debian: g++-mingw-w64-x86-64 wine)")
endif()

# The game in a web page, built with Emscripten's toolchain (Debian's
# emscripten, or emsdk's), served here by a static server of the tests' own
# and played with real key events in each browser engine: Chromium,
# Firefox, and WebKitGTK on a virtual X display, on a desktop and, where
# the engine can, on an emulated phone; the page's script and HTML checked
# by linters.  The tools come from npm, as the lock file pins them, into
# the build folder; where npm cannot fetch them, as without a network, the
# tests that need them are skipped with its reason, but in CI.
find_program(EMCC_PROGRAM emcc)
find_program(RSVG_CONVERT_PROGRAM rsvg-convert)
find_program(CHROMIUM_PROGRAM NAMES chromium chromium-browser)
find_program(NODE_PROGRAM NAMES node nodejs)
find_program(NPM_PROGRAM npm)
# The line discipline of the page's console, and the game's reads in
# slices and its output in batches, need no browser.
if(NODE_PROGRAM)
    add_test(NAME web_line_discipline
        COMMAND ${NODE_PROGRAM} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/line_discipline_test.mjs)
    add_test(NAME web_read_slices
        COMMAND ${NODE_PROGRAM} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/read_slices_test.mjs)
    set_tests_properties(web_line_discipline web_read_slices PROPERTIES TIMEOUT 120)
else()
    skip_tests(web_line_discipline "Node (Debian: nodejs)")
    skip_tests(web_read_slices "Node (Debian: nodejs)")
endif()
set_tests_properties(web_line_discipline web_read_slices PROPERTIES LABELS unit)
if(EMCC_PROGRAM)
    get_filename_component(emcc_directory ${EMCC_PROGRAM} DIRECTORY)
    find_file(EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
        PATHS ${emcc_directory} /usr/share/emscripten $ENV{EMSDK}/upstream/emscripten
        PATH_SUFFIXES cmake/Modules/Platform NO_DEFAULT_PATH)
endif()
if(EMSCRIPTEN_TOOLCHAIN AND RSVG_CONVERT_PROGRAM AND CHROMIUM_PROGRAM AND NODE_PROGRAM AND NPM_PROGRAM)
    other_build(web --toolchain ${EMSCRIPTEN_TOOLCHAIN})
    set(web_site ${PROJECT_BINARY_DIR}/web/site)
    set(web_tools ${PROJECT_BINARY_DIR}/web_tools)
    set(web_sources ${PROJECT_SOURCE_DIR}/web)
    set(npm_tools sh ${CMAKE_CURRENT_SOURCE_DIR}/web/npm_tools)
    if("$ENV{CI}")
        set(npm_strict strict)
    endif()
    add_custom_command(OUTPUT ${web_tools}/installed
        COMMAND ${npm_tools} install ${web_tools} ${NPM_PROGRAM} ${npm_strict}
        DEPENDS ${web_sources}/package.json ${web_sources}/package-lock.json ${web_sources}/eslint.config.mjs
        WORKING_DIRECTORY ${web_sources} VERBATIM)
    add_custom_target(web_tools ALL DEPENDS ${web_tools}/installed)
    set(web_node ${npm_tools} run ${web_tools} ${CMAKE_COMMAND} -E env NODE_PATH=${web_tools}/node_modules
        MATCHSTICKS_SITE=${web_site} MATCHSTICKS_CHROMIUM=${CHROMIUM_PROGRAM} MATCHSTICKS_CMAKE=${CMAKE_COMMAND}
        ${NODE_PROGRAM})
    # The page's cases, each engine a run of all of them.  Each call and
    # each case has its own guard against a hang (tests/web/browsers.js);
    # this one is for the whole run, on a busy machine too.
    file(GLOB web_page_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/*.test.js)
    add_test(NAME web_page_chromium COMMAND ${web_node} --test ${web_page_tests})
    # Each test that needs npm's tools ends with 77 when they are missing.
    set_tests_properties(web_page_chromium PROPERTIES ENVIRONMENT MATCHSTICKS_ENGINE=chromium TIMEOUT 1200
        SKIP_RETURN_CODE 77)
    find_program(FIREFOX_PROGRAM NAMES firefox-esr firefox)
    if(FIREFOX_PROGRAM)
        add_test(NAME web_page_firefox COMMAND ${web_node} --test ${web_page_tests})
        set_tests_properties(web_page_firefox PROPERTIES
            ENVIRONMENT "MATCHSTICKS_ENGINE=firefox;MATCHSTICKS_FIREFOX=${FIREFOX_PROGRAM}" TIMEOUT 1200
            SKIP_RETURN_CODE 77)
    else()
        skip_tests(web_page_firefox "Firefox (Debian: firefox-esr)")
    endif()
    find_program(WEBKIT_DRIVER_PROGRAM WebKitWebDriver)
    find_program(XVFB_PROGRAM Xvfb)
    if(WEBKIT_DRIVER_PROGRAM AND XVFB_PROGRAM)
        add_test(NAME web_page_webkit COMMAND ${web_node} --test ${web_page_tests})
        set_tests_properties(web_page_webkit PROPERTIES ENVIRONMENT
            "MATCHSTICKS_ENGINE=webkit;MATCHSTICKS_WEBKIT_DRIVER=${WEBKIT_DRIVER_PROGRAM};MATCHSTICKS_XVFB=${XVFB_PROGRAM}"
            TIMEOUT 1200 SKIP_RETURN_CODE 77)
    else()
        skip_tests(web_page_webkit "WebKitGTK's WebDriver and Xvfb (Debian: webkit2gtk-driver xvfb)")
    endif()
    # ESLint takes the folder that it runs in as its files' base.
    add_test(NAME web_eslint
        COMMAND ${npm_tools} run ${web_tools} ${web_tools}/node_modules/.bin/eslint
                --config ${web_tools}/eslint.config.mjs --max-warnings 0 web tests/web bench
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    # Every page of the site, as the site's build lists its files.
    include(${web_sources}/page_files.cmake)
    set(site_pages ${page_files})
    list(FILTER site_pages INCLUDE REGEX "[.]html$")
    list(TRANSFORM site_pages PREPEND ${web_sources}/)
    add_test(NAME web_html_validate
        COMMAND ${npm_tools} run ${web_tools} ${web_tools}/node_modules/.bin/html-validate
                --config ${web_sources}/.htmlvalidate.json ${site_pages})
    set_tests_properties(web_eslint web_html_validate PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
    # What the page costs, printed: not a test, as the time depends on the
    # machine.  cmake --build build --target web_page_benchmark
    add_custom_target(web_page_benchmark
        COMMAND ${web_node} ${PROJECT_SOURCE_DIR}/bench/web_page_benchmark.js
        DEPENDS web_game web_tools USES_TERMINAL VERBATIM)
else()
    skip_tests(web "Emscripten, rsvg-convert, Chromium, Node and npm (Debian: emscripten librsvg2-bin chromium nodejs npm)")
endif()
