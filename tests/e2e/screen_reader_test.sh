#!/usr/bin/env bash
# The real loomtune in a real X window (Xvfb) as a screen reader meets it,
# through AT-SPI on an accessibility bus of the test's own (at-spi-bus-launcher
# on the test's private session bus): the twelve strip cells are push buttons
# named for their commands, each with a press action and its keys, insensitive
# where the command can do nothing; the slider, the list and the information
# text are named. Pressing the buttons through AT-SPI stops, plays and moves
# to the next song, as the media controls then tell. The pointer resting on
# a cell brings up a tooltip that names its command and its key.
# Usage: screen_reader_test.sh LOOMTUNE OUTPUT_DIR
set -euo pipefail

loomtune=$1
output_dir=$2
screen_reader=$(dirname "$0")/screen_reader.py
first_song=/usr/share/games/tecnoballz/musics/area1-game.mod
second_song=/usr/share/games/tecnoballz/musics/area2-game.mod

# shellcheck source=desktop_session.sh
. "$(dirname "$0")/desktop_session.sh"

fail() {
  echo "FAILED: $*" >&2
  import -window root "$output_dir/screen-reader-failure.png" 2>/dev/null || true
  cp "$work/player.log" "$output_dir/screen-reader-failure-player.log" 2>/dev/null || true
  cp "$work/tree" "$output_dir/screen-reader-failure-tree.txt" 2>/dev/null || true
  exit 1
}

# The accessibility bus is the session's: the launcher serves org.a11y.Bus on
# the private session bus and ends its own bus daemon with itself. A screen
# reader that starts says so, and Qt then serves the window on that bus.
launcher_pid=
start_accessibility_bus() {
  mkdir -m 700 "$work/runtime"
  XDG_RUNTIME_DIR="$work/runtime" /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >"$work/launcher.log" 2>&1 &
  launcher_pid=$!
  trap '[ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null; cleanup' EXIT
  wait_until 20 gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress >/dev/null 2>&1 || fail "the accessibility bus did not start"
  # Newer launchers (AT-SPI 2.62) keep only IsEnabled, which a screen reader then sets.
  local property=ScreenReaderEnabled
  gdbus introspect --session --dest org.a11y.Bus --object-path /org/a11y/bus | grep -q " ScreenReaderEnabled " ||
    property=IsEnabled
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status "$property" "<true>" >/dev/null ||
    fail "could not say that a screen reader runs"
}

tree() { /usr/bin/python3 "$screen_reader" tree >"$work/tree" 2>"$work/tree.log"; }
has_line() { tree && grep -qxF "$1" "$work/tree"; }
press() { /usr/bin/python3 "$screen_reader" press "$1" || fail "no button '$1' to press"; }
status_is() { [ "$(playerctl --player=loomtune status 2>/dev/null)" = "$1" ]; }
title_is() { [ "$(playerctl --player=loomtune metadata xesam:title 2>/dev/null)" = "$1" ]; }

mkdir -p "$output_dir"
start_display
start_session_bus
start_accessibility_bus
SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=xcb \
  QT_ACCESSIBILITY=1 "$loomtune" "$first_song" "$second_song" >"$work/player.log" 2>&1 &
player_pid=$!
find_main_window
wait_until 20 status_is Playing || fail "the first song does not play"

# The first of two songs plays: there is no previous entry, and nothing above the first to move up.
buttons=(
  "3|push button|Play|sensitive|Press=X"
  "3|push button|Stop and rewind|sensitive|Press=C;V"
  "3|push button|Previous|insensitive|Press=Z"
  "3|push button|Next|sensitive|Press=B"
  "3|push button|Options|sensitive|Press=Ctrl+P"
  "3|push button|Quit|sensitive|Press=Ctrl+Q"
  "3|push button|Open play list|sensitive|Press=Ctrl+O"
  "3|push button|Save play list|sensitive|Press=Ctrl+S"
  "3|push button|Add|sensitive|Press=Insert"
  "3|push button|Remove|sensitive|Press=Delete"
  "3|push button|Move up|insensitive|Press=Alt+Up"
  "3|push button|Move down|sensitive|Press=Alt+Down"
)
wait_until 20 has_line "${buttons[0]}" || fail "no Play button on the accessibility bus: $(cat "$work/tree.log")"
for button in "${buttons[@]}"; do
  grep -qxF "$button" "$work/tree" || fail "no '$button'"
done
[ "$(grep -c "|push button|" "$work/tree")" -eq 12 ] || fail "not twelve push buttons"
grep -q "^2|slider|Song position|" "$work/tree" || fail "the slider is not named"
grep -q "^2|list|Play list" "$work/tree" || fail "the list is not named"
grep -qxF "3|list item|area2-game.mod|sensitive|Toggle=" "$work/tree" || fail "the list's entries are not read"
grep -q "^2|label|Module name: area1-game / Number of samples: " "$work/tree" || fail "the information text is not a label"

press "Stop and rewind"
wait_until 20 status_is Stopped || fail "pressing 'Stop and rewind' did not stop: $(playerctl --player=loomtune status)"
wait_until 20 has_line "3|push button|Stop and rewind|insensitive|Press=C;V" || fail "'Stop and rewind' stays sensitive"
press Play
wait_until 20 status_is Playing || fail "pressing 'Play' did not play"
press Next
wait_until 20 title_is area2-game || fail "pressing 'Next' did not play the next song: $(playerctl metadata)"
wait_until 20 has_line "3|push button|Next|insensitive|Press=B" || fail "'Next' stays sensitive on the last entry"

# The pointer rests on the play cell, then on the remove cell.
tooltip_is() { [ "$(/usr/bin/python3 "$screen_reader" tooltips)" = "$1" ]; }
point_at 20 232
point_at 28 236
point_at 30 238
wait_until 20 tooltip_is "Play (X)" || fail "no tooltip 'Play (X)' on the play cell: $(/usr/bin/python3 "$screen_reader" tooltips)"
import -window root "$output_dir/screen-reader-tooltip.png" 2>/dev/null || true
point_at 210 80
point_at 212 84
point_at 213 86
wait_until 20 tooltip_is "Remove (Delete)" || fail "no tooltip 'Remove (Delete)' on the remove cell"

press Quit
expect_player_exit "pressing 'Quit'"
echo "screen reader test passed"
