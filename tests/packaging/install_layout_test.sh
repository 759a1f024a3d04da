#!/usr/bin/env bash
# Installs the build into a scratch root and checks the program, desktop entry and icon are where
# a Linux desktop looks for them.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$root/usr/bin/focusdesk" ] || fail "no executable usr/bin/focusdesk"
entry="$root/usr/share/applications/focusdesk.desktop"
[ -f "$entry" ] || fail "no desktop entry"
icon="$root/usr/share/icons/hicolor/scalable/apps/focusdesk.svg"
[ -s "$icon" ] || fail "no icon"
grep -q '<svg' "$icon" || fail "the icon is no SVG"

[ "$(head -n 1 "$entry")" = "[Desktop Entry]" ] || fail "entry does not start with its group"
for line in 'Type=Application' 'Exec=focusdesk' 'Icon=focusdesk' 'Terminal=false' 'Name=FocusDesk' \
            'Name[zh_CN]=FocusDesk 专注刷题'; do
  grep -qxF "$line" "$entry" || fail "desktop entry lacks: $line"
done
grep -qE '^Categories=([A-Za-z]+;)+$' "$entry" || fail "desktop entry categories"
# The program the entry starts is the one installed, and the entry's icon name is the icon's file.
exec_name=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec names no installed program"
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ "$(basename "$icon" .svg)" = "$icon_name" ] || fail "Icon names no installed icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
echo "installed layout ok"
