#!/usr/bin/env bash
# The program outside a desktop session and asked for its usage or version: one line and status 1
# without a display, usage and version on stdout with status 0 and no window (there is no display
# to make one on).
set -uo pipefail
program=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the program without any display plus the given environment; its status in $status.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
    XDG_RUNTIME_DIR="$root" "$@" >"$root/out" 2>"$root/err"
  status=$?
}
lines() { wc -l <"$1" | tr -d ' '; }

for display in "" "DISPLAY=:987" "WAYLAND_DISPLAY=wayland-987"; do
  # shellcheck disable=SC2086
  run $display "$program"
  [ "$status" = 1 ] || fail "${display:-no display}: status $status: $(cat "$root/err")"
  [ "$(lines "$root/err")" = 1 ] || fail "${display:-no display}: not one line: $(cat "$root/err")"
  grep -q '需要图形桌面会话（X11，或通过 XWayland 的 Wayland）' "$root/err" || fail "${display:-no display}: $(cat "$root/err")"
  [ ! -s "$root/out" ] || fail "${display:-no display}: wrote on stdout: $(cat "$root/out")"
done

for option in --help -h; do
  run "$program" "$option"
  [ "$status" = 0 ] || fail "$option: status $status: $(cat "$root/err")"
  [ ! -s "$root/err" ] || fail "$option: $(cat "$root/err")"
  head -n 1 "$root/out" | grep -qx '用法：focusdesk \[选项\]' || fail "$option: $(cat "$root/out")"
  grep -q -- '--version' "$root/out" || fail "$option: no --version in $(cat "$root/out")"
done

run "$program" --version
[ "$status" = 0 ] || fail "--version: status $status"
grep -qx 'FocusDesk [0-9][0-9.]*' "$root/out" || fail "--version: $(cat "$root/out")"
[ "$(lines "$root/out")" = 1 ] || fail "--version: $(cat "$root/out")"
[ ! -s "$root/err" ] || fail "--version: $(cat "$root/err")"
echo "command line: ok"
