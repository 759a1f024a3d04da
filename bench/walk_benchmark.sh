#!/usr/bin/env bash
# The walk (walk_benchmark.cpp) on the generated two-year records file and on its first week, each
# in a fresh home whose data folder holds the file, on a private Xvfb display with the openbox
# window manager (a practice session's lock-down works with the window manager, as on a desktop).
# Prints each step and each figure against its goal; the goals are those of the two-year file.
#   walk_benchmark.sh <walk_benchmark> <make_records_file> [days...]     (default: 730 7)
# The member walk instead, each run against a fresh fake membership service (membership_service) on
# 127.0.0.1 that the walk signs in to, bringing the file into the empty account:
#   walk_benchmark.sh --member <membership_service> <walk_benchmark> <make_records_file> [days...]
#                                                                        (default: 100 730)
set -euo pipefail

service=""
if [ "${1:-}" = --member ]; then
  service=$2
  shift 2
fi
walk=$1
maker=$2
shift 2
runs=("$@")
if [ "${#runs[@]}" -eq 0 ]; then
  if [ -n "$service" ]; then runs=(100 730); else runs=(730 7); fi
fi
# shellcheck source=bench/private_display.sh
. "$(dirname "$0")/private_display.sh" walk 1600x1000 openbox

# Starts a fresh membership service; sets `service_pid` and `endpoint`, its address.
start_service() {
  "$service" >"$root/service" &
  service_pid=$!
  until [ -s "$root/service" ]; do
    kill -0 "$service_pid" 2>/dev/null || { echo "the membership service ended before it served" >&2; exit 1; }
    sleep 0.1
  done
  endpoint=$(head -n 1 "$root/service")
}

stop_service() {
  kill "$service_pid"
  wait "$service_pid" 2>/dev/null || true
  service_pid=""
}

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
  arguments=()
  kind=Walk
  if [ -n "$service" ]; then
    start_service
    arguments=(--member "$endpoint")
    kind="Member walk"
  fi
  printf '\n%s on %d days of records (%.2f MB); load average before: %s\n' "$kind" "$days" \
    "$(awk -v s="$(stat -c %s "$records")" 'BEGIN {print s / 1e6}')" "$(cut -d ' ' -f 1-3 /proc/loadavg)"
  started=$SECONDS
  if ! in_home "$home" "$walk" "${arguments[@]}"; then
    echo "the walk on $days days of records failed" >&2
    status=1
  fi
  printf 'load average after: %s; the walk took %d s\n' "$(cut -d ' ' -f 1-3 /proc/loadavg)" "$((SECONDS - started))"
  if [ -n "$service" ]; then stop_service; fi
  rm -rf "$home"
done
exit "$status"
