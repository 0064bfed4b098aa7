#!/usr/bin/env bash
# Installs what is missing, builds, and runs Velora.
#   without a display: makes the demo slideshow (data/samples) into ./out/ and prints its path
#   with a display:    starts the window
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps
cmake -S . -B build -G Ninja >/dev/null
cmake --build build

# The demo is an HD show: the MP4 player family's h264 at 1280 X 720, shown 16:9.
make_demo() {
  mkdir -p out
  build/bin/velora --batch build/bin/samples/demo.slides --output out --music build/bin/samples/music.mp3 \
    --format 4 --video-codec h264 --size "1280 X 720" --aspect 16:9 --video-bitrate 2500
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  make_demo
else
  exec build/bin/velora "$@"
fi
