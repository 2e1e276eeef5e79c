# Cross-builds the Windows program on Debian with mingw-w64 (64-bit, POSIX threads). The C and
# C++ runtimes are linked statically, so the executable needs no DLL beside it. Tests run under
# Wine: CTest starts every Windows executable through the emulator named here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTREVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OSTREVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTREVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTREVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OSTREVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 package keeps its loader out of PATH; the wine package adds a wrapper there.
find_program(OSTREVANE_WINE NAMES wine64 wine HINTS /usr/lib/wine)
if(OSTREVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREVANE_WINE})
endif()
