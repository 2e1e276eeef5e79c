# Warnings and sanitizers for every target of the project, through one interface target,
# so nothing is set globally with add_definitions.
add_library(ostrevane_options INTERFACE)
# Designated initializers that leave out members with defaults are a deliberate idiom here.
target_compile_options(ostrevane_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(OSTREVANE_WERROR)
    target_compile_options(ostrevane_options INTERFACE -Werror)
    # GCC 12 at -O3 reports false -Wrestrict and -Wmaybe-uninitialized inside libstdc++'s string
    # code (GCC bugs 105329 and 105651); they stay warnings there instead of failing the build.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(ostrevane_options INTERFACE
            $<$<CONFIG:Release>:-Wno-error=restrict -Wno-error=maybe-uninitialized>)
    endif()
endif()
if(OSTREVANE_SANITIZE)
    target_compile_options(ostrevane_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(ostrevane_options INTERFACE -fsanitize=address,undefined)
endif()
if(OSTREVANE_FUZZ)
    # The fuzz targets link the project's own libraries, so every target of a fuzz build carries
    # libFuzzer's coverage instrumentation and the sanitizers; give it a build tree of its own.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "OSTREVANE_FUZZ needs clang: configure with CXX=clang++-14")
    endif()
    target_compile_options(ostrevane_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    target_link_options(ostrevane_options INTERFACE -fsanitize=address,undefined)
endif()
