# Sourced by the desktop tests once they run inside Xvfb: a private folder
# ($work, removed at the end with every program started into $pids), the XDG
# folders in it, Qt on X11, fail and wait_for, and a window manager that is
# ready before any window is mapped.

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Waits up to 40 s for a command to succeed.
wait_for() {
  for _ in $(seq 400); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The window manager names itself on the root window before it manages
# windows; a window mapped in between is never framed nor shown. Its start-up
# command runs once it is ready.
openbox --startup "touch $work/window-manager-ready" >/dev/null 2>&1 &
pids+=($!)
wait_for test -e "$work/window-manager-ready" || fail "the window manager did not start"
