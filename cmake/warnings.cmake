# enable_warnings(target): each compiler's own warnings for the sources of
# target, in its own options: MSVC's (and clang-cl's), or GCC's and Clang's.
function(enable_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive-)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    endif()
endfunction()
