#!/usr/bin/env bash
# Runs a command on a private Xvfb display with the openbox window manager. The screen is
# 1600x1000 unless FOCUSDESK_X_SCREEN names another (WIDTHxHEIGHTxDEPTH).
set -euo pipefail
exec xvfb-run --auto-servernum --server-args="-screen 0 ${FOCUSDESK_X_SCREEN:-1600x1000x24}" \
  bash -c '
openbox >/dev/null 2>&1 & wm=$!
# The command starts once openbox manages the screen (it then names itself on the root window),
# however long a loaded machine takes to start it.
for _ in $(seq 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 $wm 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.1
done
QT_QPA_PLATFORM=xcb "$@"; status=$?; kill $wm 2>/dev/null || true; exit $status' _ "$@"
