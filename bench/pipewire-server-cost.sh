#!/usr/bin/env bash
# The work of a private PipeWire server (pipewire, WirePlumber and
# pipewire-pulse) while the shipped program plays a module through it for
# $BENCH_PLAY_SECONDS of sound: with the program's own choice of SDL's backend
# (pipewire on such a session) and with SDL_AUDIODRIVER=pulseaudio, beside the
# server's idle work over the same time. Prints a Markdown section.
# Usage: bench/pipewire-server-cost.sh <build dir>
set -euo pipefail

build=${1:?usage: $0 <build dir>}
loomtune=$build/src/loomtune
module=/usr/share/games/tecnoballz/musics/tecnoballz.mod
play_seconds=${BENCH_PLAY_SECONDS:-60}
ticks_per_second=$(getconf CLK_TCK)

[ -x "$loomtune" ] || { echo "No $loomtune: build first." >&2; exit 1; }
[ -r "$module" ] || { echo "No $module: install tecnoballz-data." >&2; exit 1; }

e2e=$(dirname "$0")/../tests/e2e
# shellcheck source=../tests/e2e/desktop_session.sh
. "$e2e/desktop_session.sh"
# shellcheck source=../tests/e2e/sound_servers.sh
. "$e2e/sound_servers.sh"

fail() {
  echo "pipewire-server-cost: $*" >&2
  exit 1
}

# The processor ticks of every server process.
server_ticks() {
  local pid total=0
  for pid in "${server_pids[@]}"; do total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat"))); done
  echo "$total"
}

# Server seconds per minute over $play_seconds while "$@" runs (nothing: idle).
server_cost() {
  local pid= before
  if [ $# -gt 0 ]; then
    "$@" >>"$work/player.log" 2>&1 &
    pid=$!
    sleep 3 # past the start, to the steady sound
  fi
  before=$(server_ticks)
  sleep "$play_seconds"
  local ticks=$(($(server_ticks) - before))
  [ -z "$pid" ] || stop_process "$pid"
  awk -v t="$ticks" -v hz="$ticks_per_second" -v s="$play_seconds" 'BEGIN { printf "%.2f s", t / hz * 60 / s }'
}

player() { echo env "$@" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$loomtune" --no-restore --repeat "$module"; }

start_display
start_pipewire_server
echo "Measuring PipeWire's work for $play_seconds s each..." >&2
idle=$(server_cost)
# shellcheck disable=SC2046 # the command's words
native=$(server_cost $(player -u SDL_AUDIODRIVER))
# shellcheck disable=SC2046
layer=$(server_cost $(player SDL_AUDIODRIVER=pulseaudio))

printf '## A private PipeWire server playing for Loomtune\n\n'
printf 'What ran: PipeWire, WirePlumber and pipewire-pulse with a null sink (tests/e2e/sound_servers.sh), Loomtune under Xvfb playing %s with --repeat; the servers'"'"' processor time (user + system) over %d s of steady sound, per minute.\n\n' "$(basename "$module")" "$play_seconds"
printf '| Loomtune through | Server seconds per minute |\n|---|---|\n'
printf '| nothing (the server idle) | %s |\n' "$idle"
printf '| SDL'"'"'s pipewire backend (its own choice on a PipeWire session) | %s |\n' "$native"
printf '| SDL'"'"'s pulseaudio backend through pipewire-pulse (SDL_AUDIODRIVER=pulseaudio, as before) | %s |\n' "$layer"
