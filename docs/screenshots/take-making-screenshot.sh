#!/usr/bin/env bash
# Takes making-progress.png: the main window in the middle of a real making, its bar showing
# the conversion core's progress with the time left. Starts a private X server, runs the
# program from a build's program folder with a private option.ini (DVD output into a
# temporary folder, nothing opened, no shutdown), adds the sample pictures through the Add
# dialog (three times), presses Make and takes the picture once the final encode has run a few seconds.
# Usage: docs/screenshots/take-making-screenshot.sh [build folder, default build]
# Needs xvfb, xdotool, x11-utils and imagemagick (scripts/install-deps).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build}/bin" && pwd)
display=:$((50 + RANDOM % 40))
out=$(mktemp -d)

Xvfb "$display" -screen 0 1100x860x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
saved=$(mktemp)
had_options=0
[ -f "$bin/option.ini" ] && { cp "$bin/option.ini" "$saved"; had_options=1; }
velora=
cleanup() {
  [ -n "$velora" ] && kill "$velora" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  if [ "$had_options" = 1 ]; then cp "$saved" "$bin/option.ini"; else rm -f "$bin/option.ini"; fi
  rm -rf "$saved" "$out"
}
trap cleanup EXIT
sleep 1

printf '[Options]\nDIR=%s/\nAutoOpen=0\nAutoShutDown=0\n[SlideShow]\nOutFMT=2\n' "$out" > "$bin/option.ini"
(cd "$bin" && ./velora >/dev/null 2>&1) &
velora=$!
sleep 3
main=$(xdotool search --name "^Velora 1.0.0$" | head -1)
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/{print "X0="$4} /Absolute upper-left Y/{print "Y0="$4} /Width/{print "W="$2} /Height/{print "H="$2}')"
click() { xdotool mousemove $((X0 + $1)) $((Y0 + $2)) click 1; }

# The samples three times over: a show long enough to be caught half way.
for round in 1 2 3; do
  click $((W - 50)) 22; sleep 1.5                     # Add
  [ "$round" = 1 ] && { xdotool type --delay 15 "samples/"; xdotool key Return; sleep 1; }
  xdotool type --delay 15 '"01-mandelbrot.jpg" "02-portrait.jpg" "03-wide.jpg" "04-pattern.png" "05-small.jpg"'
  xdotool key Return; sleep 1.5
done
click 152 $((H - 24))                                 # Make
# The frame pass, then a few seconds of the final encode: the bar shows the time left.
for wait in $(seq 1 60); do
  sleep 0.5
  if ls "$out"/.*.partial-* >/dev/null 2>&1; then break; fi
done
sleep 4
import -window root /tmp/velora-shot.png
convert /tmp/velora-shot.png -crop "${W}x${H}+${X0}+${Y0}" +repage "$here/making-progress.png"
echo "screenshot written to $here/making-progress.png"
