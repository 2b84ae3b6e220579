#!/usr/bin/env bash
# The shipped program under Xvfb and on a private session bus, driven with
# xdotool, playing one module for a minute at the default settings through
# SDL's disk backend, then ended with its stop button. Measures the processor
# time per minute of sound and the peak memory of the whole process, the time
# from the process start to the main window shown and from pressing play to
# the first sound in the file, and checks the recording: sound from the first
# tick to the end, and no gap of silence inside it. Prints one line of
# figures, separated by |:
#   module | processor s per minute | processor s of the whole run | peak MB |
#   start ms | play ms | seconds of sound recorded | gaps in the recording |
#   gaps in a render of the same module (a song's own rests)
# Usage: bench/player-process.sh <build dir> <module>
set -euo pipefail

build=${1:?usage: $0 <build dir> <module>}
module=${2:?usage: $0 <build dir> <module>}
loomtune=$build/src/loomtune
pcm_check=$build/tests/support/loomtune_pcm_check
render=$build/bench/loomtune_render
play_seconds=${BENCH_PLAY_SECONDS:-60}
shortest_gap_ms=${BENCH_SHORTEST_GAP_MS:-10}
bytes_per_second=176400
ticks_per_second=$(getconf CLK_TCK)

for tool in "$loomtune" "$pcm_check" "$render"; do
  [ -x "$tool" ] || { echo "No $tool: build first." >&2; exit 1; }
done
[ -r "$module" ] || { echo "No $module." >&2; exit 1; }

# shellcheck source=../tests/e2e/desktop_session.sh
. "$(dirname "$0")/../tests/e2e/desktop_session.sh"

# The player's own output goes with the temporary folder: show it with the failure.
fail() {
  echo "player-process ($(basename "$module")): $*" >&2
  [ -s "$work/player.log" ] && sed 's/^/  player: /' "$work/player.log" >&2
  exit 1
}

now_ns() { date +%s%N; }
main_window() { xdotool search --onlyvisible --name '^Loomtune$' 2>/dev/null | head -n 1; }

# Starts the player and sets start_ms to the time until its main window shows.
start_player() {
  local started window_found
  started=$(now_ns)
  # --repeat: a module that loops goes on for the whole measurement.
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    "$loomtune" --repeat >"$work/player.log" 2>&1 &
  player_pid=$!
  local deadline=$((SECONDS + 20))
  until window=$(main_window) && [ -n "$window" ]; do
    [ $SECONDS -lt $deadline ] || fail "no main window"
  done
  window_found=$(now_ns)
  start_ms=$(((window_found - started) / 1000000))
  eval "$(xdotool getwindowgeometry --shell "$window")"
  window_x=$X
  window_y=$Y
}

audio_holds_sound() { [ "$(tr -d '\0' <"$work/out.raw" 2>/dev/null | head -c 1 | wc -c)" -gt 0 ]; }
processor_ticks() { awk '{ print $14 + $15 }' "/proc/$player_pid/stat"; }
peak_memory_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$player_pid/status"; }
gap_count() { "$pcm_check" gaps "$1" "$shortest_gap_ms" | grep -c '^gap' || true; }

start_display
start_session_bus
start_player
answer_dialog click_play_list_cell 12 '^Open MOD or similar file$' "$module"

# Play empties the file when it opens the device anew; the first sound comes
# with the first buffer written. Right after a modal dialog closes Qt may still
# drop a click, so the window settles first, and a click that brings no sound
# within a few seconds is made again (timed from the click that worked).
sleep 1
play_ms=
for attempt in 1 2 3; do
  pressed=$(now_ns)
  click_transport_cell 0
  deadline=$((SECONDS + 5))
  until audio_holds_sound; do
    [ $SECONDS -lt $deadline ] || break
    sleep 0.005
  done
  audio_holds_sound && play_ms=$((($(now_ns) - pressed) / 1000000)) && break
done
[ -n "$play_ms" ] || fail "no sound after play"

echo "Playing $(basename "$module") in the shipped program for $play_seconds s..." >&2
ticks_before=$(processor_ticks)
size_before=$(audio_size)
wait_until $((play_seconds + 30)) audio_grew_past $((size_before + play_seconds * bytes_per_second)) ||
  fail "the sound did not go on"
ticks_after=$(processor_ticks)
size_after=$(audio_size)
peak_kb=$(peak_memory_kb)

click_transport_cell 5 # the stop cell ends the program
wait_until 20 bash -c "! kill -0 $player_pid 2>/dev/null" || fail "the player did not end"
status=0
wait "$player_pid" || status=$?
player_pid=
[ "$status" -eq 0 ] || fail "the player exited with $status"

# What came out: the sound from its first to its last loud frame, and silent
# runs inside it; a render of the same stretch shows the song's own rests.
extent=$("$pcm_check" extent "$work/out.raw" || true)
read -r _ sound_from sound_to <<<"$extent"
[ -n "${sound_to:-}" ] || fail "the recording is silent"
gaps=$(gap_count "$work/out.raw")
"$render" $((play_seconds + 5)) "$module" "$work/render.raw"
song_rests=$(gap_count "$work/render.raw")

awk -v ticks=$((ticks_after - ticks_before)) -v total="$ticks_after" -v hz="$ticks_per_second" \
  -v bytes=$((size_after - size_before)) -v rate=$bytes_per_second -v peak="$peak_kb" -v start_ms="$start_ms" \
  -v play_ms="$play_ms" -v from="$sound_from" -v to="$sound_to" -v gaps="$gaps" -v rests="$song_rests" \
  -v name="$(basename "$module")" 'BEGIN {
  printf "%s|%.3f|%.2f|%.1f|%d|%d|%.1f|%d|%d\n", name, ticks / hz / (bytes / rate / 60), total / hz, peak / 1024,
    start_ms, play_ms, (to - from) / 1000, gaps, rests
}'
