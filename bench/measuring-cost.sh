#!/usr/bin/env bash
# What measuring a song's length costs: the processor time of the measuring
# helper (the whole process, loading included) for each benchmark module,
# against the length of song it measured, per module class. The median of
# several runs of each module; and what that adds to a play of a file that
# the helper has not read yet, which waits for it. Prints Markdown sections.
# Usage: bench/measuring-cost.sh <build dir> [module listing]
# (the listing as loomtune_bench_modules prints it; made here when not given)
set -euo pipefail

build=${1:?usage: $0 <build dir> [module listing]}
rounds=${BENCH_MEASURE_ROUNDS:-5}
helper=$build/libexec/loomtune/loomtune-measure
cpu_time=$build/bench/child_cpu_time
reading=$build/bench/reading_before_play
# shellcheck source=module-classes.sh
. "$(dirname "$0")/module-classes.sh"

for tool in "$helper" "$cpu_time" "$reading"; do
  [ -x "$tool" ] || { echo "No $tool: build first." >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
modules=${2:-$work/modules}
[ -n "${2:-}" ] || list_benchmark_modules "$build" "$work" >"$modules"

# One line per module: class key, class in words, module, median processor s, song s.
while IFS=$'\t' read -r key what module; do
  for _ in $(seq "$rounds"); do
    # child_cpu_time prints the time on its standard output and the helper's report on its error output,
    # piped here: the helper may write no file. The module comes on standard input, as the player hands it over.
    # The environment is the one the player gives the helper.
    { "$cpu_time" env -i MALLOC_CHECK_=3 MALLOC_PERTURB_=165 LD_PRELOAD=libc_malloc_debug.so.0 "$helper" \
      <"$module" 2>&1 >&3 | cat >"$work/report"; } 3>&1 ||
      { echo "measuring $module failed" >&2; exit 1; }
  done >"$work/times"
  song_us=$(sed -n 's/^length //p' "$work/report")
  median=$(sort -g "$work/times" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  printf '%s\t%s\t%s\t%s\t%s\n' "$key" "$what" "$(basename "$module")" "$median" "$(awk -v us="$song_us" 'BEGIN { print us / 1e6 }')"
done <"$modules" >"$work/rows"

echo "## Measuring song lengths"
echo
echo "What ran: the measuring helper, \`loomtune-measure\`, as the player runs it for each play-list entry (confined, the module on its standard input, with glibc's heap checks, mono 8-bit at 22050 Hz, at the lowest priority), $rounds times on each module; the processor time is the whole process's (start and loading included), the median of the runs. Per class: the dearest module, and the class's modules together (all their processor time over all their minutes of song)."
echo
echo "| Module class | Modules | Minutes of song | Processor s per minute of song, dearest module | Processor s per minute of song, the class together | Dearest module |"
echo "|---|---|---|---|---|---|"
awk -F'\t' '{
    if (!($1 in what)) { order[++classes] = $1; what[$1] = $2 }
    per_minute = $4 / ($5 / 60)
    count[$1]++; cpu[$1] += $4; song[$1] += $5
    if (per_minute > dearest[$1]) { dearest[$1] = per_minute; name[$1] = $3 }
  }
  END {
    for (i = 1; i <= classes; i++) {
      k = order[i]
      printf "| %s | %d | %.1f | %.4f | %.4f | %s |\n", what[k], count[k], song[k] / 60, dearest[k], cpu[k] / (song[k] / 60), name[k]
    }
  }' "$work/rows"

echo
echo "## A play of a file not read yet"
echo
echo "What ran: \`reading_before_play\`, the window's path from a play to the helper's decision (the song lengths' clearance, the helper started with the module's descriptor, confined, to its end), with an empty cache, $rounds times on each module; the median wall time. It is what such a play adds before its sound, against the same play once the file has been read (the second column)."
echo
echo "| Module | Minutes of song | Wait before the sound, not read yet (ms) | Wait once read (ms) |"
echo "|---|---|---|---|"
cut -f3 "$modules" | xargs "$reading" "$helper" "$rounds" 2>/dev/null | awk -F'\t' '
  NR == FNR { minutes[$3] = $5 / 60; next }
  { n = split($1, parts, "/"); name = parts[n]; printf "| %s | %.1f | %.0f | %.3f |\n", name, minutes[name], $2, $3 }' "$work/rows" -
