#!/usr/bin/env bash
# Builds the Windows benchmark in build/windows and runs it under Wine on a virtual X server of
# its own, in the test run's Wine prefix (made by the tests' fixture if it is not there yet), as
# scripts/windows.sh runs the tests.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DOSTREVANE_WERROR=ON >/dev/null
cmake --build build/windows --target win32_popup_bench
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(grep -m1 '^OSTREVANE_WINE:' build/windows/CMakeCache.txt | cut -d= -f2)
[ -d "$WINEPREFIX" ] || "$wine" wineboot --init
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
    "$wine" build/windows/bench/windows/win32_popup_bench.exe "$@"
