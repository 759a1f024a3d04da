# shellcheck shell=bash
# Sourced by the benchmarks that run the application: `root`, a temporary folder, and a private Xvfb
# display (DISPLAY set, no desktop bus; with "openbox", that window manager on it), all gone when the
# script exits, with the application's process `app_pid` and a fake service's `service_pid` if set then.
#   . bench/private_display.sh <name> <width>x<height> [openbox]
root=$(mktemp -d "${FOCUSDESK_BENCH_DIR:-${TMPDIR:-/tmp}}/focusdesk-$1.XXXXXX")
xvfb_pid=""
wm_pid=""
app_pid=""
service_pid=""
cleanup() {
  for pid in "$app_pid" "$service_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$root"
}
trap cleanup EXIT

exec 3< <(Xvfb -displayfd 1 -screen 0 "$2x24" -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
read -r _ xvfb_pid <&3
read -r display <&3
export DISPLAY=":$display" DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" QT_QPA_PLATFORM=xcb
if [ "${3:-}" = openbox ]; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi
# A desktop's screen is drawn before any application starts; a fresh Xvfb's is memory never
# written, and the first window drawn on it would wait for the server to fault it in (a wait at
# the window's showing that is none of the application's).
xsetroot -solid '#303030'

# A fresh home for the application: its data folder, settings and runtime folders.
fresh_home() { mkdir -m 0700 -p "$1/data/FocusDesk" "$1/config" "$1/runtime"; }
# Runs a command with `home` as the user's home; as a background job, `in_home <home> exec <command>`
# makes `$!` the command's own process.
in_home() {
  local home=$1
  shift
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" "$@"
}
