#!/usr/bin/env bash
# Installs what is missing, builds, and runs Velora.
#   without a display: makes the demo slideshow (data/samples) into ./out/ and prints its path
#   with a display:    starts the window
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps
cmake -S . -B build -G Ninja >/dev/null
cmake --build build

make_demo() {
  mkdir -p out
  build/bin/velora --batch build/bin/samples/demo.slides --output out --music build/bin/samples/music.mp3
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  make_demo
else
  exec build/bin/velora "$@"
fi
