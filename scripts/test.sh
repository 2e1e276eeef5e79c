#!/usr/bin/env bash
# Checks the sources' format, builds Ostrevane and runs clang-tidy on its sources, and runs every
# test: the unit, Linux-layer, offscreen Qt and end-to-end tests with warnings as errors, then the
# unit, Linux-layer and Qt tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# builds the fuzz targets with clang and runs each for a bounded
# time (OSTREVANE_FUZZ_SECONDS, 60 by default), and last cross-builds the Windows program and
# runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh
ostrevane_require_packages "${OSTREVANE_BUILD_PACKAGES[@]}" "${OSTREVANE_TEST_PACKAGES[@]}" \
    "${OSTREVANE_FUZZ_PACKAGES[@]}" "${OSTREVANE_CHECK_PACKAGES[@]}"

jobs=$(nproc)

# Each stage's heading, with the time the stage before it took, so a slow stage shows in CI's log.
stage_started=$SECONDS
stage() {
    if [[ -n ${stage_name:-} ]]; then
        echo "== ${stage_name}: $((SECONDS - stage_started)) s"
    fi
    stage_name=$1
    stage_started=$SECONDS
    echo "== $1"
}

stage "Format (clang-format, .clang-format)"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format-14 --dry-run --Werror

stage "Build with warnings as errors"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVANE_WERROR=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build/test
stage "clang-tidy over the program's sources (.clang-tidy), findings are errors"
# The program's own sources only: the tests and benchmarks would double the time and are checked
# by the compiler's warnings and the sanitizers.
run-clang-tidy-14 -p build/test -quiet -j "$jobs" "$PWD/src/"
stage "All tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

stage "Build with sanitizers"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTREVANE_WERROR=ON \
    -DOSTREVANE_SANITIZE=ON -DOSTREVANE_BUILD_BENCH=OFF
cmake --build build/sanitize
stage "Unit and Qt tests under the sanitizers"
# Qt and the system libraries it loads keep some allocations until exit by design; leaks are
# looked for in the unit and Linux-layer tests, which start no Qt GUI application.
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/sanitize --output-on-failure -j "$jobs" \
    -L '^(unit|linux)$'
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L qt

stage "Fuzz targets, built with clang, each run for a bounded time"
fuzzers=(list_file command_line request_channel)
fuzz_seconds=${OSTREVANE_FUZZ_SECONDS:-60}
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTREVANE_WERROR=ON -DOSTREVANE_FUZZ=ON -DOSTREVANE_BUILD_TESTS=OFF -DOSTREVANE_BUILD_BENCH=OFF
cmake --build build/fuzz --target "${fuzzers[@]/%/_fuzzer}"
for name in "${fuzzers[@]}"; do
    # New inputs go to a scratch folder so the seed corpus stays as committed; an input that
    # fails is kept beside it and named in the output.
    findings=build/fuzz/findings/$name
    rm -rf "$findings" && mkdir -p "$findings/corpus"
    "build/fuzz/fuzz/${name}_fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$findings/corpus" "fuzz/corpus/$name"
done

stage "The Windows build, its tests under Wine"
bash scripts/windows.sh
stage "Every stage passed, in $SECONDS s"
