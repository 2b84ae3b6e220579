#!/usr/bin/env bash
# The whole output path, the program's driver, its waveform output over SDL
# and SDL's own queue and audio thread, with SDL's dummy backend pulling at
# the real-time rate, against the library's bare mixer mixing the same sound
# into memory in the same process: the first module of each class, played in
# real time, all classes at once. Prints a Markdown section.
# Usage: bench/output-path.sh <build dir> [module listing]
set -euo pipefail

build=${1:?usage: $0 <build dir> [module listing]}
seconds=${BENCH_OUTPUT_SECONDS:-120}
tool=$build/bench/loomtune_output_path
# shellcheck source=module-classes.sh
. "$(dirname "$0")/module-classes.sh"

[ -x "$tool" ] || { echo "No $tool: build first." >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
modules=${2:-$work/modules}
[ -n "${2:-}" ] || list_benchmark_modules "$build" "$work" >"$modules"

echo "Playing the first module of each class for $seconds s through SDL's dummy backend..." >&2
play_first_of_each_class "$work" "$modules" env SDL_AUDIODRIVER=dummy "$tool" "$seconds" ||
  { echo "the output path did not play" >&2; exit 1; }

index=0
rows=
while IFS=$'\t' read -r _ what module; do
  index=$((index + 1))
  read -r _ path _ bare _ sound _ underruns <"$work/played.$index"
  rows+=$(awk -v what="$what" -v module="$(basename "$module")" -v path="$path" -v bare="$bare" -v sound="$sound" \
    -v underruns="$underruns" 'BEGIN {
    printf "| %s | %s | %.1f | %.3f | %.3f | %.2f | %.0f | %s |\n", what, module, sound, path, bare, path / bare,
      (path - bare) * 1000 / (sound / 60), underruns }')$'\n'
done < <(first_module_of_each_class "$modules")

printf '## The whole output path against the bare mixer\n\n'
printf 'What ran: loomtune_output_path, a bench tool: the program'"'"'s driver, its waveform output over SDL and SDL'"'"'s queue and audio thread, '
printf 'with SDL'"'"'s dummy backend pulling at the real-time rate, a tick every 600 ms topping up five 200 ms buffers as at the defaults; '
printf 'after each tick the library'"'"'s bare mixer, VC_WriteBytes, mixes the same 600 ms into memory in the same process. '
printf 'Processor time: the whole process'"'"'s over the run, the bare mixer'"'"'s own left out, against the bare mixer'"'"'s. '
printf 'Every class at once, so the figures share the same minutes of a busy machine. Information, not a goal: the mixing is libmikmod'"'"'s; '
printf 'what the path adds to it is its own column.\n\n'
printf '| Module class | Module | Seconds of sound | Output path, processor seconds | Bare mixer, processor seconds | Output path / bare mixer | Added by the path, processor ms per minute of sound | Underruns |\n'
printf '|---|---|---|---|---|---|---|---|\n%s' "$rows"
