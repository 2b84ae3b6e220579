#!/usr/bin/env bash
# Mixing throughput, seconds of sound per processor second, of the program's
# driver against two players on other module libraries, each rendering the
# same modules for the same length of song into files (16-bit stereo,
# 44100 Hz; songs repeat when they end), per module class. Processor time is
# the whole process's, for every player alike; the program and each other
# player render in pairs, back to back. Prints a Markdown section.
# Usage: bench/mixing-throughput.sh <build dir> [module listing]
# (the listing as loomtune_bench_modules prints it; made here when not given)
set -euo pipefail

build=${1:?usage: $0 <build dir> [module listing]}
seconds=${BENCH_RENDER_SECONDS:-240}
rounds=${BENCH_RENDER_ROUNDS:-5}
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

# Renders module $2 with player $1; prints its processor seconds and seconds of sound.
render_with() {
  local command out=$work/out.raw cpu sound
  IFS='|' read -r _ command <<<"${players[$1]}"
  read -ra call <<<"$command"
  cpu=$("${call[0]}" "$2" "$out" "${call[@]:1}" 2>"$work/log" </dev/null) ||
    { cat "$work/log" >&2; echo "${players[$1]%%|*} failed on $2" >&2; return 1; }
  sound=$(awk -v bytes="$(stat -c %s "$out")" -v rate=$bytes_per_second 'BEGIN { printf "%.3f", bytes / rate }')
  awk -v got="$sound" -v want="$seconds" 'BEGIN { exit !(got > want * 0.995 && got < want * 1.005) }' ||
    { echo "${players[$1]%%|*} rendered $sound s of $2, not $seconds s" >&2; return 1; }
  rm -f "$out"
  echo "$cpu $sound"
}

# Per round, module and other player: the program's render and the other's,
# one right after the other, in turn which goes first, so that the two share
# the same moments of a busy machine; the brackets are ratios within these pairs.
totals=$work/totals
for ((round = 1; round <= rounds; round++)); do
  echo "Rendering round $round of $rounds ($(wc -l <"$modules") modules, $seconds s each, ${#players[@]} players)..." >&2
  while IFS=$'\t' read -r class _ module; do
    for ((peer = 1; peer < ${#players[@]}; peer++)); do
      if (((round + peer) % 2)); then
        ours=$(render_with 0 "$module") && theirs=$(render_with "$peer" "$module")
      else
        theirs=$(render_with "$peer" "$module") && ours=$(render_with 0 "$module")
      fi || exit 1
      echo "$round $class $peer $ours $theirs" >>"$totals"
    done
  done <"$modules"
done

names=$(printf '%s\n' "${players[@]}" | cut -d'|' -f1)
awk -v names="$names" -v rounds="$rounds" -v seconds="$seconds" -F'\t' '
  FNR == NR { if (!($1 in what)) { what[$1] = $2; order[++classes] = $1 }; count[$1]++; next }
  {
    split($0, f, " "); r = f[1]; c = f[2]; p = f[3]
    ours_cpu[r, c, p] += f[4]; ours_sound[r, c, p] += f[5]; cpu[r, c, p] += f[6]; sound[r, c, p] += f[7]
    all_cpu[r, c] += f[4]; all_sound[r, c] += f[5]
    if (p + 1 > players) players = p + 1
  }
  function median(values, n,    i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && values[j - 1] > values[j]; j--) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  END {
    n = split(names, name, "\n")
    printf "## Mixing throughput against other players\n\n"
    printf "Every benchmark module, %d s of song each, rendered to raw files at 44100 Hz, 16-bit stereo; per class all its modules together. ", seconds
    printf "Processor time of the whole process (user + system). Measured in pairs: for each module, the first player renders it and another player right after "
    printf "or right before (in turn), %d rounds. Each cell: seconds of sound per processor second, the median of the rounds (for the first player, over all its renders), ", rounds
    printf "and in brackets how many times faster the first player mixes than this one, the median of the rounds of the ratio within the pairs. "
    printf "libmikmod is fixed by design: information, not a goal.\n\n"
    printf "| Player |"
    for (i = 1; i <= classes; i++) printf " %s (%d) |", what[order[i]], count[order[i]]
    printf "\n|---|"
    for (i = 1; i <= classes; i++) printf "---|"
    printf "\n"
    for (p = 0; p < players; p++) {
      printf "| %s |", name[p + 1]
      for (i = 1; i <= classes; i++) {
        c = order[i]
        if (p == 0) {
          for (r = 1; r <= rounds; r++) rate[r] = all_sound[r, c] / all_cpu[r, c]
          printf " %.0f |", median(rate, rounds)
          continue
        }
        for (r = 1; r <= rounds; r++) {
          rate[r] = sound[r, c, p] / cpu[r, c, p]
          lead[r] = (ours_sound[r, c, p] / ours_cpu[r, c, p]) / rate[r]
        }
        printf " %.0f (%.2f) |", median(rate, rounds), median(lead, rounds)
      }
      printf "\n"
    }
  }' "$modules" "$totals"
