#!/usr/bin/env bash
# Builds Ostrevane and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh
ostrevane_require_packages "${OSTREVANE_BUILD_PACKAGES[@]}"

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTREVANE_BUILD_TESTS=OFF -DOSTREVANE_BUILD_BENCH=OFF
cmake --build build/app --target ostrevane
exec build/app/src/programs/linux/ostrevane "$@"
