#!/usr/bin/env bash
# Checks the sources' format, builds Ostrevane and runs clang-tidy on its sources, and runs every
# test: the unit, Linux-layer, offscreen Qt and end-to-end tests with warnings as errors, then the
# unit, Linux-layer and Qt tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# builds the fuzz targets with clang and runs them side by side, each for a bounded time
# (OSTREVANE_FUZZ_SECONDS, 60 by default). From the first build on, the Windows program is
# cross-built and its tests run under Wine beside all of that, at a lower priority.
#
# The end-to-end tests spend most of their time waiting on X servers and the programs they start,
# so the work that needs no screen runs beside them at the lowest priority: clang-tidy, then the
# sanitizers' build and the fuzz targets' build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh
ostrevane_require_packages "${OSTREVANE_BUILD_PACKAGES[@]}" "${OSTREVANE_TEST_PACKAGES[@]}" \
    "${OSTREVANE_FUZZ_PACKAGES[@]}" "${OSTREVANE_CHECK_PACKAGES[@]}" \
    "${OSTREVANE_WINDOWS_PACKAGES[@]}"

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

# The Windows stage shares nothing with the Linux trees but the processors: it runs from here to
# the end beside the Linux stages, at a lower priority than they, in a session of its own with a
# log of its own, shown when it fails.
windows_log=build/windows-beside.log
setsid -w nice -n 10 bash scripts/windows.sh >"$windows_log" 2>&1 &
windows=$!
stage "All tests, with clang-tidy and the sanitizers' and fuzz targets' builds beside them"
fuzzers=(list_file command_line request_channel)
# What runs beside the tests writes to a log of its own, shown when it fails. The program's own
# sources only go through clang-tidy: the tests and benchmarks would double the time and are
# checked by the compiler's warnings and the sanitizers.
beside_log=build/beside-the-tests.log
build_beside_the_tests() {
    run-clang-tidy-14 -p build/test -quiet -j "$jobs" "$PWD/src/"
    cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTREVANE_WERROR=ON \
        -DOSTREVANE_SANITIZE=ON -DOSTREVANE_BUILD_BENCH=OFF -DOSTREVANE_BUILD_E2E=OFF
    cmake --build build/sanitize
    CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVANE_WERROR=ON -DOSTREVANE_FUZZ=ON \
        -DOSTREVANE_BUILD_TESTS=OFF -DOSTREVANE_BUILD_BENCH=OFF
    cmake --build build/fuzz --target "${fuzzers[@]/%/_fuzzer}"
}
# In a session of its own, so that it and everything it starts can be ended together, and at the
# lowest priority, so that the tests keep the processors they need.
setsid -w nice -n 19 bash -euo pipefail -c \
    "$(declare -p jobs fuzzers); $(declare -f build_beside_the_tests); build_beside_the_tests" \
    >"$beside_log" 2>&1 &
beside=$!
trap 'kill -- -"$beside" 2>/dev/null || true; kill -- -"$windows" 2>/dev/null || true' EXIT
# A test that hangs fails after ten minutes instead of holding the run; the end-to-end tests set
# shorter times of their own. They spend most of their time waiting on the servers and programs
# they start, so twice as many tests as processors run at once.
ctest --test-dir build/test --output-on-failure --timeout 600 -j "$((jobs * 2))"
stage "clang-tidy, the sanitizers' build and the fuzz targets' build (begun beside the tests)"
if ! wait "$beside"; then
    cat "$beside_log"
    echo "clang-tidy or a build beside the tests failed (above)" >&2
    exit 1
fi
trap 'kill -- -"$windows" 2>/dev/null || true' EXIT
grep -vE '^\[[0-9]+/[0-9]+\] ' "$beside_log" | tail -n 20

stage "Unit and Qt tests under the sanitizers"
# Qt and the system libraries it loads keep some allocations until exit by design; leaks are
# looked for in the unit and Linux-layer tests, which start no Qt GUI application.
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/sanitize --output-on-failure --timeout 600 -j "$jobs" \
    -L '^(unit|linux)$'
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build/sanitize --output-on-failure --timeout 600 -j "$jobs" -L qt

stage "Fuzz targets, built with clang, side by side for a bounded time each"
fuzz_seconds=${OSTREVANE_FUZZ_SECONDS:-60}
fuzzing=()
for name in "${fuzzers[@]}"; do
    # New inputs go to a scratch folder so the seed corpus stays as committed; an input that
    # fails is kept beside it and named in the output.
    findings=build/fuzz/findings/$name
    rm -rf "$findings" && mkdir -p "$findings/corpus"
    "build/fuzz/fuzz/${name}_fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$findings/corpus" \
        "fuzz/corpus/$name" >"$findings/output.log" 2>&1 &
    fuzzing+=($!)
done
fuzz_failed=0
for index in "${!fuzzers[@]}"; do
    wait "${fuzzing[$index]}" || fuzz_failed=1
    echo "-- ${fuzzers[$index]}_fuzzer:"
    tail -n 25 "build/fuzz/findings/${fuzzers[$index]}/output.log"
done
[ "$fuzz_failed" -eq 0 ] || { echo "a fuzz target found a failing input (above)" >&2; exit 1; }

stage "The Windows build and its tests under Wine (begun beside the Linux stages)"
if ! wait "$windows"; then
    cat "$windows_log"
    echo "the Windows build or its tests failed (above)" >&2
    exit 1
fi
trap - EXIT
grep -vE '^\[[0-9]+/[0-9]+\] ' "$windows_log" | tail -n 25
stage "Every stage passed, in $SECONDS s"
