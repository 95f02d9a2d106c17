# The game configured as for MSVC, with clang-cl, which takes MSVC's command
# line.  Without Windows' headers and libraries nothing can be built, so the
# compiler is checked by making a static library, which needs no linking,
# and the build files are looked at instead:
#   cmake -S . -B build-msvc -G Ninja --toolchain tests/platforms/clang-cl.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

find_program(CMAKE_CXX_COMPILER NAMES clang-cl clang-cl-14 REQUIRED)
find_program(CMAKE_LINKER NAMES lld-link lld-link-14 REQUIRED)
find_program(CMAKE_AR NAMES llvm-lib llvm-lib-14 REQUIRED)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
