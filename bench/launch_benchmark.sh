#!/usr/bin/env bash
# First window and memory at launch with the two-year records file: starts the real focusdesk under
# a private Xvfb with a fresh home whose data folder holds the generated file, and times exec to the
# main window being mapped (viewable). Peak resident memory (VmHWM) is read once the window is up and
# the launch has settled. Goals: window within 0.5 s, peak memory within 1.6 times the file.
#   launch_benchmark.sh <focusdesk> <make_records_file> [runs]
set -euo pipefail

app=$1
maker=$2
runs=${3:-3}
root=$(mktemp -d "${FOCUSDESK_BENCH_DIR:-${TMPDIR:-/tmp}}/focusdesk-launch.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

mkdir -m 0700 -p "$root/data/FocusDesk" "$root/config" "$root/runtime"
"$maker" "$root/data/FocusDesk/learning.json" >/dev/null
chmod 0600 "$root/data/FocusDesk/learning.json"
size=$(stat -c %s "$root/data/FocusDesk/learning.json")

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
read -r _ xvfb_pid <&3
read -r display <&3
export DISPLAY=":$display" HOME="$root" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
  XDG_RUNTIME_DIR="$root/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" QT_QPA_PLATFORM=xcb

now() { date +%s.%N; }
windows=()
peaks=()
for ((run = 1; run <= runs; run++)); do
  start=$(now)
  "$app" >/dev/null 2>&1 &
  app_pid=$!
  until xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; do
    kill -0 "$app_pid" 2>/dev/null || { echo "focusdesk ended before its window appeared" >&2; exit 1; }
    sleep 0.01
  done
  mapped=$(now)
  sleep 2 # the launch settles (first save, first views)
  peak=$(awk '/VmHWM/ {print $2 * 1024}' "/proc/$app_pid/status")
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  windows+=("$(awk -v a="$mapped" -v b="$start" 'BEGIN {print a - b}')")
  peaks+=("$peak")
done

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
window=$(median "${windows[@]}")
peak=$(median "${peaks[@]}")
verdict() { awk -v v="$1" -v goal="$2" 'BEGIN {print (v <= goal ? "met" : "missed")}'; }
ratio=$(awk -v p="$peak" -v s="$size" 'BEGIN {print p / s}')
printf 'records file: %.2f MB; runs: %d\n' "$(awk -v s="$size" 'BEGIN {print s / 1e6}')" "$runs"
printf 'FirstWindow (median) = %.3f s (goal: at most 0.500 s): %s\n' "$window" "$(verdict "$window" 0.5)"
printf 'PeakMemory / FileSize (median) = %.2f (%.0f MB; goal: at most 1.60): %s\n' "$ratio" \
  "$(awk -v p="$peak" 'BEGIN {print p / 1e6}')" "$(verdict "$ratio" 1.6)"
