# Builds Release unless asked otherwise.  Included before project(): MSVC's
# toolchains choose Debug there.  Generators of several configurations build
# the one that they are given (cmake --build --config Release).
get_property(multiple_configurations GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(NOT multiple_configurations AND NOT DEFINED CMAKE_BUILD_TYPE AND NOT DEFINED ENV{CMAKE_BUILD_TYPE})
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type")
endif()
