#!/usr/bin/env bash
# From exec to the first sound heard: the shipped program started with a
# module on its command line, under Xvfb and on a private session bus,
# through a private PulseAudio server and through PipeWire (with the
# program's own choice of SDL's backend, and with SDL's pulseaudio backend
# on PipeWire), beside xmp and openmpt123 through the same PulseAudio server.
# The sound is taken from a recording of the server's sink: the time of the
# first loud frame less the time of the exec. Prints a Markdown section with
# the median and the range of each.
# Usage: bench/first-sound.sh <build dir>
set -euo pipefail

build=${1:?usage: $0 <build dir>}
loomtune=$build/src/loomtune
pcm_check=$build/tests/support/loomtune_pcm_check
write_tone_songs=$build/tests/e2e/write_tone_songs
runs=${BENCH_RUNS:-7}
bytes_per_second=176400

for tool in "$loomtune" "$pcm_check" "$write_tone_songs"; do
  [ -x "$tool" ] || { echo "No $tool: build first." >&2; exit 1; }
done
for tool in openmpt123 xmp pulseaudio parec pipewire; do
  command -v "$tool" >/dev/null || { echo "No $tool: run scripts/install-deps.sh." >&2; exit 1; }
done

e2e=$(dirname "$0")/../tests/e2e
# shellcheck source=../tests/e2e/desktop_session.sh
. "$e2e/desktop_session.sh"
# shellcheck source=../tests/e2e/sound_servers.sh
. "$e2e/sound_servers.sh"

fail() {
  echo "first-sound: $*" >&2
  exit 1
}

recording=$work/recording.raw
mkdir -p "$work/songs"
"$write_tone_songs" "$work/songs" >/dev/null || fail "could not write the test song"
song=$work/songs/low.mod # loud from its first row

heard_since() { "$pcm_check" extent "$recording" "$1" >/dev/null; }

# Starts "$@" and prints the milliseconds from its exec to its first sound in the recording.
first_sound_ms() {
  local from at pid sound_ms exec_ns
  read -r from at < <(recording_growth "$recording")
  exec_ns=$(date +%s%N)
  "$@" >>"$work/players.log" 2>&1 &
  pid=$!
  wait_until 20 heard_since "$from" || fail "no sound from $1"
  read -r _ sound_ms _ < <("$pcm_check" extent "$recording" "$from")
  stop_process "$pid"
  awk -v at="$at" -v exec="$exec_ns" -v sound="$sound_ms" -v from="$from" -v rate=$bytes_per_second 'BEGIN {
    printf "%.0f\n", (at - exec) / 1e6 + sound - from * 1000 / rate
  }'
}

# Prints "median (lowest to highest)" of $runs runs of "$@".
measure() {
  local times=()
  for _ in $(seq "$runs"); do times+=("$(first_sound_ms "$@")"); done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%d ms (%d to %d)", t[int((NR + 1) / 2)], t[1], t[NR] }'
}

loomtune_with() {
  echo env "$@" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$loomtune" --no-restore "$song"
}

start_display
rows=()
start_pulseaudio_server
start_recorder "$recording"
echo "Exec to first sound through PulseAudio ($runs runs each)..." >&2
# shellcheck disable=SC2046 # the command's words
rows+=("| Loomtune | PulseAudio | $(measure $(loomtune_with -u SDL_AUDIODRIVER)) |")
rows+=("| xmp | PulseAudio | $(measure xmp -q -d pulseaudio "$song") |")
rows+=("| openmpt123 | PulseAudio | $(measure openmpt123 --quiet "$song") |")
stop_sound_server
start_pipewire_server
start_recorder "$recording"
echo "Exec to first sound through PipeWire ($runs runs each)..." >&2
# shellcheck disable=SC2046
rows+=("| Loomtune (its own choice of backend) | PipeWire | $(measure $(loomtune_with -u SDL_AUDIODRIVER)) |")
# shellcheck disable=SC2046
rows+=("| Loomtune (SDL_AUDIODRIVER=pulseaudio) | PipeWire | $(measure $(loomtune_with SDL_AUDIODRIVER=pulseaudio)) |")

printf '## Exec to first sound\n\n'
printf 'What ran: each player started with a tone module loud from its first row on its command line (Loomtune under Xvfb on a private session bus, a new process each run), through a private PulseAudio server and through PipeWire with pipewire-pulse, each with a null sink whose monitor is recorded. The time is from the exec to the first loud frame of the recording, as the recording'"'"'s own clock places it: the sink'"'"'s and the recorder'"'"'s latency are not taken off, so a player that starts at once comes out near 0. %d runs each; median (lowest to highest).\n\n' "$runs"
printf '| Player | Server | Exec to first sound |\n|---|---|---|\n'
printf '%s\n' "${rows[@]}"
