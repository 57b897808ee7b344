#!/usr/bin/env bash
# Exporting the 300-frame bench animation to MP4 (H.264) and to AVI (Motion
# JPEG) with `korbelt-tool export` against `ffmpeg -i IN.gif` to the same codec,
# in one run: median seconds of REPS runs taking turns, and the ratio.
#
#   bench/export-peers.sh [BUILD_DIR] [REPS]
set -euo pipefail
build=${1:-build}
reps=${2:-3}
tool="$build/src/app/tool/korbelt-tool"
in="$build/bench-data/mandelbrot-640x480-300f.gif"
command -v ffmpeg >/dev/null || { echo "export-peers: ffmpeg is missing (scripts/install-deps)" >&2; exit 2; }
[ -f "$in" ] || { echo "export-peers: no $in; run $build/bench/korbelt-bench-data $build/bench-data" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
timed() { local t0; t0=$(now); "$@" >/dev/null 2>&1; echo "$(now) - $t0" | bc -l; }

echo "Export of $(basename "$in"): median seconds of $reps, ours / ffmpeg"
printf '%-18s %9s %9s %7s\n' target ours ffmpeg ratio
for target in mp4 avi-mjpeg; do
  ours=() peer=()
  for ((r = 0; r < reps; r++)); do
    if [ $target = mp4 ]; then
      ours+=("$(timed "$tool" export "$in" "$work/a.mp4")")
      peer+=("$(timed ffmpeg -y -v error -i "$in" -c:v libx264 -pix_fmt yuv420p "$work/b.mp4")")
    else
      ours+=("$(timed "$tool" export --codec mjpeg "$in" "$work/a.avi")")
      peer+=("$(timed ffmpeg -y -v error -i "$in" -c:v mjpeg -q:v 17 "$work/b.avi")")
    fi
  done
  o=$(median "${ours[@]}")
  p=$(median "${peer[@]}")
  printf '%-18s %9.2f %9.2f %7.2f\n' $target "$o" "$p" "$(echo "$o / $p" | bc -l)"
done
