#!/usr/bin/env bash
# Takes the screenshots in this folder: starts a private X server, runs the program from a
# build's program folder, adds the sample pictures through the Add dialog, saves them as the
# project "summer" (in a temporary folder), picks "DVD/VCD/SVCD", writes a subtitle in Slide
# Settings (so the title shows "summer*") and opens About and the help menu. With twm installed
# the windows get title bars, and the shots show the titles.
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
projects=$(mktemp -d)
wm=
saved=$(mktemp)
had_options=0
[ -f "$bin/option.ini" ] && { cp "$bin/option.ini" "$saved"; had_options=1; }
velora=
cleanup() {
  [ -n "$velora" ] && kill "$velora" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$projects"
  kill "$xvfb" 2>/dev/null || true
  if [ "$had_options" = 1 ]; then cp "$saved" "$bin/option.ini"; else rm -f "$bin/option.ini"; fi
  rm -f "$saved"
}
trap cleanup EXIT
sleep 1
title=0
if command -v twm >/dev/null; then twm >/dev/null 2>&1 & wm=$!; title=28; sleep 0.5; fi

rm -f "$bin/option.ini"   # the first start's choices
(cd "$bin" && ./velora >/dev/null 2>&1) &
velora=$!
sleep 3
main=$(xdotool search --name "^Velora 1.0.0$" | head -1)
# A tall window may open with its title bar above the screen; put it just below the top.
xdotool windowmove "$main" 116 "$title"; sleep 0.5
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/{print "X0="$4} /Absolute upper-left Y/{print "Y0="$4} /Width/{print "W="$2} /Height/{print "H="$2}')"
click() { xdotool mousemove $((X0 + $1)) $((Y0 + $2)) click 1; }
wait_for() {  # window name: its id, once it is there
  for _ in $(seq 50); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  return 1
}
shot() {  # name, extra height below the window
  import -window root /tmp/velora-shot.png
  convert /tmp/velora-shot.png -crop "$((W + 2))x$((H + title + ${2:-0}))+$((X0 - 1))+$((Y0 - title))" +repage \
    "$here/$1.png"
}

click $((W - 50)) 52; sleep 1.5                       # Add
xdotool type --delay 15 "samples/"; xdotool key Return; sleep 1
xdotool type --delay 15 '"01-mandelbrot.jpg" "02-portrait.jpg" "03-wide.jpg" "04-pattern.png" "05-small.jpg"'
xdotool key Return; sleep 1.5
click 160 22; sleep 1.5                              # Save Project: asks for a name
xdotool key ctrl+a   # the file name box has the focus
xdotool type --delay 15 "$projects/summer"; xdotool key Return; sleep 1.5
click $((W / 2)) 384; sleep 1; xdotool key Up Up Return; sleep 1   # Output Format: DVD/VCD/SVCD
click 200 130; sleep 0.5; xdotool click --repeat 2 --delay 80 1; sleep 1.5   # second row: Slide Settings
settings=$(wait_for "^Slide Settings$")
xdotool mousemove --window "$settings" 200 40
xdotool type --delay 20 'Portrait of a "summer" day'; sleep 0.5
xdotool mousemove --window "$settings" 360 50 click 1; sleep 0.5   # exposition up one second
# Transition: the first after Cycle (Dissolve); Motion: the first after None (Zoom in).
xdotool mousemove --window "$settings" 230 154 click 1; sleep 0.7; xdotool key Down Return; sleep 0.5
xdotool mousemove --window "$settings" 230 182 click 1; sleep 0.7; xdotool key Down Return; sleep 0.5
(
  eval "$(xwininfo -id "$settings" | awk '/Absolute upper-left X/{print "X0="$4} /Absolute upper-left Y/{print "Y0="$4} /Width/{print "W="$2} /Height/{print "H="$2}')"
  shot slide-settings
)
xdotool key Return; sleep 1
shot main-window
# With a window manager the keyboard follows the pointer: each key goes to the window under it.
xdotool mousemove $((X0 + W - 248)) $((Y0 + H - 24)); sleep 0.5
click $((W - 248)) $((H - 24)); sleep 1             # Help
shot help-menu 120
xdotool key Escape; sleep 0.5
click $((W - 152)) $((H - 24)); sleep 1.5           # About
shot about-box
about=$(wait_for "^About Velora$")
xdotool mousemove --window "$about" 20 20; sleep 0.3; xdotool key Return; sleep 0.5
echo "screenshots written to $here"
