#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
# VELORA_SANITIZE=1 ./test.sh builds and tests with address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps

build=build
flags=()
if [ "${VELORA_SANITIZE:-0}" = "1" ]; then
  build=build-asan
  flags+=(-DVELORA_SANITIZE=ON)
fi

cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j2 --timeout 600
