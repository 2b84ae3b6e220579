#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool, playing a real module for a
# minute through SDL's disk backend: processor time per minute of sound and
# peak memory of the whole process, the time from the process start to the
# main window shown, and from pressing play to the first sound in the file.
# Prints a Markdown section.
# Usage: bench/player-process.sh <build dir>
set -euo pipefail

build=${1:?usage: $0 <build dir>}
loomtune=$build/src/loomtune
module=/usr/share/games/tecnoballz/musics/tecnoballz.mod
play_seconds=${BENCH_PLAY_SECONDS:-60}
bytes_per_second=176400
ticks_per_second=$(getconf CLK_TCK)

[ -x "$loomtune" ] || { echo "No $loomtune: build first." >&2; exit 1; }
[ -r "$module" ] || { echo "No $module: install tecnoballz-data." >&2; exit 1; }

# shellcheck source=../tests/e2e/desktop_session.sh
. "$(dirname "$0")/../tests/e2e/desktop_session.sh"

fail() {
  echo "player-process: $*" >&2
  exit 1
}

now_ns() { date +%s%N; }
main_window() { xdotool search --onlyvisible --name '^Loomtune$' 2>/dev/null | head -n 1; }

# Starts the player and sets start_ms to the time until its main window shows.
start_player() {
  local started window_found
  started=$(now_ns)
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    "$loomtune" >"$work/player.log" 2>&1 &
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

start_display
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

echo "Playing $(basename "$module") for $play_seconds s..." >&2
ticks_before=$(processor_ticks)
size_before=$(audio_size)
wait_until $((play_seconds + 30)) audio_grew_past $((size_before + play_seconds * bytes_per_second)) ||
  fail "the sound did not go on"
ticks_after=$(processor_ticks)
size_after=$(audio_size)
peak_kb=$(peak_memory_kb)
total_ticks=$ticks_after

click_transport_cell 5 # the stop cell ends the program
wait_until 20 bash -c "! kill -0 $player_pid 2>/dev/null" || fail "the player did not end"
status=0
wait "$player_pid" || status=$?
player_pid=
[ "$status" -eq 0 ] || fail "the player exited with $status"

awk -v ticks=$((ticks_after - ticks_before)) -v total="$total_ticks" -v hz="$ticks_per_second" \
  -v bytes=$((size_after - size_before)) -v rate=$bytes_per_second -v peak="$peak_kb" \
  -v start_ms="$start_ms" -v play_ms="$play_ms" -v name="$(basename "$module")" -v program="$loomtune" 'BEGIN {
  minutes = bytes / rate / 60
  per_minute = ticks / hz / minutes
  megabytes = peak / 1024
  printf "## The whole program playing\n\n"
  printf "%s under Xvfb, driven with xdotool, playing %s at the default settings through SDL'"'"'s disk backend. ", program, name
  printf "Processor time from /proc/<pid>/stat (user + system, %d ticks a second) over %.2f minutes of sound; peak memory is VmHWM. ", hz, minutes
  printf "Start-up: from the process start to its main window shown. Play: from the click on play to the first sound in the file (the first tick mixes).\n\n"
  printf "| Figure | Measured | Goal | Met |\n|---|---|---|---|\n"
  printf "| Processor seconds per minute of sound while playing | %.3f | below 0.6 | %s |\n", per_minute, per_minute < 0.6 ? "yes" : "no"
  printf "| The same as a share of one core | %.3f %% | below 1 %% | %s |\n", per_minute / 60 * 100, per_minute < 0.6 ? "yes" : "no"
  printf "| Processor seconds of the whole run so far (start-up, add dialog, playing) | %.2f | - | - |\n", total / hz
  printf "| Peak memory (VmHWM) | %.1f MB | below 80 MB | %s |\n", megabytes, megabytes < 80 ? "yes" : "no"
  printf "| Process start to main window shown | %d ms | - | - |\n", start_ms
  printf "| Play pressed to first sound written | %d ms | - | - |\n", play_ms
}'
