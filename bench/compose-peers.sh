#!/usr/bin/env bash
# Composed frames per second of `korbelt-tool compose` against ImageMagick
# (`convert FILE -coalesce`, PNG frames like ours) and gifsicle
# (`gifsicle --unoptimize`, one GIF of whole frames), on the generated large
# animations, in one run. Each command runs REPS times taking turns; the
# median counts.
#
#   bench/compose-peers.sh [BUILD_DIR] [REPS]
#
# BUILD_DIR defaults to build; its bench-data folder is filled by
# korbelt-bench-data (`make bench`).
set -euo pipefail
build=${1:-build}
reps=${2:-3}
tool="$build/src/app/tool/korbelt-tool"
data="$build/bench-data"
for need in convert gifsicle; do
  command -v "$need" >/dev/null || { echo "compose-peers: $need is missing (scripts/install-deps)" >&2; exit 2; }
done
[ -x "$tool" ] || { echo "compose-peers: no $tool; build first" >&2; exit 2; }
shopt -s nullglob
files=("$data"/*.gif "$data"/*/*.gif)
[ ${#files[@]} -gt 0 ] || { echo "compose-peers: no GIF in $data; run $build/bench/korbelt-bench-data $data" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() { # runs the command, prints its wall time in seconds
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

printf '%-34s %6s %12s %12s %12s %9s %9s\n' file frames "ours f/s" "convert f/s" "gifsicle f/s" ours/conv ours/gifs
for f in "${files[@]}"; do
  frames=$("$tool" info "$f" 2>/dev/null | awk '/^frames:/{print $2}')
  ours=() conv=() gifs=()
  for ((r = 0; r < reps; r++)); do
    rm -rf "$work"/*
    mkdir -p "$work/ours" "$work/conv"
    ours+=("$(seconds "$tool" compose "$f" "$work/ours")")
    conv+=("$(seconds convert "$f" -coalesce "$work/conv/%04d.png")")
    gifs+=("$(seconds gifsicle --unoptimize "$f" -o "$work/gifsicle.gif")")
  done
  o=$(median "${ours[@]}") c=$(median "${conv[@]}") g=$(median "${gifs[@]}")
  printf '%-34s %6d %12.0f %12.0f %12.0f %9.2f %9.2f\n' "$(basename "$f")" "$frames" \
    "$(echo "$frames / $o" | bc -l)" "$(echo "$frames / $c" | bc -l)" "$(echo "$frames / $g" | bc -l)" \
    "$(echo "$c / $o" | bc -l)" "$(echo "$g / $o" | bc -l)"
done
