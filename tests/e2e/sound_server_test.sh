#!/usr/bin/env bash
# The real loomtune under Xvfb plays two songs of one tone each through a
# private sound server with one of SDL's backends, and the test checks what a
# recorder on the server's sink heard: both songs in their order, each whole
# and without a gap of silence, at the real-time rate. With the backend
# "default" SDL_AUDIODRIVER is unset and the player chooses: the server's own.
# Usage: sound_server_test.sh pulseaudio|pipewire SDL_BACKEND|default LOOMTUNE WRITE_TONE_SONGS PCM_CHECK OUTPUT_DIR
set -euo pipefail

server=$1
backend=$2
loomtune=$3
write_tone_songs=$4
pcm_check=$5
output_dir=$6
name=$server-$backend

here=$(dirname "$0")
# shellcheck source=desktop_session.sh
. "$here/desktop_session.sh"
# shellcheck source=sound_servers.sh
. "$here/sound_servers.sh"
# shellcheck source=sound_server_player.sh
. "$here/sound_server_player.sh"

# 3.24 s of sound each (the analysis allows 1 %); a gap is 10 ms of silence or more.
songs=(261.6:3240 392:3240)
gap_ms=10
# Each song ends in 600 ms of silence of its own, which the next one follows.
between_ms=600

fail() {
  echo "FAILED ($name): $*" >&2
  keep_evidence "$output_dir" "$name"
  exit 1
}

both_songs_heard() { "$pcm_check" songs "$work/recording.raw" "$gap_ms" "${songs[@]}" >"$work/songs.txt"; }

mkdir -p "$output_dir" "$work/songs"
"$write_tone_songs" "$work/songs" || fail "could not write the test songs"
start_display
"start_${server}_server"
start_recorder "$work/recording.raw"
start_player "$backend" --verbose
add_song "$work/songs/low.mod"
add_song "$work/songs/high.mod"

# The last song added is selected: rewind plays the first one. The rate is
# taken while the server plays, from the first sound to the end of both songs.
press_until_heard 2 "$work/recording.raw" "$(recording_size "$work/recording.raw")"
read -r start_bytes start_ns < <(recording_growth "$work/recording.raw")
wait_until 40 both_songs_heard || fail "the recording does not hold both songs: $(tr '\n' ' ' <"$work/songs.txt")"
read -r end_bytes end_ns < <(recording_growth "$work/recording.raw")
cat "$work/songs.txt"
# "song N FROM TO HZ": the second song starts where the first one's silence ends,
# neither sooner (its end was dropped) nor later (the next song came late).
between=$(awk '$2 == 1 { end = $4 } $2 == 2 { print $3 - end }' "$work/songs.txt")
awk -v d="$between" -v ms=$between_ms 'BEGIN { exit !(d - ms > -30 && d - ms < 30) }' ||
  fail "the second song started $between ms after the first one's sound, not $between_ms ms"

rate=$("$pcm_check" rate "$work/recording.raw" "$start_bytes" "$end_bytes" \
  "$(awk -v ns=$((end_ns - start_ns)) 'BEGIN { print ns / 1e9 }')" | awk '{ print $2 }')
echo "recorded at $rate of real time"
awk -v rate="$rate" 'BEGIN { exit !(rate > 0.99 && rate < 1.01) }' || fail "recorded at $rate of real time"

click_transport_cell 5
expect_player_exit "stop cell"
# The one line --verbose adds names the backend: a backend the user chose, or the server's own.
expected=$backend
[ "$backend" != default ] || expected=$server
told="loomtune: sound through SDL's $expected backend"
grep -qxF "$told" "$work/player.log" || fail "the player did not say \"$told\": $(head -c 400 "$work/player.log")"
if grep -vxF "$told" "$work/player.log" >"$work/player-own.log"; then
  fail "the player wrote while playing: $(head -c 400 "$work/player-own.log")"
fi
echo "sound server test passed ($name)"
