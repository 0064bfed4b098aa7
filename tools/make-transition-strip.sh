#!/usr/bin/env bash
# Makes docs/transitions.png: the middle frame of each transition, the fourteen of the cycle
# and the ten a slide can name, from two of the demo pictures, rendered by the conversion core with the transition scripts and plugins of
# a built program folder. Run after a build: tools/make-transition-strip.sh [program folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
out=$root/docs/transitions.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The order of the program's transition table, then the named transitions in the order the lists show them.
names=(InCenter OutCenter OutEast InEast InNE OutNE OutNorth InNorth InSouth OutSouth OutWest InWest InSW OutSE
       Dissolve FadeBlack WipeLeft WipeRight WipeUp WipeDown PushLeft PushRight PushUp PushDown)
# The middle frame of 25 is frame 12, half of the way; a fade through black is black there, so
# it shows frame 8 of its 25, a third of the way, where the outgoing picture is fading.
frames=25

script=$work/strip.avs
{
    echo "LoadPlugin(\"$bin/TransAll.dll\")"
    echo "LoadPlugin(\"$bin/zoom.dll\")"
    echo "function Still(string file) {"
    echo "    return Loop(LanczosResize(ImageSource(file, 1, 1, 25, pixel_type=\"RGB32\"), 240, 180).ConvertToYV12(), $frames)"
    echo "}"
    echo "at = Still(\"$root/data/samples/01-mandelbrot.jpg\")"
    echo "bt = Still(\"$root/data/samples/05-small.jpg\")"
    echo "ft = $frames"
    for i in "${!names[@]}"; do
        shown=$((frames / 2))
        [ "${names[$i]}" = FadeBlack ] && shown=$((frames / 3))
        echo "t$i = Import(\"$bin/plugin/${names[$i]}.avs\").Trim($shown, -1)"
    done
    strip=t0
    for i in $(seq 1 $((${#names[@]} - 1))); do strip="$strip + t$i"; done
    echo "$strip"
} > "$script"

"$bin/vcore.exe" velora-conversion-core -i "$script" -vcodec mpeg4 -b 20000000 -y "$work/strip.avi"
ffmpeg -v error -i "$work/strip.avi" -fps_mode passthrough "$work/frame%02d.png"

tiles=()
for i in "${!names[@]}"; do
    tiles+=(-label "${names[$i]}" "$work/frame$(printf %02d $((i + 1))).png")
done
mkdir -p "$(dirname "$out")"
montage "${tiles[@]}" -tile 6x4 -geometry 240x180+5+5 -pointsize 16 -background '#202020' -fill white \
    -strip "$out"
echo "wrote $out"
