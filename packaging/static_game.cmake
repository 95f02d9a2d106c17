# The game of dialogue/ (its objects in game_main) linked fully static, for
# the .tar.gz and the .rpm: it needs no shared library and no program
# interpreter, so it runs on any Linux kernel of its machine, whatever C
# library the system has, or none.  The .deb keeps the game as dialogue/
# links it (matchsticks), with the system's C library as Debian's policy
# wants.  -static-pie keeps the address randomisation of a
# position-independent executable; where the C library has no start file
# for it (rcrt1.o, which Debian's armhf C library lacks) plain -static
# links it at a fixed address.  The C++ runtime comes with either option:
# -static-libstdc++ -static-libgcc beside -static-pie would break the
# program.
if(MATCHSTICKS_STATIC_RUNTIME AND NOT WIN32)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -static-pie MATCHSTICKS_HAVE_STATIC_PIE)
    if(MATCHSTICKS_HAVE_STATIC_PIE)
        set(static_link -static-pie)
    else()
        check_linker_flag(CXX -static MATCHSTICKS_HAVE_STATIC)
        if(MATCHSTICKS_HAVE_STATIC)
            set(static_link -static)
        endif()
    endif()
endif()
if(static_link)
    add_executable(matchsticks_static)
    target_link_libraries(matchsticks_static PRIVATE game_main)
    target_link_options(matchsticks_static PRIVATE ${static_link})
    # Unset, so that CMake adds no -pie or -no-pie of its own after
    # -static-pie, which would link the C library shared again.  The
    # program has no sources of its own; its objects are compiled
    # position-independent all the same.
    set_property(TARGET matchsticks_static PROPERTY POSITION_INDEPENDENT_CODE)
    set_target_properties(matchsticks_static PROPERTIES OUTPUT_NAME matchsticks
        RUNTIME_OUTPUT_DIRECTORY $<1:${PROJECT_BINARY_DIR}/static>)
elseif(NOT WIN32)
    message(STATUS "The game is not linked static (MATCHSTICKS_STATIC_RUNTIME is OFF, or the toolchain cannot): "
                   "the .tar.gz and the .rpm hold it as built.")
endif()
