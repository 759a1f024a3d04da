#!/usr/bin/env bash
# Runs a command on a private Xvfb display with the openbox window manager. The screen is
# 1600x1000 unless FOCUSDESK_X_SCREEN names another (WIDTHxHEIGHTxDEPTH).
set -euo pipefail
exec xvfb-run --auto-servernum --server-args="-screen 0 ${FOCUSDESK_X_SCREEN:-1600x1000x24}" \
  bash -c 'openbox >/dev/null 2>&1 & wm=$!; sleep 1; QT_QPA_PLATFORM=xcb "$@"; status=$?; kill $wm 2>/dev/null || true; exit $status' _ "$@"
