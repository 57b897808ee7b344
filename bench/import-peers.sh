#!/usr/bin/env bash
# Importing a one-minute 1280 x 720 clip at 10 frames per second and 640
# pixels wide with `korbelt-tool import` against `ffmpeg -i IN -vf
# fps=10,scale=640:-1 OUT.gif`, in one run: median seconds of REPS runs taking
# turns, the ratio, and our peak memory. The clip is made once into
# BUILD_DIR/bench-data.
#
#   bench/import-peers.sh [BUILD_DIR] [REPS]
set -euo pipefail
build=${1:-build}
reps=${2:-3}
tool="$build/src/app/tool/korbelt-tool"
clip="$build/bench-data/clip-1280x720-60s.mp4"
command -v ffmpeg >/dev/null || { echo "import-peers: ffmpeg is missing (scripts/install-deps)" >&2; exit 2; }
mkdir -p "$build/bench-data"
[ -f "$clip" ] || ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -t 60 -c:v libx264 -pix_fmt yuv420p "$clip"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ours=() peer=() memory=()
for ((r = 0; r < reps; r++)); do
  /usr/bin/time -f "%e %M" -o "$work/t" "$tool" import --fps 10 --width 640 "$clip" "$work/a.gif" >/dev/null 2>&1
  read -r seconds kib <"$work/t"
  ours+=("$seconds")
  memory+=("$kib")
  /usr/bin/time -f "%e %M" -o "$work/t" ffmpeg -v error -y -i "$clip" -vf fps=10,scale=640:-1 "$work/b.gif"
  read -r seconds kib <"$work/t"
  peer+=("$seconds")
done
o=$(median "${ours[@]}")
p=$(median "${peer[@]}")
printf 'Import of a 60 s 1280x720 clip at 10 fps, 640 wide: ours %.2f s, ffmpeg %.2f s, ratio %.2f; our peak memory %d MB\n' \
  "$o" "$p" "$(echo "$o / $p" | bc -l)" "$(( $(median "${memory[@]}") / 1024 ))"
