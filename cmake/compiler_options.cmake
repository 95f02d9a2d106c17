# Each compiler's own options, for the game and for the search built on its
# own: MSVC's (and clang-cl's), or GCC's and Clang's.

option(MATCHSTICKS_STATIC_RUNTIME "Link the game with the C++ runtime built in" ON)
# MSVC's runtime is the same for a program and all that it links, so the
# static one is chosen for every target.
if(MATCHSTICKS_STATIC_RUNTIME)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

# enable_warnings(target): the compiler's warnings for the sources of target.
function(enable_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive-)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    endif()
endfunction()
