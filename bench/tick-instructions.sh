#!/usr/bin/env bash
# The tick's instructions against the bare mixer's, counted by callgrind: for
# the first module of each class, timer_tick_bench's three-buffer pairs (the
# usual tick) run under callgrind, counting only inside the timed period or
# only inside the timed bare mixer. The two mix the same sound, and an
# instruction count does not change with how busy the machine is: these
# figures repeat from run to run. Prints a Markdown section.
# Usage: bench/tick-instructions.sh <build dir> [module listing]
# (the listing as loomtune_bench_modules prints it; made here when not given)
set -euo pipefail

build=${1:?usage: $0 <build dir> [module listing]}
bench=$build/bench/timer_tick_bench
# shellcheck source=module-classes.sh
. "$(dirname "$0")/module-classes.sh"

[ -x "$bench" ] || { echo "No $bench: build first." >&2; exit 1; }
for tool in valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null || { echo "No $tool: run scripts/install-deps.sh --tests." >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
modules=${2:-$work/modules}
[ -n "${2:-}" ] || list_benchmark_modules "$build" "$work" >"$modules"

# Counts inside function $1 only, on class $2's module $3; writes "<pairs>
# <instructions> <instructions of VC_WriteBytes among them> <mispredicted
# branches>" to $work/<class>.<function>.
count_inside() {
  local function=$1 key=$2 module=$3 out=$work/$2.$1
  valgrind --tool=callgrind --branch-sim=yes --toggle-collect="*::$function(*" --callgrind-out-file="$out.callgrind" \
    "$bench" --benchmark_filter="^BM_TickThreeBuffersAgainstMixer/$key/$(basename "$module")/" >"$out.log" 2>&1 ||
    { cat "$out.log" >&2; return 1; }
  local pairs
  pairs=$(grep -o 'BM_TickThreeBuffersAgainstMixer/[^ ]*/iterations:[0-9]*' "$out.log" | head -n 1 | sed 's/.*iterations://')
  [ -n "$pairs" ] || { cat "$out.log" >&2; echo "no pairs ran on $module" >&2; return 1; }
  # Each event's count is followed by its share: Ir, Bc, Bcm, Bi, Bim.
  callgrind_annotate --auto=no --inclusive=yes "$out.callgrind" | awk -v pairs="$pairs" '
    function number(text) { gsub(/,/, "", text); return text + 0 }
    / PROGRAM TOTALS/ { total = number($1); mispredicted = number($5) + number($9) }
    /:VC_WriteBytes / { mixer = number($1) }
    END { printf "%d %.0f %.0f %.0f\n", pairs, total, mixer, mispredicted }' >"$out"
}

echo "Counting the tick's instructions under callgrind (a few minutes)..." >&2
for function in timedPeriod timedBareMixer; do
  while IFS=$'\t' read -r key _ module; do
    count_inside "$function" "$key" "$module" &
  done < <(first_module_of_each_class "$modules")
  for job in $(jobs -p); do wait "$job"; done
done

printf '## One whole timer tick against the bare mixer, in instructions\n\n'
printf 'What ran: timer_tick_bench under callgrind, its three-buffer pairs on the first module of each class, '
printf 'counting the instructions inside the timed period and inside the timed bare mixer. The two mix the same sound '
printf '(the same song positions from the same state), so the ratio is what the tick adds in instructions, and it repeats '
printf 'from run to run (the tick'"'"'s counts within a few hundredths of a per cent). Outside the mixer: what the tick runs '
printf 'besides libmikmod'"'"'s mixer, the playback thread'"'"'s period, the driver'"'"'s own work, the news and the slider moved '
printf 'on the window thread. The mispredicted branches are callgrind'"'"'s simulation of them, conditional and indirect. '
printf 'Time is not instructions: the time ratio is in the tick tables above.\n\n'
printf '| Module class | Module | Tick, instructions per period | Bare mixer, instructions per period | Tick / bare mixer, instructions '
printf '| Outside the mixer, instructions per period | Mispredicted branches per period, tick | Mispredicted branches per period, bare mixer |\n'
printf '|---|---|---|---|---|---|---|---|\n'
while IFS=$'\t' read -r key what module; do
  read -r pairs tick tick_mixer tick_missed <"$work/$key.timedPeriod"
  read -r _ bare _ bare_missed <"$work/$key.timedBareMixer"
  awk -v what="$what" -v module="$(basename "$module")" -v pairs="$pairs" -v tick="$tick" -v mixer="$tick_mixer" -v bare="$bare" \
    -v tick_missed="$tick_missed" -v bare_missed="$bare_missed" 'BEGIN {
      printf "| %s | %s | %.0f | %.0f | %.4f | %.0f | %.0f | %.0f |\n", what, module, tick / pairs, bare / pairs, tick / bare,
        (tick - mixer) / pairs, tick_missed / pairs, bare_missed / pairs
    }'
done < <(first_module_of_each_class "$modules")
