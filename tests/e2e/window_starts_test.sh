#!/usr/bin/env bash
# Starts and list edits heard through a private PulseAudio server, on the real
# loomtune under Xvfb: a first start on a folder of more modules than the list
# holds plays at once, under the message that the list is full; and moving the
# playing entry with Alt+Down, the keyboard focus on the position slider,
# leaves its song going on where it was.
# Usage: window_starts_test.sh LOOMTUNE WRITE_TONE_SONGS PCM_CHECK OUTPUT_DIR
set -euo pipefail

loomtune=$1
write_tone_songs=$2
pcm_check=$3
output_dir=$4
name=window_starts

here=$(dirname "$0")
# shellcheck source=desktop_session.sh
. "$here/desktop_session.sh"
# shellcheck source=sound_servers.sh
. "$here/sound_servers.sh"
# shellcheck source=sound_server_player.sh
. "$here/sound_server_player.sh"

fail() {
  echo "FAILED ($name): $*" >&2
  keep_evidence "$output_dir" "$name"
  exit 1
}

export XDG_DATA_HOME=$work/data
recording=$work/recording.raw

# The main window and the message box over it both bear the program's name.
windows_shown() { xdotool search --onlyvisible --pid "$player_pid" --name '^Loomtune$' 2>/dev/null | wc -l; }
message_shown() { [ "$(windows_shown)" -ge 2 ]; }
message_gone() { [ "$(windows_shown)" -eq 1 ]; }

mkdir -p "$output_dir" "$work/songs" "$work/many"
"$write_tone_songs" "$work/songs" || fail "could not write the test songs"
for number in $(seq 100 159); do cp "$work/songs/low.mod" "$work/many/song$number.mod"; done
start_display
start_pulseaudio_server
start_recorder "$recording"

# Sixty modules: the first plays while the message is shown over the window.
from=$(recording_size "$recording")
SDL_AUDIODRIVER=pulseaudio XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "${player_priority[@]}" "$loomtune" \
  "$work/many" >"$work/player.log" 2>&1 &
player_pid=$!
wait_until 20 message_shown || fail "no message that the list is full"
wait_until 20 heard_for 1000 "$recording" "$from" || fail "nothing was heard while the message was shown"
message_shown || fail "the message closed by itself"
xdotool key Return
wait_until 20 message_gone || fail "the message stayed open"
find_main_window
click_transport_cell 5
expect_player_exit "stop cell after the folder of sixty"
echo "a first start on sixty modules played under the message that the list is full"

# low.mod sounds for 3.24 s. Moved down after 1.5 s of it, it is the last
# entry and nothing follows it; a song taken back to its start would sound
# 1.5 s longer.
from=$(recording_size "$recording")
start_player pulseaudio "$work/songs/low.mod" "$work/songs/high.mod"
wait_for_focus "$window"
wait_until 20 heard_for 1500 "$recording" "$from" || fail "nothing heard of low.mod"
xdotool key alt+Down
wait_until 20 recording_grew_past "$recording" $((from + 176400 * 8)) || fail "the recording stopped"
length=$(sound_length "$recording" "$from") || fail "nothing heard"
echo "low.mod moved down while it played: heard for $length ms"
if [ "$length" -lt 3000 ] || [ "$length" -gt 3600 ]; then fail "low.mod sounded for $length ms, not 3.24 s"; fi
click_transport_cell 5
expect_player_exit "stop cell after moving the playing entry"
echo "window starts test passed"
