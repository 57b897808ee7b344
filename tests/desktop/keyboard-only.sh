#!/usr/bin/env bash
# The editor driven by the keyboard alone, as a user without a mouse drives it,
# in English and in Russian: open a file (Ctrl+O, typing its name), delete a
# frame (Del), save under another name (Ctrl+Shift+S) and open Options through
# the menu bar's mnemonics (Alt and the letters the language file marks).
#
# Usage: keyboard-only.sh KORBELT KORBELT_TOOL [SCREENSHOT_DIR]
# With SCREENSHOT_DIR, the menu opened by its mnemonic is saved there as
# menu-mnemonic-<language>.png.
set -euo pipefail

korbelt=$(realpath "$1")
tool=$(realpath "$2")
shots=${3:+$(realpath "$3")}
data=$(cd "$(dirname "$0")/../data/desktop" && pwd)

if [ -z "${KORBELT_INSIDE_XVFB:-}" ]; then
  export KORBELT_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

. "$(dirname "$0")/window-session.sh"

press() {
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.6
  done
}
visible_window() { xdotool search --onlyvisible --name "$1" | head -1; }
# A window titled exactly so, compared as text: xdotool's own pattern matching
# does not reliably match titles outside ASCII.
titled() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | grep -qFx "$1"; }
# The number of visible titled windows: a dialog over the main window makes it 2.
windows_shown() { xdotool search --onlyvisible --name . 2>/dev/null | wc -l; }
dialog_open() { [ "$(windows_shown)" -ge 2 ]; }
frame_count() { "$tool" info "$1" | sed -n 's/^frames: //p'; }
has_frames() { [ "$(frame_count "$1")" = "$2" ]; }

# language, the mnemonic of "Project", of "Options", the Options window's title, and the
# desktop's locale: the first start with no language chosen speaks the desktop's.
run_in() {
  local language=$1 project=$2 options=$3 title=$4 locale=$5
  export XDG_CONFIG_HOME="$work/config-$language"
  unset LANGUAGE LC_ALL LC_MESSAGES
  cp "$data/clip-source.gif" "$work/in-$language.gif"
  local before
  before=$(frame_count "$work/in-$language.gif")

  LANG=$locale "$korbelt" >"$work/$language.log" 2>&1 &
  pids+=($!)
  wait_for visible_window "Korbelt" || fail "$language: the editor did not show its window: $(cat "$work/$language.log")"
  local main
  main=$(visible_window "Korbelt")
  xdotool windowactivate --sync "$main"
  sleep 1

  # Open: the file dialog takes the typed name.
  press ctrl+o
  wait_for dialog_open || fail "$language: Ctrl+O showed no dialog"
  sleep 0.5
  xdotool type --delay 30 "$work/in-$language.gif"
  press Return
  wait_for visible_window "in-$language.gif" || fail "$language: the file did not open"
  xdotool windowactivate --sync "$main"
  sleep 0.5

  # Delete the current frame, save under another name.
  wait_for sh -c '[ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -lt 2 ]'
  press Delete ctrl+shift+s
  wait_for dialog_open || fail "$language: Ctrl+Shift+S showed no dialog"
  sleep 0.5
  xdotool type --delay 30 "$work/out-$language.gif"
  press Return
  wait_for has_frames "$work/out-$language.gif" "$((before - 1))" ||
    fail "$language: the saved file has $(frame_count "$work/out-$language.gif" 2>/dev/null) frames, not $((before - 1))"

  # Options through the menu bar's mnemonics. A loaded machine may take the
  # second key before the menu is up: then the menu is closed and asked again.
  local opened=0
  for attempt in 1 2 3; do
    xdotool windowactivate --sync "$main"
    sleep 0.5
    press "alt+$project"
    if [ -n "$shots" ] && [ "$attempt" -eq 1 ]; then
      sleep 0.5
      local X Y
      eval "$(xdotool getwindowgeometry --shell "$main")"
      import -window root -crop "760x420+$((X > 8 ? X - 8 : 0))+$((Y > 40 ? Y - 40 : 0))" \
        "$shots/menu-mnemonic-$(echo "$language" | tr 'A-Z' 'a-z').png"
    fi
    sleep 0.5
    press "$options"
    for _ in $(seq 50); do
      if titled "$title"; then opened=1; break; fi
      sleep 0.1
    done
    [ "$opened" -eq 1 ] && break
    press Escape Escape
  done
  [ "$opened" -eq 1 ] ||
    fail "$language: Options did not open through alt+$project, $options; the windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  echo "ok: $language: opened, deleted a frame, saved as, opened Options by the keyboard alone"
  kill "${pids[-1]}" 2>/dev/null || true
}

run_in EN p o "Options" C.UTF-8
run_in RUS Cyrillic_er Cyrillic_en "Настройки" ru_RU.UTF-8
