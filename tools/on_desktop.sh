#!/usr/bin/env bash
# Runs a command on a desktop of its own: an X server (Xvfb) with a window manager (openbox), as a
# person has one, and the command's windows on Qt's X11 platform. Each run gets its own display,
# so tests run side by side never take each other's focus. A desktop that cannot be started fails
# the run with the reason; the command never falls back to another platform. A command that fails
# is followed by the X server's and the window manager's state (running, or their end and how) and
# their logs, so that a desktop that broke under it says why.
#
#   tools/on_desktop.sh <command> [arguments...]
set -uo pipefail

if [ "$#" -eq 0 ]; then
  echo "on_desktop.sh: no command given" >&2
  exit 2
fi

fail() {
  echo "on_desktop.sh: $*" >&2
  exit 3
}

for program in Xvfb openbox; do
  command -v "$program" >/dev/null 2>&1 ||
    fail "$program is not installed (tools/setup.sh installs it: packages xvfb and openbox)"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/pel-desktop.XXXXXX")" || fail "no temporary folder for the desktop"
xvfb_pid=""
wm_pid=""
finish() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

# Seconds to wait for the server and the window manager: far above what a loaded machine needs.
patience="${PEL_DESKTOP_WAIT:-60}"

# The server picks a free display itself and writes its number once it accepts clients. Its keys
# do not repeat: a key the tests press through it is let go at once, but a loaded machine may hold
# the pressing tool back longer than the repeat delay, and the key would come twice.
mkfifo "$work/display" || fail "no pipe for the display number"
Xvfb -displayfd 3 -r -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=""
if ! read -r -t "$patience" display <"$work/display" || [ -z "$display" ]; then
  fail "the X server (Xvfb) did not start: $(tail -n 3 "$work/xvfb.log" 2>/dev/null | tr '\n' ' ')"
fi
export DISPLAY=":$display"

# openbox runs its start-up command once it manages the screen.
openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wm_pid=$!
waited=0
until [ -e "$work/wm-ready" ]; do
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    fail "the window manager (openbox) did not start on $DISPLAY: $(tail -n 3 "$work/openbox.log" | tr '\n' ' ')"
  fi
  if [ "$waited" -ge "$((patience * 10))" ]; then
    fail "the window manager (openbox) did not take $DISPLAY within $patience s"
  fi
  sleep 0.1
  waited=$((waited + 1))
done

# What became of a process of the desktop (`state`): still running, or its end and how. Run in
# this shell, not a subshell: only this shell can wait for its children.
state_of() {
  local pid="$1" status
  if kill -0 "$pid" 2>/dev/null; then
    state="still running"
    return
  fi
  wait "$pid" 2>/dev/null
  status=$?
  if [ "$status" -gt 128 ]; then
    state="ended by signal $((status - 128)) ($(kill -l "$((status - 128))" 2>/dev/null || echo unknown))"
  else
    state="ended with status $status"
  fi
}

tell_process() { # <what> <pid> <log>
  state_of "$2"
  echo "on_desktop.sh: $1 (pid $2): $state"
  if [ -s "$3" ]; then
    echo "on_desktop.sh: its log (the last 60 lines):"
    tail -n 60 "$3" | sed 's/^/  | /'
  else
    echo "on_desktop.sh: its log is empty"
  fi
}

# A failed command may have failed with its desktop (a server that died takes its clients'
# connections with it): the server's and the window manager's state and logs say whether it did.
tell_desktop() {
  echo "on_desktop.sh: the command failed (status $1) on $DISPLAY; its desktop:"
  tell_process "the X server (Xvfb)" "$xvfb_pid" "$work/xvfb.log"
  tell_process "the window manager (openbox)" "$wm_pid" "$work/openbox.log"
}

export QT_QPA_PLATFORM=xcb
"$@"
status=$?
[ "$status" -eq 0 ] || tell_desktop "$status" >&2
exit "$status"
