#!/usr/bin/env bash
# Keeping the list and settings, in the real window under Xvfb: off, nothing
# is written; asked for in the window's popup menu, the list, its selection
# and the settings come back at the next start; a damaged settings file or
# kept list, and --no-restore, start as a first start and leave the files.
# Usage: kept_state_test.sh LOOMTUNE WRITE_TONE_SONGS PCM_CHECK OUTPUT_DIR
set -euo pipefail

loomtune=$1
write_tone_songs=$2
pcm_check=$3
output_dir=$4

here=$(dirname "$0")
# shellcheck source=desktop_session.sh
. "$here/desktop_session.sh"

fail() {
  echo "FAILED: $*" >&2
  mkdir -p "$output_dir"
  [ -n "${window:-}" ] && import -window root "$output_dir/kept-state-failure.png" 2>/dev/null
  cp "$work/player.log" "$output_dir/kept-state-failure-player.log" 2>/dev/null || true
  exit 1
}

export XDG_DATA_HOME=$work/data
settings=$work/config/loomtune/loomtune.ini
list=$XDG_DATA_HOME/loomtune/kept.mpl

start_player() {
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    "$loomtune" "$@" >"$work/player.log" 2>&1 &
  player_pid=$!
  find_main_window
  wait_for_focus "$window"
}

stop_player() {
  click_transport_cell 5
  expect_player_exit "stop cell"
}

add_song() { answer_dialog click_play_list_cell 12 "^Open MOD or similar file$" "$1"; }

# The popup menu opens under the pointer on the information text; its sound
# item $1 (from 1), below the strips' twelve commands, is picked with the
# keyboard, as a user without a mouse would (Down passes over the separators).
menu_shown() { xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | grep -qvxF "$window"; }
menu_gone() { ! menu_shown; }
pick_menu_item() {
  local attempt
  for attempt in 1 2 3; do
    point_at 100 175
    xdotool click 3
    wait_until 5 menu_shown && break
  done
  menu_shown || fail "no popup menu"
  for _ in $(seq $((12 + $1))); do xdotool key Down; done
  xdotool key Return
  wait_until 10 menu_gone || fail "the popup menu stayed open"
}

heard() { "$pcm_check" extent "$work/out.raw" >/dev/null 2>&1; }
setting() { sed -n "s/^$1=//p" "$settings" 2>/dev/null; }
# The window saves right after its menu has closed: these wait for the save.
setting_is() { [ "$(setting "$1")" = "$2" ]; }
list_kept_empty() { [ -e "$list" ] && [ ! -s "$list" ]; }

# "$work/songs/NAME" as a kept list holds it: the length byte, then the backslash path.
record() {
  local path=${1//\//\\}
  printf "\\$(printf '%03o' "${#path}")%s" "$path"
}

mkdir -p "$work/songs"
"$write_tone_songs" "$work/songs" || fail "could not write the test songs"
start_display

# Off: a list and a setting changed, and nothing of the program's is written.
start_player
add_song "$work/songs/low.mod"
pick_menu_item 2
stop_player
[ ! -e "$work/config/loomtune" ] || fail "settings were written with keeping off: $(ls -R "$work/config/loomtune")"
[ ! -e "$XDG_DATA_HOME/loomtune" ] || fail "a list was kept with keeping off"

# Asked for: kept at once, and again as the window ends.
start_player
add_song "$work/songs/low.mod"
add_song "$work/songs/high.mod"
pick_menu_item 4
wait_until 10 test -s "$settings" || fail "turning keeping on wrote no settings"
pick_menu_item 2
wait_until 10 setting_is interpolate true || fail "the changed setting was not kept: $(cat "$settings")"
click_list_entry 0
stop_player
cmp -s "$list" <(record "$work/songs/low.mod"; record "$work/songs/high.mod") ||
  fail "the kept list holds: $(od -c "$list" | head -n 5)"
[ "$(setting selection)" = 0 ] || fail "the selection kept is $(setting selection)"
cp "$settings" "$work/kept.ini"
cp "$list" "$work/kept.mpl"

# A new start: the first song, selected, plays at a tap on play; nothing played before.
start_player
[ ! -e "$work/out.raw" ] || ! heard || fail "a song played by itself"
click_transport_cell 0
wait_until 20 heard || fail "the kept list's selection did not play"
stop_player
cmp -s "$settings" "$work/kept.ini" || fail "the settings came back changed: $(cat "$settings")"
cmp -s "$list" "$work/kept.mpl" || fail "the list came back changed"

# --no-restore: a first start; turning keeping on shows it, as the empty list
# and the defaults are then kept.
start_player --no-restore
cmp -s "$settings" "$work/kept.ini" || fail "--no-restore changed the settings file"
pick_menu_item 4
wait_until 10 list_kept_empty || fail "--no-restore restored the list"
wait_until 10 setting_is interpolate false || fail "--no-restore restored the settings"
stop_player

# Damaged files: a first start that says so and leaves the file until the user keeps anew.
damaged_start() {
  start_player
  wait_until 10 grep -q "cannot be read; starting afresh" "$work/player.log" || fail "$1: nothing said"
  cmp -s "$2" "$work/damaged" || fail "$1: the damaged file was changed"
  pick_menu_item 4
  wait_until 10 list_kept_empty || fail "$1: a list was restored"
  wait_until 10 setting_is interpolate false || fail "$1: the settings were restored"
  stop_player
}
cp "$work/kept.ini" "$settings"
cp "$work/kept.mpl" "$list"
printf '[sound\nseparationPercent=4x\n' >"$settings"
cp "$settings" "$work/damaged"
damaged_start "damaged settings" "$settings"
cp "$work/kept.ini" "$settings"
head -c 7 "$work/kept.mpl" >"$list"
cp "$list" "$work/damaged"
damaged_start "damaged list" "$list"
echo "kept state test passed"
