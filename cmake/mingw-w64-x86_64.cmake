# Builds the game for 64-bit Windows with the MinGW-w64 cross compiler:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
# The compiler with POSIX threads has the std::mutex that GoogleTest needs;
# linked statically, neither the game nor its tests need its thread DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
# For GoogleTest, which is built with C as well.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The tests run under Wine, where it is installed, without its debugging
# messages.
find_program(WINE_PROGRAM wine)
find_program(ENV_PROGRAM env)
if(WINE_PROGRAM AND ENV_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ENV_PROGRAM} WINEDEBUG=-all ${WINE_PROGRAM})
endif()
