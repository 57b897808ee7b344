#!/usr/bin/env bash
# Every verb of korbelt-tool on small hostile GIF files: peak memory and time
# of each run, flagged when it costs more than 512 MB or 10 s (the hostile
# pictures other than GIF are bench/hostile-pictures.sh's).
# A benchmark table, not a test: the machine's load changes the times.
#
#   bench/hostile-inputs.sh [BUILD_DIR]
set -uo pipefail
build=${1:-build}
tool="$build/src/app/tool/korbelt-tool"
[ -x "$tool" ] || { echo "hostile-inputs: no $tool; build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

word() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }
header() { printf 'GIF89a'; word "$1"; word "$2"; printf '\x80\x00\x00\x00\x00\x00\xff\xff\xff'; }
frame() { # left top width height: one image whose data hold a single pixel
  printf '\x21\xf9\x04\x00\x01\x00\x00\x00\x2c'; word "$1"; word "$2"; word "$3"; word "$4"
  printf '\x00\x02\x02\x44\x01\x00'
}

# A 16384 x 16384 logical screen for two 1 x 1 frames (74 bytes).
{ header 16384 16384; frame 0 0 1 1; frame 1 0 1 1; printf ';'; } >"$work/huge-screen.gif"
# One frame declaring 65535 x 65535 pixels with a few bytes of data.
{ header 65535 65535; frame 0 0 65535 65535; printf ';'; } >"$work/huge-frame.gif"
# 100,000 frames of 1 x 1, built by doubling a file.
frame 0 0 1 1 >"$work/block"
: >"$work/frames"
count=100000
while [ "$count" -gt 0 ]; do
  [ $((count & 1)) -eq 1 ] && cat "$work/block" >>"$work/frames"
  cat "$work/block" "$work/block" >"$work/block2" && mv "$work/block2" "$work/block"
  count=$((count >> 1))
done
{ header 1 1; cat "$work/frames"; printf ';'; } >"$work/many-frames.gif"

fixtures=("$work"/*.gif)

verbs=("info" "check" "frames DIR" "compose DIR" "roundtrip OUT" "resize 2 2 OUT" "reverse OUT" "merge SELF OUT"
       "rotate 90 OUT" "mirror h OUT" "center OUT" "gray OUT" "reduce web nearest OUT" "effect contrast 50 OUT"
       "optimize OUT" "export OUT.mp4")
over=0
printf '%-24s %-24s %10s %10s %6s\n' "input" "verb" "seconds" "peak MB" "exit"
run() { # fixture, then the words of the command with IN put first among the files
  local file=$1 verb=$2
  local -a words=()
  read -r -a words <<<"$verb"
  local -a args=()
  local placed=0
  for w in "${words[@]}"; do
    case "$w" in
      DIR) rm -rf "$work/out-dir"; [ $placed -eq 0 ] && args+=("$file") && placed=1; args+=("$work/out-dir") ;;
      OUT) [ $placed -eq 0 ] && args+=("$file") && placed=1; args+=("$work/out.gif") ;;
      OUT.mp4) [ $placed -eq 0 ] && args+=("$file") && placed=1; args+=("$work/out.mp4") ;;
      SELF) args+=("$file") ;;
      *) args+=("$w") ;;
    esac
  done
  [ $placed -eq 0 ] && args+=("$file")
  /usr/bin/time -f "%e %M" -o "$work/time" timeout 120 "$tool" "${args[@]}" >/dev/null 2>&1
  local code=$?
  read -r seconds kb < <(tail -n 1 "$work/time") || true
  local mb=$(( ${kb:-0} / 1024 ))
  local flag=""
  if [ "$mb" -gt 512 ] || [ "$(echo "${seconds:-0} > 10" | bc)" = 1 ]; then flag=" OVER"; over=$((over + 1)); fi
  printf '%-24s %-24s %10s %10s %6s%s\n' "$(basename "$file")" "${words[0]}" "${seconds:-?}" "$mb" "$code" "$flag"
}
for file in "${fixtures[@]}"; do
  for verb in "${verbs[@]}"; do run "$file" "$verb"; done
done
echo "runs over 512 MB or 10 s: $over"
