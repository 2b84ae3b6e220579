#!/usr/bin/env bash
# The real loomtune under Xvfb, with SDL's pulseaudio backend, meets the faults
# of a real PulseAudio server in one run: the server is missing at start-up and
# appears later, its sink is suspended and resumed, the sink goes away in the
# middle of a song and comes back, and the server is stopped in the
# middle of a song and started again. A recorder on the server's sink says
# whether the player is heard.
# Usage: sound_server_faults_test.sh LOOMTUNE PCM_CHECK OUTPUT_DIR
set -euo pipefail

loomtune=$1
pcm_check=$2
output_dir=$3
real_module=/usr/share/games/tecnoballz/musics/tecnoballz.mod

here=$(dirname "$0")
# shellcheck source=desktop_session.sh
. "$here/desktop_session.sh"
# shellcheck source=sound_servers.sh
. "$here/sound_servers.sh"
# shellcheck source=sound_server_player.sh
. "$here/sound_server_player.sh"

step="start"
fail() {
  echo "FAILED (sound server faults, $step): $*" >&2
  keep_evidence "$output_dir" "sound-server-faults"
  exit 1
}

recording=$work/recording.raw
messages_seen=0

# The player's message boxes carry the caption of its main window.
message_boxes() { xdotool search --onlyvisible --name '^Loomtune$' 2>/dev/null | grep -vx "$window" || true; }
message_box_count() { message_boxes | grep -c . || true; }
message_box_shown() { [ "$(message_box_count)" -gt 0 ]; }

# Waits for the one message box that $1 brings, keeps its picture, and closes it.
expect_one_message() {
  wait_until 10 message_box_shown || fail "no message when $1"
  [ "$(message_box_count)" -eq 1 ] || fail "$(message_box_count) messages when $1"
  local box
  box=$(message_boxes)
  messages_seen=$((messages_seen + 1))
  import -window root "$output_dir/sound-server-faults-message-$messages_seen-$step.png"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) key Return
  wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Loomtune$' | grep -qx '$box'" ||
    fail "the message stayed open when $1"
}

expect_no_message() { [ "$(message_box_count)" -eq 0 ] || fail "a message when $1"; }

information_changed() { crop_of 12 160 189 40 information-now && crops_differ information-before information-now; }
# The slider's outline, without the colours that tell focus and the window's
# activation (a message box takes both away).
slider_outline() {
  crop_of 12 200 214 26 "$1"
  convert "$work/$1.png" -colorspace Gray -threshold 85% "$work/$1.png"
}
# The thumb stands where it stood when the song had just started: stopped as
# pause stops. A few pixels of the outline's edges may differ.
slider_back_at_start() {
  slider_outline slider-now
  [ "$(differing_pixels "$work/slider-at-start.png" "$work/slider-now.png")" -lt 20 ]
}
slider_moved() { ! slider_back_at_start; }

play_is_heard() { press_until_heard 0 "$recording" "$(recording_size "$recording")"; }

sink_state() { pactl list short sinks | awk -v sink="$test_sink" '$2 == sink { print $NF }'; }
sink_suspended() { [ "$(sink_state)" = SUSPENDED ]; }

mkdir -p "$output_dir"
start_display
start_session_bus

step="missing-at-start"
start_player pulseaudio
add_song "$real_module"
crop_of 12 160 189 40 information-before
click_transport_cell 0
# No sound device at all: said once, and the song plays on silently.
expect_one_message "the player played without a server"
wait_until 10 information_changed || fail "play did nothing without a server"
slider_outline slider-at-start

step="server-appears"
start_pulseaudio_server
start_recorder "$recording"
play_is_heard

step="suspended-sink"
pactl suspend-sink "$test_sink" 1
wait_until 10 sink_suspended || fail "the sink was not suspended"
player_runs || fail "the player ended while the sink was suspended"
resumed_at=$(recording_size "$recording")
pactl suspend-sink "$test_sink" 0
wait_until 10 heard_since "$recording" "$resumed_at" || fail "no sound after the sink resumed"
expect_no_message "the sink was suspended"

# SDL3 (under SDL2's interface from sdl2-compat, numbered 2.32.50 on) ends
# the whole program when the server is left with no sink at all (SDL 3.4.18:
# a null default sink name in its PulseAudio backend). A desktop's server
# keeps a fallback sink for that case (module-always-sink), and SDL3 follows
# the default sink: there the song plays on unheard, with nothing to say,
# and is heard again once its sink is back. SDL2 loses the device instead.
sdl3_underneath() { [ -n "$(pkg-config --modversion sdl2 | awk -F. '$1 == 2 && $2 == 32 && $3 >= 50')" ]; }

step="sink-removed"
wait_until 20 slider_moved || fail "the slider did not follow the song"
if sdl3_underneath; then
  pactl load-module module-always-sink >/dev/null
  remove_test_sink
  player_runs || fail "the player ended with its sink"
  expect_no_message "the sink went away and the fallback sink took the song"
  add_test_sink
  start_recorder "$recording"
  wait_until 10 heard_since "$recording" 0 || fail "the song was not heard again once its sink was back"
  player_runs || fail "the player ended when its sink came back"
  expect_no_message "the sink came back"
else
  remove_test_sink
  expect_one_message "the sink went away"
  wait_until 10 slider_back_at_start || fail "the song did not stop when its sink went away"
  add_test_sink
  start_recorder "$recording"
  expect_no_message "the player stood still after its sink went away"
  play_is_heard
fi

step="server-stopped"
wait_until 20 slider_moved || fail "the slider did not follow the song"
stop_sound_server
expect_one_message "the server stopped"
player_runs || fail "the player ended with the server"
wait_until 10 slider_back_at_start || fail "the song did not stop without its server"
click_transport_cell 0
expect_one_message "play found no server"

step="server-back"
start_pulseaudio_server
start_recorder "$recording"
play_is_heard
click_transport_cell 5
expect_player_exit "stop cell"
grep -q . "$work/player.log" && fail "the player wrote: $(head -c 400 "$work/player.log")"
echo "sound server faults test passed"
