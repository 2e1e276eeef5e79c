#!/usr/bin/env bash
# Builds Ostrevane and runs every test: the unit, offscreen Qt and end-to-end tests with
# warnings as errors, then the unit and Qt tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh
ostrevane_require_packages "${OSTREVANE_BUILD_PACKAGES[@]}" "${OSTREVANE_TEST_PACKAGES[@]}"

jobs=$(nproc)

echo "== Build with warnings as errors"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVANE_WERROR=ON
cmake --build build/test
echo "== All tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== Build with sanitizers"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTREVANE_WERROR=ON \
    -DOSTREVANE_SANITIZE=ON -DOSTREVANE_BUILD_BENCH=OFF
cmake --build build/sanitize
echo "== Unit and Qt tests under the sanitizers"
# Qt and the system libraries it loads keep some allocations until exit by design; leaks are
# looked for in the unit tests, which run the project's own code alone.
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L unit
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L qt
