#!/usr/bin/env bash
# File sizes after `korbelt-tool optimize` (the standard passes) and
# `korbelt-tool optimize --thorough` against `gifsicle -O3` and ImageMagick's
# `convert -layers optimize`, per collection of files, and the time of ours
# against gifsicle's in the same run (median of REPS runs of the whole
# collection, taking turns). The collections: the real files of tests/data/real
# that `check` calls intact, all of them and each source folder on its own, and
# the generated large animations of BUILD_DIR/bench-data.
#
#   bench/optimize-peers.sh [BUILD_DIR] [REPS]
set -euo pipefail
build=${1:-build}
reps=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
tool="$build/src/app/tool/korbelt-tool"
for need in convert gifsicle bc; do
  command -v "$need" >/dev/null || { echo "optimize-peers: $need is missing (scripts/install-deps)" >&2; exit 2; }
done
[ -x "$tool" ] || { echo "optimize-peers: no $tool; build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
size() { stat -c %s "$1"; }

# Runs one optimiser over every file of the collection; $1 names it, the
# outputs go to $work/$1/. A peer that fails on a file leaves the file as it was.
run() {
  local who=$1 i=0 f
  mkdir -p "$work/$who"
  shift
  for f in "$@"; do
    i=$((i + 1))
    case $who in
      ours) "$tool" optimize "$f" "$work/$who/$i.gif" >/dev/null 2>&1 || cp "$f" "$work/$who/$i.gif" ;;
      thorough) "$tool" optimize --thorough "$f" "$work/$who/$i.gif" >/dev/null 2>&1 || cp "$f" "$work/$who/$i.gif" ;;
      gifsicle) gifsicle -O3 "$f" -o "$work/$who/$i.gif" >/dev/null 2>&1 || cp "$f" "$work/$who/$i.gif" ;;
      magick) convert "$f" -layers optimize "$work/$who/$i.gif" >/dev/null 2>&1 || cp "$f" "$work/$who/$i.gif" ;;
    esac
  done
}
total() { local who=$1 sum=0 f; for f in "$work/$who"/*.gif; do sum=$((sum + $(size "$f"))); done; echo $sum; }
timed() { local t0; t0=$(now); run "$@"; echo "$(now) - $t0" | bc -l; }

report() {
  local name=$1
  shift
  local files=("$@") input=0 f
  for f in "${files[@]}"; do input=$((input + $(size "$f"))); done
  local ours=() thor=() gifs=()
  for ((r = 0; r < reps; r++)); do
    rm -rf "$work/ours" "$work/thorough" "$work/gifsicle"
    ours+=("$(timed ours "${files[@]}")")
    thor+=("$(timed thorough "${files[@]}")")
    gifs+=("$(timed gifsicle "${files[@]}")")
  done
  rm -rf "$work/magick"
  run magick "${files[@]}"
  local to tt tg
  to=$(median "${ours[@]}")
  tt=$(median "${thor[@]}")
  tg=$(median "${gifs[@]}")
  printf '%-15s %5d %11d %11d %11d %11d %11d %8.2f %8.2f %8.2f %6.2f %6.2f\n' "$name" ${#files[@]} "$input" \
    "$(total ours)" "$(total thorough)" "$(total gifsicle)" "$(total magick)" "$to" "$tt" "$tg" \
    "$(echo "$to / $tg" | bc -l)" "$(echo "$tt / $tg" | bc -l)"
}

real=()
while IFS= read -r f; do
  "$tool" check "$f" >/dev/null 2>&1 && real+=("$f")
done < <(find "$here/tests/data/real" -name '*.gif' | sort)
shopt -s nullglob
large=("$build/bench-data"/*.gif)

echo "File optimisation: total bytes per collection; seconds for the whole collection (median of $reps);"
echo "korbelt = the standard passes, thorough = optimize --thorough; time ratios against gifsicle -O3"
printf '%-15s %5s %11s %11s %11s %11s %11s %8s %8s %8s %6s %6s\n' collection files input korbelt thorough \
  "gifsicle" "magick" "ours s" "thor s" "gifs s" "o/g" "t/g"
report "real (all)" "${real[@]}"
for folder in gif-test-suite giflib image-gif pillow; do
  part=()
  for f in "${real[@]}"; do [[ $f == */tests/data/real/$folder/* ]] && part+=("$f"); done
  [ ${#part[@]} -gt 0 ] && report "real/$folder" "${part[@]}"
done
[ ${#large[@]} -gt 0 ] && report "bench (large)" "${large[@]}"
exit 0
