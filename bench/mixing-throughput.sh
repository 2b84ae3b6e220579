#!/usr/bin/env bash
# Mixing throughput, seconds of sound per processor second, of the program's
# driver against two players on other module libraries, each rendering the
# same real modules for the same length of song into files (16-bit stereo,
# 44100 Hz; songs repeat when they end). Processor time is the whole process's,
# for every player alike. Prints a Markdown section.
# Usage: bench/mixing-throughput.sh <build dir>
set -euo pipefail

build=${1:?usage: $0 <build dir>}
seconds=${BENCH_RENDER_SECONDS:-240}
rounds=${BENCH_RENDER_ROUNDS:-3}
music=/usr/share/games/tecnoballz/musics
modules=(area1-game.mod area5-game.mod fridge-in-space_from_reg-zbb.mod mon-lapin_reg-zbb.mod)
render=$build/bench/loomtune_render
cpu_time=$build/bench/child_cpu_time
bytes_per_second=176400

for tool in "$render" "$cpu_time"; do
  [ -x "$tool" ] || { echo "No $tool: build first." >&2; exit 1; }
done
for tool in openmpt123 xmp; do
  command -v "$tool" >/dev/null || { echo "No $tool: run scripts/install-deps.sh." >&2; exit 1; }
done
for module in "${modules[@]}"; do
  [ -r "$music/$module" ] || { echo "No $music/$module: install tecnoballz-data." >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each renders module $1 for $seconds into $2.
render_loomtune() { "$cpu_time" "$render" "$seconds" "$1" "$2"; }
render_xmp() { "$cpu_time" xmp --quiet --norc --loop --frequency 44100 --time "$seconds" "${@:3}" -o "$2" "$1"; }
# openmpt123 --render writes beside its input: a link in the work folder, renamed after.
render_openmpt() {
  ln -sf "$1" "$work/input.mod"
  "$cpu_time" openmpt123 --quiet --render --force --output-type raw --samplerate 44100 --no-float \
    --repeat -1 --end-time "$seconds" "${@:3}" "$work/input.mod"
  mv "$work/input.mod.raw" "$2"
}

# Name | how it renders (a function and its options)
players=(
  "Loomtune (libmikmod, its default mixing, no interpolation)|render_loomtune"
  "openmpt123, nearest sample (--filter 1)|render_openmpt --filter 1"
  "openmpt123, its default 8-tap interpolation|render_openmpt"
  "xmp, nearest sample (-i nearest)|render_xmp -i nearest"
  "xmp, its default spline interpolation|render_xmp"
)

# Per round and player: processor seconds and seconds of sound, all modules together.
totals=$work/totals
for ((round = 1; round <= rounds; round++)); do
  echo "Rendering round $round of $rounds (${#modules[@]} modules, $seconds s each, ${#players[@]} players)..." >&2
  for module in "${modules[@]}"; do
    for index in "${!players[@]}"; do
      IFS='|' read -r _ command <<<"${players[$index]}"
      read -ra call <<<"$command"
      out=$work/out.raw
      cpu=$("${call[0]}" "$music/$module" "$out" "${call[@]:1}" 2>"$work/log") ||
        { cat "$work/log" >&2; echo "${players[$index]%%|*} failed on $module" >&2; exit 1; }
      sound=$(awk -v bytes="$(stat -c %s "$out")" -v rate=$bytes_per_second 'BEGIN { printf "%.3f", bytes / rate }')
      awk -v got="$sound" -v want="$seconds" 'BEGIN { exit !(got > want * 0.995 && got < want * 1.005) }' ||
        { echo "${players[$index]%%|*} rendered $sound s of $module, not $seconds s" >&2; exit 1; }
      rm -f "$out"
      echo "$round $index $cpu $sound" >>"$totals"
    done
  done
done

names=$(printf '%s\n' "${players[@]}" | cut -d'|' -f1)
awk -v names="$names" -v rounds="$rounds" -v seconds="$seconds" -v count="${#modules[@]}" -v list="${modules[*]}" '
  { cpu[$1, $2] += $3; sound[$1, $2] += $4; players = $2 + 1 > players ? $2 + 1 : players }
  function median(values, n,    i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && values[j - 1] > values[j]; j--) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  END {
    split(names, name, "\n")
    for (p = 0; p < players; p++) {
      for (r = 1; r <= rounds; r++) rate[r] = sound[r, p] / cpu[r, p]
      throughput[p] = median(rate, rounds)
      for (r = 1; r <= rounds; r++) spent[r] = cpu[r, p]
      processor[p] = median(spent, rounds)
    }
    printf "## Mixing throughput against other players\n\n"
    printf "%d modules of tecnoballz-data (%s), %d s of song each, rendered to raw files at 44100 Hz, 16-bit stereo. ", count, list, seconds
    printf "Processor time of the whole process (user + system); medians of %d rounds. libmikmod is fixed by design: information, not a goal.\n\n", rounds
    printf "| Player | Processor seconds | Seconds of sound per processor second | Loomtune throughput over this one |\n|---|---|---|---|\n"
    for (p = 0; p < players; p++)
      printf "| %s | %.3f | %.0f | %s |\n", name[p + 1], processor[p], throughput[p], p == 0 ? "-" : sprintf("%.2f", throughput[0] / throughput[p])
  }' "$totals"
