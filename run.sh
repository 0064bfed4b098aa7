#!/usr/bin/env bash
# Installs what is missing, builds, and runs Velora.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps
cmake -S . -B build -G Ninja >/dev/null
cmake --build build

echo "Velora is built in build/bin/." >&2
ls build/bin >&2
