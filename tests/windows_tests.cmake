# The tests of the Windows build: GoogleTest compiled with the same cross compiler from Debian's
# googletest sources, every test executable run whole under Wine in a private prefix.

if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "The Windows tests run under Wine: install wine64 (bash scripts/windows.sh does)")
endif()

set(OSTREVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${OSTREVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Wine keeps its registry and its C: drive in a prefix; the test run makes its own, so nothing
# of the user's Wine set-up is read or changed. The prefix is made once, by a fixture every test
# waits for; the prompts to install Wine's .NET and HTML engines are switched off. The tests of
# the windows need a display (scripts/windows.sh runs the tests on Xvfb). Wine is told to leave
# its windows unmanaged: with no window manager on that display it would otherwise wait two
# seconds for every window it shows to be taken in by one.
set(OSTREVANE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(OSTREVANE_WINE_ENVIRONMENT
    WINEPREFIX=${OSTREVANE_WINE_PREFIX}
    WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=")
add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
add_test(NAME wine_unmanaged_windows COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} reg add
    "HKCU\\Software\\Wine\\X11 Driver" /v Managed /t REG_SZ /d N /f)
set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP wine_prefix
    ENVIRONMENT "${OSTREVANE_WINE_ENVIRONMENT}"
    LABELS unit)
set_tests_properties(wine_unmanaged_windows PROPERTIES
    FIXTURES_SETUP wine_prefix
    DEPENDS wine_prefix
    ENVIRONMENT "${OSTREVANE_WINE_ENVIRONMENT}"
    LABELS unit)

# One test executable per area, as on Linux. Each runs whole under Wine: starting Wine once per
# test case would cost more than the tests themselves. --gtest_brief prints only the failures.
function(ostrevane_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main ostrevane_options)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED wine_prefix
        ENVIRONMENT "${OSTREVANE_WINE_ENVIRONMENT}"
        LABELS unit)
endfunction()

# The Qt and Linux layer and its tests exist only on Linux.
function(ostrevane_add_qt_test name)
endfunction()
function(ostrevane_add_linux_test name)
endfunction()

add_subdirectory(runtime)
add_subdirectory(start)
add_subdirectory(platform)
add_subdirectory(editor)
add_subdirectory(list)
add_subdirectory(screens)
add_subdirectory(tray)

# The Windows program itself, its packages and its end-to-end tests.
add_subdirectory(windows)
