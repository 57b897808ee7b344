#!/usr/bin/env bash
# File sizes after `korbelt-tool optimize` against `gifsicle -O3` and
# ImageMagick's `convert -layers optimize`, per set of files, and the time of
# ours against gifsicle's in the same run (median of REPS runs of the whole set,
# taking turns). The sets: the real files of tests/data/real that `check` calls
# intact, and the generated large animations of BUILD_DIR/bench-data.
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

# Runs one optimiser over every file of the set; $1 names it, the outputs go to $work/$1/.
run() {
  local who=$1 i=0 f
  mkdir -p "$work/$who"
  shift
  for f in "$@"; do
    i=$((i + 1))
    case $who in
      ours) "$tool" optimize "$f" "$work/$who/$i.gif" >/dev/null 2>&1 || cp "$f" "$work/$who/$i.gif" ;;
      gifsicle) gifsicle -O3 "$f" -o "$work/$who/$i.gif" >/dev/null 2>&1 || cp "$f" "$work/$who/$i.gif" ;;
      magick) convert "$f" -layers optimize "$work/$who/$i.gif" >/dev/null 2>&1 || cp "$f" "$work/$who/$i.gif" ;;
    esac
  done
}
total() { local who=$1 sum=0 f; for f in "$work/$who"/*.gif; do sum=$((sum + $(size "$f"))); done; echo $sum; }

report() {
  local name=$1
  shift
  local files=("$@") input=0 f
  for f in "${files[@]}"; do input=$((input + $(size "$f"))); done
  local ours=() gifs=() t0
  for ((r = 0; r < reps; r++)); do
    rm -rf "$work/ours" "$work/gifsicle"
    t0=$(now); run ours "${files[@]}"; ours+=("$(echo "$(now) - $t0" | bc -l)")
    t0=$(now); run gifsicle "${files[@]}"; gifs+=("$(echo "$(now) - $t0" | bc -l)")
  done
  rm -rf "$work/magick"
  run magick "${files[@]}"
  local to tg
  to=$(median "${ours[@]}")
  tg=$(median "${gifs[@]}")
  printf '%-12s %5d %12d %12d %12d %12d %9.3f %9.3f %7.2f\n' "$name" ${#files[@]} "$input" "$(total ours)" \
    "$(total gifsicle)" "$(total magick)" "$to" "$tg" "$(echo "$to / $tg" | bc -l)"
}

real=()
while IFS= read -r f; do
  "$tool" check "$f" >/dev/null 2>&1 && real+=("$f")
done < <(find "$here/tests/data/real" -name '*.gif' | sort)
shopt -s nullglob
large=("$build/bench-data"/*.gif)

echo "File optimisation: total bytes per set; time of the whole set (median of $reps), ours / gifsicle"
printf '%-12s %5s %12s %12s %12s %12s %9s %9s %7s\n' set files input korbelt "gifsicle -O3" "magick opt" "ours s" "gifs s" ratio
report real "${real[@]}"
[ ${#large[@]} -gt 0 ] && report bench "${large[@]}"
exit 0
