#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64 in build/windows and runs the Windows tests
# under Wine, in a Wine prefix of their own inside the build folder. The tests of the windows
# themselves need a display: they run on a virtual X server of their own (xvfb-run). A release
# build without debug information: static test programs with it are large and slow to link. Beside
# the tests, clang-tidy checks the sources only this build compiles (scripts/windows_tidy.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh
ostrevane_require_packages "${OSTREVANE_WINDOWS_PACKAGES[@]}" "${OSTREVANE_CHECK_PACKAGES[@]}"

# ccache, where installed, keeps the objects between runs and between work trees (CMakeLists.txt).
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DOSTREVANE_WERROR=ON
cmake --build build/windows
# clang-tidy over the Windows sources runs beside the tests, which spend most of their time
# waiting on Wine, at the lowest priority and in a session of its own to end it with the script.
tidy_log=build/windows/clang-tidy.log
setsid -w nice -n 19 bash scripts/windows_tidy.sh >"$tidy_log" 2>&1 &
tidy=$!
trap 'kill -- -"$tidy" 2>/dev/null || true' EXIT
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --test-dir build/windows --output-on-failure --timeout 600 -j "$(nproc)"
if ! wait "$tidy"; then
    cat "$tidy_log"
    echo "clang-tidy found faults in the Windows sources (above)" >&2
    exit 1
fi
trap - EXIT
