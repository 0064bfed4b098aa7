#!/bin/bash
# Final-encode speed of vcore.exe against Debian's ffmpeg on the same work: a still-picture
# show of N frames (720x576, 25 fps) encoded with the same codec settings. vcore.exe reads it
# through a script; ffmpeg reads the same picture as raw BGRA frames, so both pay for the
# colour conversion and the encoder, and the ratio shows what our side adds.
#
# usage: bench/encode_speed.sh [build folder] [frames]     (best of 3 runs each)
set -euo pipefail
build=${1:-build}
frames=${2:-500}
core="$(cd "$(dirname "$0")/.." && pwd)/$build/bin/vcore.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -nostdin -v error -f lavfi -i testsrc2=s=720x576:d=1 -frames:v 1 "$work/still.png"
ffmpeg -nostdin -v error -i "$work/still.png" -f rawvideo -pix_fmt bgra "$work/still.bgra"
echo "ImageSource(\"$work/still.png\", end=$((frames - 1)), fps=25)" > "$work/show.avs"

# name | codec words (the same words for both programs)
settings=(
  "divx avi|-vcodec mpeg4 -vtag divx -b 1150000 -s 480x480 -r 25|avi"
  "h264 mp4|-vcodec libx264 -b 192000 -s 352x240 -r 25 -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M|mp4"
  "pal-dvd|-target pal-dvd -mbd 2 -qmin 2|mpg"
  "wmv2|-vcodec wmv2 -b 1150000 -s 352x240 -r 25|wmv"
  "flv|-vcodec flv -b 1150000 -s 480x480 -r 25|flv"
)

seconds() { local start end; start=$(date +%s.%N); "$@" > /dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
best() { local b=999999 t; for _ in 1 2 3; do t=$(seconds "$@"); b=$(echo "if ($t < $b) $t else $b" | bc -l); done; echo "$b"; }

printf "%-10s %10s %10s %8s\n" "settings" "vcore fps" "ffmpeg fps" "ratio"
for row in "${settings[@]}"; do
  IFS='|' read -r name words ext <<< "$row"
  # shellcheck disable=SC2086
  ours=$(best "$core" velora-conversion-core -i "$work/show.avs" $words -y "$work/ours.$ext")
  # shellcheck disable=SC2086
  theirs=$(best ffmpeg -nostdin -y -f rawvideo -pix_fmt bgra -s 720x576 -framerate 25 -stream_loop $((frames - 1)) \
    -i "$work/still.bgra" -an $words -frames:v "$frames" "$work/theirs.$ext")
  n1=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of default=nw=1:nk=1 "$work/ours.$ext")
  n2=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of default=nw=1:nk=1 "$work/theirs.$ext")
  f1=$(echo "$n1 / $ours" | bc -l); f2=$(echo "$n2 / $theirs" | bc -l)
  printf "%-10s %10.1f %10.1f %8.2f\n" "$name" "$f1" "$f2" "$(echo "$f1 / $f2" | bc -l)"
done
