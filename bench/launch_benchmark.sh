#!/usr/bin/env bash
# First window and memory at launch with the two-year records file: starts the real focusdesk under
# a private Xvfb with a fresh home whose data folder holds the generated file, and times exec to the
# main window being mapped (viewable). The same is timed with an empty data folder for comparison.
# Peak resident memory (VmHWM) is read once the launch has settled: the records read and installed,
# the process idle. Goals: window within 0.5 s, peak memory within 1.6 times the file.
#   launch_benchmark.sh <focusdesk> <make_records_file> [runs]
set -euo pipefail

app=$1
maker=$2
runs=${3:-3}
# shellcheck source=bench/private_display.sh
. "$(dirname "$0")/private_display.sh" launch 1280x800

for home in "$root/full" "$root/empty"; do fresh_home "$home"; done
"$maker" "$root/full/data/FocusDesk/learning.json" >/dev/null
chmod 0600 "$root/full/data/FocusDesk/learning.json"
# On disk before the launches, as a student's file is (see walk_benchmark.sh).
sync
size=$(stat -c %s "$root/full/data/FocusDesk/learning.json")

now() { date +%s.%N; }
# CPU ticks (user + system) the process has used so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One launch on `home`: sets `window` to the seconds from exec to the mapped window and, asked for
# `peak`, `peak` to the peak resident bytes once the process has used no CPU for a second (at most a
# minute after the window).
launch() {
  local home=$1 measure_peak=$2 start mapped before after quiet=0 waited=0
  start=$(now)
  in_home "$home" exec "$app" >/dev/null 2>&1 &
  app_pid=$!
  until xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; do
    kill -0 "$app_pid" 2>/dev/null || { echo "focusdesk ended before its window appeared" >&2; exit 1; }
    sleep 0.01
  done
  mapped=$(now)
  window=$(awk -v a="$mapped" -v b="$start" 'BEGIN {print a - b}')
  if [ "$measure_peak" = peak ]; then
    before=$(ticks "$app_pid")
    while [ "$quiet" -lt 2 ] && [ "$waited" -lt 120 ]; do
      sleep 0.5
      waited=$((waited + 1))
      after=$(ticks "$app_pid")
      if [ "$((after - before))" -le 1 ]; then quiet=$((quiet + 1)); else quiet=0; fi
      before=$after
    done
    peak=$(awk '/VmHWM/ {print $2 * 1024}' "/proc/$app_pid/status")
  fi
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

windows=()
peaks=()
empties=()
for ((run = 1; run <= runs; run++)); do
  launch "$root/full" peak
  windows+=("$window")
  peaks+=("$peak")
  launch "$root/empty" none
  empties+=("$window")
done

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
window=$(median "${windows[@]}")
empty=$(median "${empties[@]}")
peak=$(median "${peaks[@]}")
verdict() { awk -v v="$1" -v goal="$2" 'BEGIN {print (v <= goal ? "met" : "missed")}'; }
ratio=$(awk -v p="$peak" -v s="$size" 'BEGIN {print p / s}')
printf 'records file: %.2f MB; runs: %d; load average: %s\n' "$(awk -v s="$size" 'BEGIN {print s / 1e6}')" "$runs" \
  "$(cut -d ' ' -f 1-3 /proc/loadavg)"
printf 'FirstWindow (median) = %.3f s (goal: at most 0.500 s): %s\n' "$window" "$(verdict "$window" 0.5)"
printf 'FirstWindow without records (median) = %.3f s (for comparison)\n' "$empty"
printf 'PeakMemory / FileSize (median) = %.2f (%.0f MB; goal: at most 1.60): %s\n' "$ratio" \
  "$(awk -v p="$peak" 'BEGIN {print p / 1e6}')" "$(verdict "$ratio" 1.6)"
