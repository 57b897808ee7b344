#!/usr/bin/env bash
# Time and peak memory of `korbelt-tool make` on small pictures that declare far
# more work than their bytes hold (written by bench/hostile-pictures.py into
# BUILD_DIR/bench-data/hostile): each should end within seconds, refused with a
# clear message or drawn within the limits.
#
#   bench/hostile-pictures.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
tool="$build/src/app/tool/korbelt-tool"
data="$build/bench-data/hostile"
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/hostile-pictures.py" "$data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-20s %9s %8s %8s  %s\n' file bytes seconds "peak MB" outcome
for f in "$data"/*; do
  status=0
  /usr/bin/time -f "%e %M" -o "$work/t" "$tool" make "$f" "$work/out.gif" >/dev/null 2>"$work/err" || status=$?
  read -r seconds kib < <(tail -n 1 "$work/t")
  outcome=$( (grep -v '^QStandardPaths' "$work/err" || true) | head -n 1 | sed "s|korbelt-tool: $f: ||")
  [ -n "$outcome" ] || outcome="made a frame"
  [ "$status" -eq 0 ] || outcome="refused: $outcome"
  printf '%-20s %9d %8.2f %8d  %s\n' "$(basename "$f")" "$(stat -c %s "$f")" "$seconds" "$((kib / 1024))" "$outcome"
done
