# The hardening that Debian's dpkg-buildflags gives with hardening=+all, for
# every target on ELF platforms: a stack protector, checked buffer calls,
# a position-independent executable, and relocations made read-only once
# they are resolved, all of them at start.
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    add_compile_options(-fstack-protector-strong)
    # The checks need the optimiser; some compilers define the macro already.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
