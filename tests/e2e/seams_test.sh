#!/usr/bin/env bash
# The real loomtune under Xvfb plays a list of eight songs of one tone each,
# each loud up to its last row, through a private PulseAudio server and through
# SDL's disk backend. The list must sound as one stream: each song whole, and
# no more than 20 ms of silence where one song meets the next. Then, through
# the server, how long a tap on play takes to be heard and a tap on pause to
# fall silent, at the default buffer settings and at 3000 ms / 95 %.
# Usage: seams_test.sh LOOMTUNE WRITE_TONE_SONGS PCM_CHECK OUTPUT_DIR
set -euo pipefail

loomtune=$1
write_tone_songs=$2
pcm_check=$3
output_dir=$4
name=seams

here=$(dirname "$0")
# shellcheck source=desktop_session.sh
. "$here/desktop_session.sh"
# shellcheck source=sound_servers.sh
. "$here/sound_servers.sh"
# shellcheck source=sound_server_player.sh
. "$here/sound_server_player.sh"

max_seam_ms=20
# Beyond the device's own latency (one pull of SDL's, and the server's buffer),
# what the player may add between a tap and its effect.
max_player_ms=50

fail() {
  echo "FAILED ($name): $*" >&2
  keep_evidence "$output_dir" "$name"
  exit 1
}

mkdir -p "$output_dir" "$work/songs"
read -r -a songs < <("$write_tone_songs" "$work/songs" seams) || fail "could not write the test songs"
list=("$work"/songs/seam-{1..8}.mod)

# Waits for $1 to hold every song, whole and seamless.
list_heard() { "$pcm_check" seams "$1" "$max_seam_ms" "${songs[@]}" >"$work/seams.txt"; }
heard_whole() {
  wait_until 60 list_heard "$1" || fail "$2: the list does not sound as one stream: $(tr '\n' ' ' <"$work/seams.txt")"
  echo "$2: $(grep -c '^seam' "$work/seams.txt") seams, the longest $(awk '/^seam/ { if ($3 > m) m = $3 } END { print m + 0 }' "$work/seams.txt") ms"
}

# The disk backend announces itself on stderr; nothing else may be there.
stop_player() {
  click_transport_cell 5
  expect_player_exit "stop cell"
  if grep -v '^CRITICAL: ' "$work/player.log" >"$work/player-own.log"; then
    fail "the player wrote while playing: $(head -c 400 "$work/player-own.log")"
  fi
}

start_display

# The disk backend: the device stays open across the songs, so one file holds the list.
export SDL_DISKAUDIOFILE="$work/out.raw"
start_player disk "${list[@]}"
heard_whole "$work/out.raw" "disk backend"
stop_player

start_pulseaudio_server
start_recorder "$work/recording.raw"
start_player pulseaudio "${list[@]}"
heard_whole "$work/recording.raw" "PulseAudio"

# Milliseconds from a tap on transport cell $1 to the first ($2 = first) or
# last ($2 = last) sound that the recording holds after it.
bytes_per_ms=176.4
ms_after_tap() {
  local cell=$1 which=$2 bytes ns tapped extent
  read -r bytes ns < <(recording_growth "$work/recording.raw")
  tapped=$(date +%s%N)
  click_transport_cell "$cell"
  if [ "$which" = first ]; then
    wait_until 10 heard_since "$work/recording.raw" "$bytes" || fail "no sound after tapping cell $cell"
  else
    sleep_until_silent "$bytes"
  fi
  extent=$("$pcm_check" extent "$work/recording.raw" "$bytes") || extent="sound 0 $((bytes * 10 / 1764))"
  awk -v extent="$extent" -v which="$which" -v bytes="$bytes" -v ns="$ns" -v tapped="$tapped" -v rate="$bytes_per_ms" \
    'BEGIN { split(extent, e, " "); at = (which == "first" ? e[2] : e[3]);
             printf "%.0f\n", at - bytes / rate - (tapped - ns) / 1e6 }'
}

# Waits until the recording has been silent for a second after byte $1.
recording_silent_after() {
  local size
  size=$(recording_size "$work/recording.raw")
  ! "$pcm_check" extent "$work/recording.raw" $((size > 176400 ? size - 176400 : 0)) >/dev/null
}
sleep_until_silent() { wait_until 10 recording_silent_after "$1" || fail "the sound did not stop"; }

# $1: the setting's name, $2: SDL's pull at that setting in milliseconds.
check_taps() {
  local setting=$1 device_ms=$(($(server_latency_ms) + $2)) heard silent
  heard=$(ms_after_tap 0 first)
  sleep_until_heard_for_a_while
  silent=$(ms_after_tap 1 last)
  echo "$setting: play heard after $heard ms, pause silent after $silent ms (the device's latency $device_ms ms)"
  [ "$heard" -le $((device_ms + max_player_ms)) ] || fail "$setting: play heard after $heard ms"
  [ "$silent" -le $((device_ms + max_player_ms)) ] || fail "$setting: pause silent after $silent ms"
}
sleep_until_heard_for_a_while() { wait_until 5 recording_grew_past "$work/recording.raw" $(($(recording_size "$work/recording.raw") + 88200)); }

# The server's latency for the player's stream, as PulseAudio reports it.
server_latency_ms() {
  pactl list sink-inputs | awk '/(Buffer|Sink) Latency:/ { usec += $3 } END { printf "%.0f\n", usec / 1000 }'
}

activate_main_window() { xdotool windowactivate --sync "$window" 2>/dev/null || true; }

# 4096 frames at the defaults; 2048 at 3000 ms / 95 %, whose slack is 150 ms.
sleep_until_heard_for_a_while
check_taps "800 ms / 75 %" 93

open_dialog click_transport_cell 4 '^Song Options$'
wait_for_focus "$dialog"
xdotool key End Tab End Return
wait_until 20 dialog_closed '^Song Options$' || fail "options stayed open"
activate_main_window
click_transport_cell 0
sleep_until_heard_for_a_while
click_transport_cell 1
sleep_until_silent "$(recording_size "$work/recording.raw")"
check_taps "3000 ms / 95 %" 46

stop_player
echo "seams test passed"
