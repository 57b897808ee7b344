#!/usr/bin/env bash
# The per-frame verbs of korbelt-tool on animations of many 1 x 1 frames: their
# time and peak memory at N and 5 N frames, and the ratio of the times. Work
# that grows with the frame count alone gives a ratio near 5; a ratio near 25
# means every frame costs in proportion to the others. `check` (decoding only)
# is the peer in the same run.
#
#   bench/frames-scaling.sh [BUILD_DIR] [N]
set -euo pipefail
build=${1:-build}
n=${2:-20000}
tool="$build/src/app/tool/korbelt-tool"
[ -x "$tool" ] || { echo "frames-scaling: no $tool; build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A GIF of COUNT frames, each a 1 x 1 image with its graphic control block,
# the frames repeated by doubling a file, so that 100,000 of them take no time.
write_frames() {
  local count=$1 out=$2
  printf '\x21\xf9\x04\x00\x01\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00' >"$work/block"
  : >"$work/frames"
  while [ "$count" -gt 0 ]; do
    if [ $((count & 1)) -eq 1 ]; then cat "$work/block" >>"$work/frames"; fi
    cat "$work/block" "$work/block" >"$work/block2" && mv "$work/block2" "$work/block"
    count=$((count >> 1))
  done
  { printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff'; cat "$work/frames"; printf '\x3b'; } >"$out"
}

write_frames "$n" "$work/small.gif"
write_frames "$((5 * n))" "$work/large.gif"

measure() { # prints "seconds kilobytes"
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
  cat "$work/time"
}

printf '%-22s %12s %12s %8s %12s\n' "verb" "$n frames" "$((5 * n)) frames" "ratio" "peak (KB)"
for verb in "check" "gray" "rotate 90" "mirror h" "center" "resize 2 2" "reduce web nearest" \
            "effect contrast 50" "reverse" "merge"; do
  args=()
  read -r -a words <<<"$verb"
  case "$verb" in
    check) small=("${words[@]}" "$work/small.gif"); large=("${words[@]}" "$work/large.gif") ;;
    merge) small=(merge "$work/small.gif" "$work/small.gif" "$work/out.gif")
           large=(merge "$work/large.gif" "$work/small.gif" "$work/out.gif") ;;
    *) small=("${words[@]}" "$work/small.gif" "$work/out.gif"); large=("${words[@]}" "$work/large.gif" "$work/out.gif") ;;
  esac
  read -r ts _ < <(measure "$tool" "${small[@]}")
  read -r tl kl < <(measure "$tool" "${large[@]}")
  printf '%-22s %11ss %11ss %8s %12s\n' "$verb" "$ts" "$tl" "$(echo "scale=1; $tl / ($ts + 0.01)" | bc)" "$kl"
done
