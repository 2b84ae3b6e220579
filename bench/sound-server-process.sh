#!/usr/bin/env bash
# The whole program playing a real module through a private PulseAudio server
# (SDL's pulseaudio backend, the default settings), side by side in one run
# with xmp and openmpt123 playing the same module through the same server with
# their own PulseAudio outputs: processor time per minute of sound, of each
# player and of the server while it serves that player. Then the program's
# peak memory beside that of a bare Qt Widgets window (one empty QWidget).
# Prints a Markdown section.
# Usage: bench/sound-server-process.sh <build dir>
set -euo pipefail

build=${1:?usage: $0 <build dir>}
loomtune=$build/src/loomtune
pcm_check=$build/tests/support/loomtune_pcm_check
cpu_time=$build/bench/child_cpu_time
bare_window=$build/bench/bare_qt_window
module=/usr/share/games/tecnoballz/musics/tecnoballz.mod
play_seconds=${BENCH_PLAY_SECONDS:-60}
bytes_per_second=176400
ticks_per_second=$(getconf CLK_TCK)

for tool in "$loomtune" "$pcm_check" "$cpu_time" "$bare_window"; do
  [ -x "$tool" ] || { echo "No $tool: build first." >&2; exit 1; }
done
for tool in openmpt123 xmp pulseaudio parec; do
  command -v "$tool" >/dev/null || { echo "No $tool: run scripts/install-deps.sh." >&2; exit 1; }
done
[ -r "$module" ] || { echo "No $module: install tecnoballz-data." >&2; exit 1; }

e2e=$(dirname "$0")/../tests/e2e
# shellcheck source=../tests/e2e/desktop_session.sh
. "$e2e/desktop_session.sh"
# shellcheck source=../tests/e2e/sound_servers.sh
. "$e2e/sound_servers.sh"
# shellcheck source=../tests/e2e/sound_server_player.sh
. "$e2e/sound_server_player.sh"

fail() {
  echo "sound-server-process: $*" >&2
  exit 1
}

recording=$work/recording.raw
process_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
peak_memory_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
server_ticks() { process_ticks "${server_pids[0]}"; }

# Seconds of sound in the recording from byte $1 on.
sound_seconds_since() {
  "$pcm_check" extent "$recording" "$1" | awk '$1 == "sound" { printf "%.3f\n", ($3 - $2) / 1000 }'
}

# Appends a row to $work/rows: player | processor s | server ticks | sound s.
add_row() { echo "$1|$2|$3|$4" >>"$work/rows"; }

# Loomtune: processor time of its process over a stretch of $play_seconds of
# sound while it plays, after start-up and the add dialog.
measure_loomtune() {
  start_player pulseaudio
  add_song "$module"
  press_until_heard 0 "$recording" "$(recording_size "$recording")"
  echo "Playing $(basename "$module") in Loomtune through PulseAudio for $play_seconds s..." >&2
  local ticks server from
  read -r from _ < <(recording_growth "$recording")
  ticks=$(process_ticks "$player_pid")
  server=$(server_ticks)
  wait_until $((play_seconds + 30)) recording_grew_past "$recording" $((from + play_seconds * bytes_per_second)) ||
    fail "the recording stopped"
  ticks=$(($(process_ticks "$player_pid") - ticks))
  server=$(($(server_ticks) - server))
  loomtune_peak_kb=$(peak_memory_kb "$player_pid")
  add_row "Loomtune (SDL's pulseaudio backend, default buffer settings)" \
    "$(awk -v t="$ticks" -v hz="$ticks_per_second" 'BEGIN { print t / hz }')" "$server" "$(sound_seconds_since "$from")"
  click_transport_cell 5
  expect_player_exit "stop cell"
}

# A peer player: the whole process, start to end, playing $play_seconds of the song.
measure_peer() {
  local name=$1 from server seconds
  shift
  echo "Playing $(basename "$module") in $name through PulseAudio for $play_seconds s..." >&2
  from=$(recording_size "$recording")
  server=$(server_ticks)
  seconds=$("$cpu_time" "$@" </dev/null 2>>"$work/peers.log") || fail "$name failed: $(tail -n 3 "$work/peers.log")"
  add_row "$name" "$seconds" "$(($(server_ticks) - server))" "$(sound_seconds_since "$from")"
}

# The bare window's peak memory once it is on the screen.
measure_bare_window() {
  QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" "$bare_window" >"$work/bare.log" 2>&1 &
  local pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name '^Bare Qt window$' >/dev/null || fail "no bare window"
  bare_peak_kb=$(peak_memory_kb "$pid")
  stop_process "$pid"
}

start_display
start_pulseaudio_server
start_recorder "$recording"
: >"$work/rows"
measure_loomtune
measure_peer "xmp (its pulseaudio driver, its defaults)" \
  xmp --norc --nocmd --quiet --driver pulseaudio --time "$play_seconds" "$module"
measure_peer "openmpt123 (its pulseaudio driver, its defaults: 48 kHz, 8-tap interpolation)" \
  openmpt123 --quiet --batch --driver pulseaudio --end-time "$play_seconds" "$module"
measure_bare_window

awk -F'|' -v hz="$ticks_per_second" -v name="$(basename "$module")" -v seconds="$play_seconds" \
  -v loomtune_kb="$loomtune_peak_kb" -v bare_kb="$bare_peak_kb" '
  { player[NR] = $1; cpu[NR] = $2; server[NR] = $3 / hz; sound[NR] = $4 }
  END {
    printf "## Through a private PulseAudio server\n\n"
    printf "Each player plays %s for %d s through the same private PulseAudio server (a null sink, a recorder on its monitor), one after the other in one run. ", name, seconds
    printf "Loomtune runs under Xvfb at the default settings; its processor time (user + system, from /proc/<pid>/stat) is taken over a stretch of %d s of sound after start-up. ", seconds
    printf "The peers are measured as whole processes from start to end. The server column is the PulseAudio server'"'"'s own processor time meanwhile. "
    printf "Minutes of sound are those in the recording.\n\n"
    printf "| Player | Processor seconds per minute of sound | Server processor seconds per minute | Sound recorded (s) | Goal | Met |\n|---|---|---|---|---|---|\n"
    for (i = 1; i <= NR; i++) {
      minutes = sound[i] / 60
      per_minute = minutes > 0 ? cpu[i] / minutes : 0
      goal = i == 1 ? "below 0.6" : "-"
      met = i == 1 ? (minutes > 0 && per_minute < 0.6 ? "yes" : "no") : "-"
      server_per_minute = minutes > 0 ? server[i] / minutes : 0
      printf "| %s | %.3f | %.3f | %.1f | %s | %s |\n", player[i], per_minute, server_per_minute, sound[i], goal, met
    }
    printf "\n| Figure | Measured | Goal | Met |\n|---|---|---|---|\n"
    printf "| Loomtune peak memory (VmHWM) after playing through the server | %.1f MB | below 80 MB | %s |\n", loomtune_kb / 1024, (loomtune_kb < 80 * 1024 ? "yes" : "no")
    printf "| A bare Qt Widgets window (one empty QWidget, shown) | %.1f MB | - | - |\n", bare_kb / 1024
    printf "| Loomtune over the bare window | %.2f | - | - |\n", loomtune_kb / bare_kb
  }' "$work/rows"
