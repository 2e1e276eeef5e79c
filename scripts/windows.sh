#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64 in build/windows and runs the Windows tests
# under Wine, in a Wine prefix of their own inside the build folder. Needs no display. A release
# build without debug information: static test programs with it are large and slow to link.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh
ostrevane_require_packages "${OSTREVANE_WINDOWS_PACKAGES[@]}"

cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DOSTREVANE_WERROR=ON
cmake --build build/windows
ctest --test-dir build/windows --output-on-failure -j "$(nproc)"
