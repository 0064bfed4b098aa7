#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, address and undefined-behaviour sanitizers in
# build-fuzz and runs each for a while (FUZZ_SECONDS, default 180; inputs up to FUZZ_MAX_LEN
# bytes, default 16384, so deep nesting is reached), starting from small seed
# inputs. Crashes are left as crash-* files in build-fuzz/fuzz-runs/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-180}
build=build-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELORA_BUILD_GUI=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target velora_fuzzers -j2

seeds() {  # target folder
  local target=$1 dir=$2
  mkdir -p "$dir"
  case $target in
    script_parse_fuzz|script_eval_fuzz)
      printf 'a = 1 + 2 * 3\nb = a > 4 ? "x" : "y"\nfunction f(int n) { return n < 1 ? 0 : f(n - 1) }\nf(5)\n' >"$dir/arith.avs"
      printf 'c = BlankClip(length=10, width=64, height=48, fps=25)\nc = c.Trim(2, 5) + c.Loop(3)\nc.AudioDub(BlankClip(c, audio_rate=48000)).AssumeFPS(25, 1, true)\n' >"$dir/clip.avs"
      printf 's = String(3.5, "%%02.0f") + chr(10) """trip"le""" \\\n + "x" # comment\n__END__\nrest' >"$dir/strings.avs"
      cp data/plugin/InCenter.avs "$dir/" 2>/dev/null || true
      # Recursion through Import (the eval target writes each input as self.avs) and Eval,
      # alone and inside deep expressions, and frame sizes at and beyond the limit.
      printf 'BlankClip()\nImport("self.avs")\n' >"$dir/import-self.avs"
      printf 's = "Eval(s)"\nEval(s)\n' >"$dir/eval-self.avs"
      printf 'function g(int n) { return 1 + 1 + 1 + Eval("g(" + String(n + 1) + ")") }\ng(0)\n' >"$dir/eval-function.avs"
      printf 'function h() { return Import("self.avs") }\nh()\n' >"$dir/import-function.avs"
      printf 'a = BlankClip(width=16384, height=16384, pixel_type="Y8")\nb = BlankClip(width=1073741824, height=2)\n' >"$dir/frame-sizes.avs"
      printf 'BlankClip(width=64, height=48).LanczosResize(64, 1073741824).LanczosResize(16385, 2)\n' >"$dir/resize-sizes.avs" ;;
    picture_fuzz)
      ffmpeg -v error -y -f lavfi -i testsrc2=s=32x24 -frames:v 1 "$dir/a.jpg"
      ffmpeg -v error -y -f lavfi -i testsrc2=s=16x12 -frames:v 1 "$dir/b.png"
      ffmpeg -v error -y -f lavfi -i testsrc2=s=16x12 -frames:v 1 "$dir/c.gif"
      ffmpeg -v error -y -f lavfi -i testsrc2=s=16x12 -frames:v 1 -pix_fmt rgb48be "$dir/d.png"
      ffmpeg -v error -y -f lavfi -i testsrc2=s=16x12 -frames:v 1 "$dir/e.bmp" ;;
    ebmp_fuzz)
      for f in core/filters/testdata/*.ebmp; do [ -e "$f" ] && cp "$f" "$dir/"; done
      # A 4 x 2 YV12 frame: BMP header, then Y, U and V rows padded to four bytes.
      printf 'BM\x4e\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x04\x00\x00\x00\x02\x00\x00\x00\x03\x00\x0c\x00\x00\x00\x00\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x20\x30\x40\x50\x60\x70\x80\x80\x80\x00\x00\x80\x80\x00\x00' >"$dir/yv12.ebmp" ;;
  esac
}

for target in ${FUZZ_TARGETS:-script_parse_fuzz script_eval_fuzz picture_fuzz ebmp_fuzz}; do
  work="$build/fuzz-runs/$target"
  mkdir -p "$work/corpus"
  seeds "$target" "$work/seeds"
  echo "== $target for $seconds s"
  (cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$root/$build/fuzz/$target" -max_total_time="$seconds" -max_len="${FUZZ_MAX_LEN:-16384}" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
     $(case $target in script_*) echo "-dict=$root/fuzz/script.dict" ;; esac) corpus seeds 2>&1 | tee "$target.log" | grep -E "^#[0-9]+.*(INITED|DONE|pulse)|ERROR|SUMMARY|stat::" || true)
done
