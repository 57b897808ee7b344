#!/usr/bin/env bash
# Frames through the real X11 clipboard, as a user meets it: a frame copied in
# one running editor pastes into a second one with its delay, disposal, position
# and comment; a PNG another program offers pastes as a new last frame; a frame
# copied in the editor comes out of another program as a PNG of that frame.
#
# Usage: clipboard-between-programs.sh KORBELT KORBELT_TOOL
# Exits 77 (skipped) when Xvfb, xdotool, xclip, openbox or ImageMagick's compare is missing.
set -euo pipefail

korbelt=$(realpath "$1")
tool=$(realpath "$2")
data=$(cd "$(dirname "$0")/../data/desktop" && pwd)

for program in xvfb-run xdotool xclip openbox compare; do
  if ! command -v "$program" >/dev/null; then
    echo "skipped: $program is not installed"
    exit 77
  fi
done

if [ -z "${KORBELT_INSIDE_XVFB:-}" ]; then
  export KORBELT_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

. "$(dirname "$0")/window-session.sh"
# The editors keep their settings in the test's own folder.
export XDG_CONFIG_HOME="$work/config"

# Starts the editor on a file and prints the id of its main window (titled after the file).
start_editor() {
  local file=$1
  "$korbelt" "$file" >"$work/$(basename "$file").log" 2>&1 &
  pids+=($!)
  local window=""
  # A loaded machine (the other tests run beside this one) can take long to start it.
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name "$(basename "$file")" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "the editor on $file did not show its window; it said: $(cat "$work/$(basename "$file").log")"
  echo "$window"
}

keys() {
  local window=$1
  shift
  xdotool windowactivate --sync "$window"
  sleep 0.5
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.5
  done
}

frame_line() { "$tool" info "$1" | grep "^frame $2:"; }
frame_count() { "$tool" info "$1" | sed -n 's/^frames: //p'; }
has_frames() { [ "$(frame_count "$1")" = "$2" ]; }
clipboard_offers() { xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx "$1"; }

# Pastes into the editor showing FILE and saves it, until FILE holds COUNT frames.
# On a busy machine the editor may see the clipboard change after the keys
# arrive (its paste command is then still disabled): one more try covers that.
paste_and_save() {
  local window=$1 file=$2 count=$3
  for _ in 1 2; do
    keys "$window" ctrl+v ctrl+s
    if wait_for has_frames "$file" "$count"; then return 0; fi
    [ "$(frame_count "$file")" = "$((count - 1))" ] || break
  done
  return 1
}

cp "$data/clip-source.gif" "$work/first.gif"
cp "$data/clip-source.gif" "$work/second.gif"
first=$(start_editor "$work/first.gif")
second=$(start_editor "$work/second.gif")

# 1. Copy frame 0 in the first editor, paste it in the second and save there.
keys "$first" ctrl+c
wait_for clipboard_offers image/png || fail "the first editor's copy is not on the clipboard"
paste_and_save "$second" "$work/second.gif" 3 ||
  fail "the pasted frame was not saved: $(frame_count "$work/second.gif") frames"
# A pasted frame keeps its colours in a table of its own, so only that field may differ.
without_table() { sed 's/, local palette [a-z]*//'; }
pasted=$(frame_line "$work/second.gif" 2 | without_table)
expected=$(frame_line "$work/first.gif" 0 | sed 's/^frame 0:/frame 2:/' | without_table)
[ "$pasted" = "$expected" ] || fail "the pasted frame differs from the copied one:
  copied: $expected
  pasted: $pasted"
echo "ok: frame copied between editors: $pasted"

# 2. A PNG that another program offers pastes as a new last frame.
xclip -selection clipboard -t image/png -i "$data/pic.png"
wait_for clipboard_offers image/png || fail "xclip did not take the clipboard"
paste_and_save "$second" "$work/second.gif" 4 || fail "the PNG was not pasted: $(frame_count "$work/second.gif") frames"
frame_line "$work/second.gif" 3 | grep -q "7 x 5 at (0, 0), delay 0 ms" ||
  fail "the PNG frame is not 7 x 5 with default properties: $(frame_line "$work/second.gif" 3)"
"$tool" frames "$work/second.gif" "$work/second-frames" >/dev/null
differing=$(compare -metric AE "$data/pic.png" "$work/second-frames/0003.png" null: 2>&1 || true)
[ "$differing" = "0" ] || fail "the PNG frame's pixels differ from the PNG in $differing places"
echo "ok: PNG from another program pasted as frame 3"

# 3. A frame copied in the editor comes out of another program as a PNG of it.
keys "$first" ctrl+c
wait_for sh -c "xclip -o -selection clipboard -t TARGETS | grep -q x-korbelt"
xclip -o -selection clipboard -t image/png >"$work/out.png"
identify "$work/out.png" | grep -q "PNG 16x12" || fail "the clipboard's PNG is not the 16 x 12 frame: $(identify "$work/out.png")"
"$tool" frames "$work/first.gif" "$work/first-frames" >/dev/null
differing=$(compare -metric AE "$work/first-frames/0000.png" "$work/out.png" null: 2>&1 || true)
[ "$differing" = "0" ] || fail "the clipboard's PNG differs from the frame in $differing places"
echo "ok: the copied frame reads as a PNG in another program"
