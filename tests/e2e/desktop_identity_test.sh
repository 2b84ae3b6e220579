#!/usr/bin/env bash
# The real window as an X11 desktop (Xvfb) sees it: its class, which docks
# match against the desktop entry's StartupWMClass, and its icon, at every size
# the build renders for the theme.
# Usage: desktop_identity_test.sh LOOMTUNE DESKTOP_ENTRY ICON_THEME_DIR OUTPUT_DIR
set -euo pipefail

loomtune=$1
entry=$2
theme=$3
output_dir=$4

# shellcheck source=desktop_session.sh
. "$(dirname "$0")/desktop_session.sh"

fail() {
  echo "FAILED: $*" >&2
  cp "$work/player.log" "$output_dir/desktop-identity-failure-player.log" 2>/dev/null || true
  exit 1
}

start_display
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$loomtune" >"$work/player.log" 2>&1 &
player_pid=$!
find_main_window

wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wanted" ] || fail "the desktop entry has no StartupWMClass"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
[ "$class" = "$wanted" ] || fail "the window's class is '$class', the desktop entry's StartupWMClass '$wanted'"

# The sizes in _NET_WM_ICON, as WIDTHxHEIGHT like the theme's folders.
icon_sizes() {
  xprop -len 100000000 -id "$window" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | sort -n
}
theme_sizes=$(find "$theme" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort -n)
[ -n "$theme_sizes" ] || fail "the build rendered no icon into $theme"
wait_until 10 test "$(icon_sizes)" = "$theme_sizes" ||
  fail "the window's icon has the sizes $(icon_sizes | tr '\n' ' '), the theme $(tr '\n' ' ' <<<"$theme_sizes")"
echo "the window's class is the desktop entry's, and its icon has every theme size"
