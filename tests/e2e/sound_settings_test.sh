#!/usr/bin/env bash
# The sound settings heard through a private PulseAudio server: the real
# loomtune under Xvfb plays a module whose one note is panned hard right,
# and a high note of a short triangle wave, and the test compares what a
# recorder on the server's sink heard with the settings and without them.
# Usage: sound_settings_test.sh LOOMTUNE WRITE_TONE_SONGS PCM_CHECK OUTPUT_DIR
set -euo pipefail

loomtune=$1
write_tone_songs=$2
pcm_check=$3
output_dir=$4
name=sound-settings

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

# Plays with the options and files given until two seconds were heard, ends
# the player with its stop cell, and prints the analysis $1 of what it played.
heard_with() {
  local analysis=$1 from
  shift
  from=$(recording_size "$recording")
  start_player pulseaudio "$@"
  wait_until 20 heard_for 2000 "$recording" "$from" || fail "nothing heard with $*"
  click_transport_cell 5
  expect_player_exit "stop cell after $*"
  "$pcm_check" "$analysis" "$recording" "$from" | awk '{ $1 = ""; print }'
}

# The kept settings of a start that asks for the library's noise reduction.
keep_noise_reduction() {
  mkdir -p "$work/config/loomtune" "$XDG_DATA_HOME/loomtune"
  printf '%s\n' '[General]' 'version=1' '[buffer]' 'milliseconds=800' 'refillPercent=75' '[list]' 'selection=-1' \
    '[sound]' 'interpolate=false' 'noiseReduction=true' 'separationPercent=100' >"$work/config/loomtune/loomtune.ini"
  : >"$XDG_DATA_HOME/loomtune/kept.mpl"
}

mkdir -p "$output_dir" "$work/songs"
"$write_tone_songs" "$work/songs" || fail "could not write the test songs"
start_display
start_pulseaudio_server
start_recorder "$recording"

# "LEFT RIGHT DIFFERENCE": the module's own panning is one-sided; at 0 both sides carry the same.
read -r left right _ < <(heard_with channels "$work/songs/low.mod")
echo "separation 100: left $left, right $right"
awk -v l="$left" -v r="$right" 'BEGIN { exit !(r > 2000 && l < 0.5 * r) }' ||
  fail "the module's panning is not heard: left $left, right $right"
read -r left right difference < <(heard_with channels --separation 0 "$work/songs/low.mod")
echo "separation 0: left $left, right $right, left less right $difference"
awk -v l="$left" -v r="$right" -v d="$difference" 'BEGIN { exit !(l > 2000 && d < 0.02 * r) }' ||
  fail "separation 0 is not heard alike on both sides: left $left, right $right, difference $difference"

# A smoother sound has fewer of the steps that nearest-sample mixing leaves.
read -r plain < <(heard_with roughness "$work/songs/bright.mod")
read -r interpolated < <(heard_with roughness --interpolate "$work/songs/bright.mod")
keep_noise_reduction
read -r filtered < <(heard_with roughness "$work/songs/bright.mod")
echo "roughness: nearest samples $plain, interpolated $interpolated, noise reduction $filtered"
awk -v p="$plain" -v i="$interpolated" 'BEGIN { exit !(i < 0.93 * p) }' ||
  fail "interpolation did not change the high note: $interpolated against $plain"
awk -v p="$plain" -v f="$filtered" 'BEGIN { exit !(f < 0.93 * p) }' ||
  fail "noise reduction did not change the high note: $filtered against $plain"
echo "sound settings test passed"
