#!/usr/bin/env bash
# The walk (walk_benchmark.cpp) on the generated two-year records file and on its first week, each
# in a fresh home whose data folder holds the file, on a private Xvfb display with the openbox
# window manager (a practice session's lock-down works with the window manager, as on a desktop).
# Prints each step and each figure against its goal; the goals are those of the two-year file.
#   walk_benchmark.sh <walk_benchmark> <make_records_file> [days...]     (default: 730 7)
set -euo pipefail

walk=$1
maker=$2
shift 2
runs=("$@")
[ "${#runs[@]}" -gt 0 ] || runs=(730 7)
# shellcheck source=bench/private_display.sh
. "$(dirname "$0")/private_display.sh" walk 1600x1000 openbox

status=0
for days in "${runs[@]}"; do
  home="$root/days-$days"
  fresh_home "$home"
  records="$home/data/FocusDesk/learning.json"
  "$maker" "$records" 2027 "$days" >/dev/null
  chmod 0600 "$records"
  # On disk before the walk, as a student's file is: otherwise the kernel writes the fresh file (and
  # whatever the build left) back during the walk, and the records' own flushes wait behind it.
  sync
  printf '\nWalk on %d days of records (%.2f MB); load average before: %s\n' "$days" \
    "$(awk -v s="$(stat -c %s "$records")" 'BEGIN {print s / 1e6}')" "$(cut -d ' ' -f 1-3 /proc/loadavg)"
  if ! in_home "$home" "$walk"; then
    echo "the walk on $days days of records failed" >&2
    status=1
  fi
  printf 'load average after: %s\n' "$(cut -d ' ' -f 1-3 /proc/loadavg)"
  rm -rf "$home"
done
exit "$status"
