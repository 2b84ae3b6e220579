#!/usr/bin/env bash
# The real loomtune in a real X window (Xvfb): the pointer resting on the
# information text, which shows a song name too long for it cut with "…",
# brings up the tooltip with the whole text, and it goes once the pointer
# leaves. Once the song's length is measured (it is then in the cache), the
# pointer resting on its list entry brings up the entry's tooltip.
# Usage: information_tooltip_test.sh LOOMTUNE WRITE_SHORT_SONGS OUTPUT_DIR
set -euo pipefail

loomtune=$1
write_short_songs=$2
output_dir=$3

# shellcheck source=desktop_session.sh
. "$(dirname "$0")/desktop_session.sh"

fail() {
  echo "FAILED: $*" >&2
  import -window root "$output_dir/information-tooltip-failure.png" 2>/dev/null || true
  cp "$work/player.log" "$output_dir/information-tooltip-failure-player.log" 2>/dev/null || true
  exit 1
}

# A window of the player's besides the main window: the tooltip.
other_window() { xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | grep -vxF "$window" | head -n 1; }
tooltip_shown() { [ -n "$(other_window)" ]; }
tooltip_gone() { ! tooltip_shown; }

mkdir -p "$output_dir" "$work/modules"
"$write_short_songs" "$work/modules" || fail "could not write the test songs"
start_display
SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=xcb \
  "$loomtune" "$work/modules/long-name.s3m" >"$work/player.log" 2>&1 &
player_pid=$!
find_main_window
wait_for_focus "$window"

# The pointer moves onto the text and rests there; Qt asks for the tooltip
# once it has rested a while after a move inside the label.
point_at 30 230
point_at 118 168
point_at 120 170
wait_until 20 tooltip_shown || fail "no tooltip while the pointer rests on the information text"
tooltip=$(other_window)
eval "$(xdotool getwindowgeometry --shell "$tooltip")"
import -window root "$output_dir/information-tooltip.png" 2>/dev/null || true
[ "$X" -ge "$window_x" ] && [ "$Y" -ge "$((window_y + 150))" ] || fail "the window shown at $X,$Y is not the tooltip"

point_at 30 250
point_at 30 252
wait_until 20 tooltip_gone || fail "the tooltip stayed after the pointer left the text"

measured() { grep -qF "$work/modules/long-name.s3m" "$work/cache/loomtune/song-lengths.json" 2>/dev/null; }
wait_until 20 measured || fail "the song's length is not in the cache"
point_at 60 40
point_at 60 20
point_at 62 22
wait_until 20 tooltip_shown || fail "no tooltip while the pointer rests on the measured list entry"
eval "$(xdotool getwindowgeometry --shell "$(other_window)")"
[ "$X" -ge "$window_x" ] && [ "$Y" -lt "$((window_y + 100))" ] || fail "the window shown at $X,$Y is not the entry's tooltip"
echo "information tooltip test passed"
