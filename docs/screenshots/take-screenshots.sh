#!/usr/bin/env bash
# Takes the screenshots in this folder: starts a private X server, runs the program from a
# build's program folder, adds the sample pictures through the Add dialog, picks
# "DVD/VCD/SVCD", writes a subtitle in Slide Settings and opens About and the help menu.
# Usage: docs/screenshots/take-screenshots.sh [build folder, default build]
# Needs xvfb, xdotool, x11-utils and imagemagick (scripts/install-deps). Nothing is made, so
# the finishing check boxes do no harm; the program folder's option.ini is put back afterwards.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build}/bin" && pwd)
display=:$((50 + RANDOM % 40))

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
  rm -f "$saved"
}
trap cleanup EXIT
sleep 1

rm -f "$bin/option.ini"   # the first start's choices
(cd "$bin" && ./velora >/dev/null 2>&1) &
velora=$!
sleep 3
main=$(xdotool search --name "^Velora 1.0.0$" | head -1)
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/{print "X0="$4} /Absolute upper-left Y/{print "Y0="$4} /Width/{print "W="$2} /Height/{print "H="$2}')"
click() { xdotool mousemove $((X0 + $1)) $((Y0 + $2)) click 1; }
shot() {  # name, extra height below the window
  import -window root /tmp/velora-shot.png
  convert /tmp/velora-shot.png -crop "${W}x$((H + ${2:-0}))+${X0}+${Y0}" +repage "$here/$1.png"
}

click $((W - 50)) 22; sleep 1.5                       # Add
xdotool type --delay 15 "samples/"; xdotool key Return; sleep 1
xdotool type --delay 15 '"01-mandelbrot.jpg" "02-portrait.jpg" "03-wide.jpg" "04-pattern.png" "05-small.jpg"'
xdotool key Return; sleep 1.5
click $((W / 2)) 350; sleep 1; xdotool key Up Up Return; sleep 1   # Output Format: DVD/VCD/SVCD
click 200 100; sleep 0.5; xdotool click --repeat 2 --delay 80 1; sleep 1.5   # second row: Slide Settings
xdotool type --delay 20 "Portrait of a summer day"; sleep 0.5
shot slide-settings
xdotool key Return; sleep 1
shot main-window
click $((W - 152)) $((H - 24)); sleep 1.5           # About
shot about-box
xdotool key Return; sleep 0.5
click $((W - 248)) $((H - 24)); sleep 1             # Help
shot help-menu 120
xdotool key Escape; sleep 0.5
echo "screenshots written to $here"
