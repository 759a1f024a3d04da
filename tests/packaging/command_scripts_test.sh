#!/usr/bin/env bash
# The README's commands: `scripts/run` builds only the application, and both it and `scripts/test` take
# their job count from FOCUSDESK_JOBS. Runs copies of the scripts with cmake, ctest and the package
# installer replaced by stand-ins that note how they were called.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$root/tree/scripts" "$root/bin"
cp "$source/scripts/run" "$source/scripts/test" "$root/tree/scripts/"
printf '#!/bin/sh\n' > "$root/tree/scripts/install-deps"
for tool in cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$root" > "$root/bin/$tool"
done
# The program the run script starts.
mkdir -p "$root/tree/build/release/learnapp"
printf '#!/bin/sh\necho "focusdesk" >> "%s/calls"\n' "$root" > "$root/tree/build/release/learnapp/focusdesk"
chmod +x "$root/tree/scripts/"* "$root/bin/"* "$root/tree/build/release/learnapp/focusdesk"

PATH="$root/bin:$PATH" FOCUSDESK_JOBS=2 "$root/tree/scripts/run"
grep -q -- '-DFOCUSDESK_TESTS=OFF' "$root/calls" || fail "run configures the tests"
build=$(grep '^cmake --build' "$root/calls") || fail "run builds nothing"
[[ $build == *"--parallel 2 "* ]] || fail "run ignores FOCUSDESK_JOBS: $build"
[[ $build == *"--target focusdesk"* ]] || fail "run builds more than the application: $build"
[ "$(tail -n 1 "$root/calls")" = "focusdesk" ] || fail "run does not start the application"

: > "$root/calls"
PATH="$root/bin:$PATH" FOCUSDESK_JOBS=3 "$root/tree/scripts/test"
grep -q '^cmake --build build/test --parallel 3$' "$root/calls" || fail "test ignores FOCUSDESK_JOBS when building"
grep -q '^ctest .*--parallel 3' "$root/calls" || fail "test ignores FOCUSDESK_JOBS when testing"

: > "$root/calls"
PATH="$root/bin:$PATH" env -u FOCUSDESK_JOBS "$root/tree/scripts/run"
grep -q -- "--parallel $(nproc) " "$root/calls" || fail "run does not default to one job per processor"
echo "ok"
