#!/usr/bin/env bash
# The real loomtune in a real X window (Xvfb) on a private session bus of the
# test's own, driven by playerctl as a desktop's media controls drive it: what
# can be asked follows the list, the position advances with the sound heard,
# the measured length is told and a seek goes to the time asked (30 s, 60 s, 5 s back),
# pause holds it and play goes on from the same place, volume 0.5 halves the
# sound in the recording, the slider's move in the window is told as Seeked,
# the window's keys reach the strip cells, and a thousand Next calls at once
# leave the window answering. Sound goes through SDL's disk backend, in real time.
# Usage: media_controls_test.sh LOOMTUNE WRITE_TONE_SONGS PCM_CHECK SEND_PLAYER_CALLS OUTPUT_DIR
set -euo pipefail

loomtune=$1
write_tone_songs=$2
pcm_check=$3
send_player_calls=$4
output_dir=$5

# shellcheck source=desktop_session.sh
. "$(dirname "$0")/desktop_session.sh"
# shellcheck source=media_player.sh
. "$(dirname "$0")/media_player.sh"
recording=$work/out.raw
bytes_per_second=176400

fail() {
  echo "FAILED: $*" >&2
  [ -e "$work/player.log" ] && cp "$work/player.log" "$output_dir/media-controls-failure-player.log"
  exit 1
}

status_is() { [ "$(control status 2>/dev/null)" = "$1" ]; }
# The player's position in microseconds.
position_us() {
  local seconds
  seconds=$(control position) || return 1
  awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000000 }'
}
recorded() { stat -c %s "$recording" 2>/dev/null || echo 0; }
# Waits until the recording holds $1 more seconds of sound than it does now (the disk backend plays in real time).
let_play() {
  local until=$(($(recorded) + $1 * bytes_per_second / 10))
  wait_until 30 bash -c "[ \$(stat -c %s '$recording') -ge $until ]" || fail "the sound stopped"
}
level_of_last_second() {
  local end
  end=$(recorded)
  "$pcm_check" level "$recording" $((end - bytes_per_second)) "$end" | awk '{ print $2 }'
}

mkdir -p "$output_dir" "$work/songs"
"$write_tone_songs" "$work/songs" || fail "could not write the test songs"
start_display
start_session_bus
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
  "$loomtune" >"$work/player.log" 2>&1 &
player_pid=$!
wait_until 20 bash -c "playerctl --list-all 2>/dev/null | grep -qx loomtune" || fail "playerctl does not see the player"
gdbus monitor --session --dest org.mpris.MediaPlayer2.loomtune >"$work/monitor.log" 2>&1 &
monitor_pid=$!
trap 'kill "$monitor_pid" 2>/dev/null || true; cleanup' EXIT

# An empty list has nothing to play or to go to.
for can in CanPlay CanGoNext CanGoPrevious CanSeek; do
  property_is "$can" false || fail "$can with an empty list: $(property "$can")"
done
property_is CanPause true || fail "CanPause: $(property CanPause)"
gdbus introspect --session --dest org.mpris.MediaPlayer2.loomtune --object-path /org/mpris/MediaPlayer2 |
  grep -q "Seeked(x " || fail "the player declares no Seeked signal"
control open "file://$work/songs/steady.mod"
wait_until 20 status_is Playing || fail "the song handed over does not play: $(control status)"
control metadata xesam:title | grep -qx "Steady song" || fail "the title is not the song's: $(control metadata)"
property_is CanPlay true || fail "CanPlay with an entry: $(property CanPlay)"
property_is CanGoNext false || fail "CanGoNext with one entry: $(property CanGoNext)"
for song in low high; do control open "file://$work/songs/$song.mod"; done
wait_until 10 property_is CanGoNext true || fail "CanGoNext did not follow the list: $(property CanGoNext)"
property_is CanGoPrevious false || fail "CanGoPrevious on the first entry: $(property CanGoPrevious)"

# The position advances with the sound.
let_play 10
first=$(position_us)
let_play 10
second=$(position_us)
[ "$second" -ge $((first + 800000)) ] && [ "$second" -le $((first + 1500000)) ] ||
  fail "the position went from $first to $second µs over a second of sound"

# Once measured, the song's length is told, and a seek goes to the time asked:
# from the start of the song position at or before it (20 positions of 3.84 s,
# so 30 s is in position 7, at 26.88 s), played on without sound up to 30 s.
wait_until 30 property_is CanSeek true || fail "CanSeek once the song is measured: $(property CanSeek)"
length=$(control metadata mpris:length)
[ "$length" -ge 75000000 ] && [ "$length" -le 79000000 ] || fail "the length of a 77 s song is told as $length µs"
control position 30
# Seeked tells the time the sound after the seek starts at, within 20 ms.
seeked_near() {
  grep -o "Player.Seeked (int64 [0-9]*" "$work/monitor.log" | awk '{ print $3 }' |
    awk -v at="$1" '$1 >= at - 20000 && $1 <= at + 20000 { found = 1 } END { exit !found }'
}
wait_until 10 seeked_near 30000000 ||
  fail "no Seeked signal at 30 s for position 30: $(grep Seeked "$work/monitor.log" || true)"
