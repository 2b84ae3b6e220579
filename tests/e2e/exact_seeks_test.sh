#!/usr/bin/env bash
# Seeks by the media controls heard where they were asked for: the real loomtune
# in a real X window (Xvfb) on a private session bus, driven by playerctl,
# playing a song whose sound tells the time through SDL's disk backend. After
# `position 30`, `position 60` and `position 5-` the sound in the recording is
# found in the song rendered from its start, and its first frame after the seek
# must be within 20 ms of the time asked, as the Seeked signal must.
# Usage: exact_seeks_test.sh LOOMTUNE SEEK_SONG OUTPUT_DIR
set -euo pipefail

loomtune=$1
seek_song=$2
output_dir=$3

# shellcheck source=desktop_session.sh
. "$(dirname "$0")/desktop_session.sh"
# shellcheck source=media_player.sh
. "$(dirname "$0")/media_player.sh"
recording=$work/out.raw
song=$work/seek.mod
bytes_per_second=176400

fail() {
  echo "FAILED: $*" >&2
  [ -e "$work/player.log" ] && cp "$work/player.log" "$output_dir/exact-seeks-failure-player.log"
  exit 1
}

recorded() { stat -c %s "$recording" 2>/dev/null || echo 0; }
# Waits until the recording holds $1 more tenths of a second of sound than it does now (the disk backend plays in real time).
let_play() {
  local until=$(($(recorded) + $1 * bytes_per_second / 10))
  wait_until 30 bash -c "[ \$(stat -c %s '$recording') -ge $until ]" || fail "the sound stopped"
}
seeks() { grep -c "Player.Seeked" "$work/monitor.log" || true; }
last_seeked_us() { grep -o "Player.Seeked (int64 [0-9]*" "$work/monitor.log" | tail -1 | awk '{ print $3 }'; }
within_20_ms() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d >= -20000 && d <= 20000) }'; }

# Seeks with "position $1" and checks where the sound landed: at $2 µs, or
# where the Seeked signal says when $2 is empty.
seek_and_listen() {
  local before from seeked expected
  before=$(seeks)
  from=$(recorded)
  control position "$1"
  wait_until 10 bash -c "[ \$(grep -c Player.Seeked '$work/monitor.log') -gt $before ]" ||
    fail "no Seeked signal for position $1"
  seeked=$(last_seeked_us)
  expected=${2:-$seeked}
  within_20_ms "$seeked" "$expected" || fail "position $1 told Seeked at $seeked µs, not at $expected µs"
  # What was mixed before the seek, up to five buffers of 200 ms, plays out first.
  let_play 20
  "$seek_song" landing "$song" "$recording" "$from" "$(recorded)" "$((expected / 1000))" >"$work/landing.log" ||
    fail "position $1, asked for $expected µs, was heard elsewhere: $(cat "$work/landing.log")"
  echo "position $1: asked $expected µs, told $seeked µs, heard at $(awk '{ print $2 }' "$work/landing.log") ms"
}

mkdir -p "$output_dir"
"$seek_song" write "$song" || fail "could not write the test song"
start_display
start_session_bus
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
  "$loomtune" >"$work/player.log" 2>&1 &
player_pid=$!
wait_until 20 bash -c "playerctl --list-all 2>/dev/null | grep -qx loomtune" || fail "playerctl does not see the player"
gdbus monitor --session --dest org.mpris.MediaPlayer2.loomtune >"$work/monitor.log" 2>&1 &
monitor_pid=$!
trap 'kill "$monitor_pid" 2>/dev/null || true; cleanup' EXIT

control open "file://$song"
wait_until 20 bash -c "[ \"\$(playerctl --player=loomtune status 2>/dev/null)\" = Playing ]" ||
  fail "the song does not play: $(control status)"
wait_until 30 property_is CanSeek true || fail "the song is not measured for seeking"
let_play 5

seek_and_listen 30 30000000
seek_and_listen 60 60000000
# Back five seconds from where it is heard, as the Seeked signal tells it.
seek_and_listen 5- ""

gdbus call --session --dest org.mpris.MediaPlayer2.loomtune --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
expect_player_exit "Quit after the seeks"
echo "exact seeks test passed"
