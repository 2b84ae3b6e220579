#!/usr/bin/env bash
# Mixing throughput, seconds of sound per processor second, of the program's
# driver against two players on other module libraries, each rendering the
# same modules for the same length of song into files (16-bit stereo,
# 44100 Hz; songs repeat when they end), per module class. Processor time is
# the whole process's, for every player alike. Prints a Markdown section.
# Usage: bench/mixing-throughput.sh <build dir> [module listing]
# (the listing as loomtune_bench_modules prints it; made here when not given)
set -euo pipefail

build=${1:?usage: $0 <build dir> [module listing]}
seconds=${BENCH_RENDER_SECONDS:-240}
rounds=${BENCH_RENDER_ROUNDS:-3}
render=$build/bench/loomtune_render
cpu_time=$build/bench/child_cpu_time
bytes_per_second=176400
# shellcheck source=module-classes.sh
. "$(dirname "$0")/module-classes.sh"

for tool in "$render" "$cpu_time"; do
  [ -x "$tool" ] || { echo "No $tool: build first." >&2; exit 1; }
done
for tool in openmpt123 xmp; do
  command -v "$tool" >/dev/null || { echo "No $tool: run scripts/install-deps.sh." >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
modules=${2:-$work/modules}
[ -n "${2:-}" ] || list_benchmark_modules "$build" "$work" >"$modules"

# Each renders module $1 for $seconds into $2.
render_loomtune() { "$cpu_time" "$render" "$seconds" "$1" "$2"; }
render_xmp() { "$cpu_time" xmp --quiet --norc --loop --frequency 44100 --time "$seconds" "${@:3}" -o "$2" "$1"; }
# openmpt123 --render writes beside its input: a link in the work folder, renamed after.
render_openmpt() {
  local input=$work/input.${1##*.}
  ln -sf "$1" "$input"
  "$cpu_time" openmpt123 --quiet --render --force --output-type raw --samplerate 44100 --no-float \
    --repeat -1 --end-time "$seconds" "${@:3}" "$input"
  mv "$input.raw" "$2"
}

# Name | how it renders (a function and its options)
players=(
  "loomtune_render, a bench tool: the program's driver and libmikmod's default mixing (no interpolation), no window|render_loomtune"
  "openmpt123, nearest sample (--filter 1)|render_openmpt --filter 1"
  "openmpt123, its default 8-tap interpolation|render_openmpt"
  "xmp, nearest sample (-i nearest)|render_xmp -i nearest"
  "xmp, its default spline interpolation|render_xmp"
)

# Per round, class and player: processor seconds and seconds of sound.
totals=$work/totals
for ((round = 1; round <= rounds; round++)); do
  echo "Rendering round $round of $rounds ($(wc -l <"$modules") modules, $seconds s each, ${#players[@]} players)..." >&2
  while IFS=$'\t' read -r class _ module; do
    for index in "${!players[@]}"; do
      IFS='|' read -r _ command <<<"${players[$index]}"
      read -ra call <<<"$command"
      out=$work/out.raw
      cpu=$("${call[0]}" "$module" "$out" "${call[@]:1}" 2>"$work/log" </dev/null) ||
        { cat "$work/log" >&2; echo "${players[$index]%%|*} failed on $module" >&2; exit 1; }
      sound=$(awk -v bytes="$(stat -c %s "$out")" -v rate=$bytes_per_second 'BEGIN { printf "%.3f", bytes / rate }')
      awk -v got="$sound" -v want="$seconds" 'BEGIN { exit !(got > want * 0.995 && got < want * 1.005) }' ||
        { echo "${players[$index]%%|*} rendered $sound s of $module, not $seconds s" >&2; exit 1; }
      rm -f "$out"
      echo "$round $class $index $cpu $sound" >>"$totals"
    done
  done <"$modules"
done

names=$(printf '%s\n' "${players[@]}" | cut -d'|' -f1)
awk -v names="$names" -v rounds="$rounds" -v seconds="$seconds" -F'\t' '
  FNR == NR { if (!($1 in what)) { what[$1] = $2; order[++classes] = $1 }; count[$1]++; next }
  { split($0, f, " "); cpu[f[1], f[2], f[3]] += f[4]; sound[f[1], f[2], f[3]] += f[5]; if (f[3] + 1 > players) players = f[3] + 1 }
  function median(values, n,    i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && values[j - 1] > values[j]; j--) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  END {
    n = split(names, name, "\n")
    printf "## Mixing throughput against other players\n\n"
    printf "Every benchmark module, %d s of song each, rendered to raw files at 44100 Hz, 16-bit stereo; per class all its modules together. ", seconds
    printf "Processor time of the whole process (user + system); medians of %d rounds. Each cell: seconds of sound per processor second, ", rounds
    printf "and in brackets how many times faster the first player mixes than this one. libmikmod is fixed by design: information, not a goal.\n\n"
    printf "| Player |"
    for (i = 1; i <= classes; i++) printf " %s (%d) |", what[order[i]], count[order[i]]
    printf "\n|---|"
    for (i = 1; i <= classes; i++) printf "---|"
    printf "\n"
    for (p = 0; p < players; p++) {
      printf "| %s |", name[p + 1]
      for (i = 1; i <= classes; i++) {
        c = order[i]
        for (r = 1; r <= rounds; r++) { rate[r] = sound[r, c, p] / cpu[r, c, p]; lead[r] = (sound[r, c, 0] / cpu[r, c, 0]) / rate[r] }
        printf p == 0 ? " %.0f |" : " %.0f (%.2f) |", median(rate, rounds), median(lead, rounds)
      }
      printf "\n"
    }
  }' "$modules" "$totals"