let_play 25
sought=$(position_us)
[ "$sought" -ge 30100000 ] && [ "$sought" -le 32600000 ] || fail "2.5 s after the seek to 30 s the position is $sought µs"
control position 60
wait_until 10 seeked_near 60000000 ||
  fail "no Seeked signal at 60 s for position 60: $(grep Seeked "$work/monitor.log" || true)"
let_play 25
sought=$(position_us)
[ "$sought" -ge 60100000 ] && [ "$sought" -le 62600000 ] || fail "2.5 s after the seek to 60 s the position is $sought µs"
# Back five seconds from where it is heard: the position read just before, less 5 s, and what played since.
seeks_before=$(grep -c "Player.Seeked" "$work/monitor.log")
before=$(position_us)
control position 5-
wait_until 10 bash -c "[ \$(grep -c Player.Seeked '$work/monitor.log') -gt $seeks_before ]" ||
  fail "no Seeked signal for position 5-"
back=$(grep -o "Player.Seeked (int64 [0-9]*" "$work/monitor.log" | tail -1 | awk '{ print $3 }')
[ "$back" -ge $((before - 5020000)) ] && [ "$back" -le $((before - 4500000)) ] ||
  fail "position 5- at $before µs went to $back µs"

# Volume 0.5 halves the sound: the song's one tone keeps its level.
loud=$(level_of_last_second)
control volume 0.5
[ "$(control volume)" = "0.500000" ] || fail "the volume reads $(control volume) after volume 0.5"
# What was mixed before it, up to five buffers of 200 ms, plays out first.
let_play 25
half=$(level_of_last_second)
awk -v l="$loud" -v h="$half" 'BEGIN { r = h / l; exit !(r > 0.45 && r < 0.55) }' ||
  fail "volume 0.5 took the level from $loud to $half"

# A value of another type than the property's is refused as such, and changes nothing;
# a property that is only read refuses a write.
set_property() {
  gdbus call --session --timeout 10 --dest org.mpris.MediaPlayer2.loomtune --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player "$1" "$2" 2>&1 || true
}
for wrong in "<'loud'>" "<'0.9'>" "<true>" "<int32 1>" "<[0.9]>"; do
  answer=$(set_property Volume "$wrong")
  [[ "$answer" == *org.freedesktop.DBus.Error.InvalidArgs* ]] || fail "Volume set to $wrong answered: $answer"
done
[ "$(control volume)" = "0.500000" ] || fail "a refused Volume changed it to $(control volume)"
answer=$(set_property PlaybackStatus "<'Paused'>")
[[ "$answer" == *org.freedesktop.DBus.Error.PropertyReadOnly* ]] || fail "PlaybackStatus set answered: $answer"
answer=$(set_property Volume "<0.25>")
[ "$answer" = "()" ] || fail "Volume set to 0.25 answered: $answer"
wait_until 10 property_is Volume 0.25 || fail "Volume 0.25 reads $(property Volume)"
control volume 0.5

# Pause holds the position while time passes; play goes on from there.
control pause
wait_until 10 status_is Paused || fail "pause did not hold: $(control status)"
held=$(position_us)
let_play 10
[ "$(position_us)" -eq "$held" ] || fail "the position moved while paused: $held, then $(position_us) µs"
control play
wait_until 10 status_is Playing || fail "play did not go on: $(control status)"
let_play 5
went_on=$(position_us)
[ "$went_on" -gt "$held" ] && [ "$went_on" -le $((held + 1500000)) ] ||
  fail "play after pause went from $held to $went_on µs instead of going on from there"

# The window's own keys, in the real window: the slider has the keyboard, and
# its move is a seek the media controls hear of; C is the pause cell, which stops.
find_main_window
point_at 120 170
wait_for_focus "$window"
seeks_before=$(grep -c "Player.Seeked" "$work/monitor.log")
xdotool key Right
wait_until 10 bash -c "[ \$(grep -c Player.Seeked '$work/monitor.log') -gt $seeks_before ]" ||
  fail "no Seeked signal for the slider's move"
xdotool key c
wait_until 10 status_is Stopped || fail "the pause cell's key did not stop: $(control status)"
xdotool key x
wait_until 10 status_is Playing || fail "the play cell's key did not play: $(control status)"

# A thousand Next calls at once: each is answered, and the window answers within a second afterwards.
start=$SECONDS
"$send_player_calls" 1000 Next >"$work/burst.log" || fail "the burst was not answered: $(cat "$work/burst.log")"
echo "media controls: $(cat "$work/burst.log")"
[ $((SECONDS - start)) -le 10 ] || fail "1000 Next calls took $((SECONDS - start)) s: $(cat "$work/burst.log")"
answered_at=$SECONDS
timeout 2 playerctl --player=loomtune status >/dev/null || fail "the window did not answer after the burst"
[ $((SECONDS - answered_at)) -le 1 ] || fail "the window took $((SECONDS - answered_at)) s to answer after the burst"
# Each batch that came while one was carried out ended in one Next: the list moved on, and stops at its end.
wait_until 10 bash -c "playerctl --player=loomtune metadata xesam:title | grep -qxE 'Low song|High song'" ||
  fail "the burst did not move on: $(control metadata xesam:title)"

control stop
wait_until 10 status_is Stopped || fail "stop did not stop: $(control status)"

gdbus call --session --dest org.mpris.MediaPlayer2.loomtune --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
expect_player_exit "Quit after the media controls"
echo "media controls test passed"
