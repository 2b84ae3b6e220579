#!/usr/bin/env bash
# The shipped program playing the first module of each class (see
# player-process.sh), every class at once, each in its own X display. Prints a
# Markdown section with the goals.
# Usage: bench/whole-program.sh <build dir> [module listing]
set -euo pipefail

build=${1:?usage: $0 <build dir> [module listing]}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=module-classes.sh
. "$here/module-classes.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
modules=${2:-$work/modules}
[ -n "${2:-}" ] || list_benchmark_modules "$build" "$work" >"$modules"

play_first_of_each_class "$work" "$modules" "$here/player-process.sh" "$build" ||
  { echo "the whole program did not play every class" >&2; exit 1; }

index=0
rows=
while IFS=$'\t' read -r _ what _; do
  index=$((index + 1))
  rows+=$(awk -F'|' -v what="$what" '{
    ok = $2 < 0.6 && $4 < 80 && $8 == 0
    printf "| %s | %s | %.3f (%.3f %% of a core) | %.2f | %.1f MB | %d ms | %d ms | %.1f s | %d (the song'"'"'s own rests: %d) | %s |\n",
      what, $1, $2, $2 / 60 * 100, $3, $4, $5, $6, $7, $8, $9, ok ? "yes" : "no" }' "$work/played.$index")$'\n'
done < <(first_module_of_each_class "$modules")

printf '## The whole program playing\n\n'
printf 'What ran: the shipped program, %s, under Xvfb, driven with xdotool as a person would: the add dialog picks the module, ' "$build/src/loomtune"
printf 'the play button starts it at the default settings, SDL'"'"'s disk backend records it, and after %s s of sound the stop button ends the program; ' "${BENCH_PLAY_SECONDS:-60}"
printf 'every class at once, each in its own X display. Processor time from /proc/<pid>/stat (user + system, %d ticks a second) while it plays; ' "$(getconf CLK_TCK)"
printf 'peak memory is VmHWM. Start-up: from the process start to its main window shown. Play: from the click on play to the first sound in the file. '
printf 'The recording is checked with loomtune_pcm_check: the sound from its first to its last loud frame, and silent runs of %s ms or more inside it, ' "${BENCH_SHORTEST_GAP_MS:-10}"
printf 'beside those of a render of the same module (rests of the song itself). Goals: below 0.6 processor seconds per minute (1 %% of a core), '
printf 'below 80 MB, no gap.\n\n'
printf '| Module class | Module | Processor seconds per minute of sound | Processor seconds of the whole run | Peak memory | Start to main window | Play to first sound | Sound recorded | Gaps inside the sound | Goals met |\n'
printf '|---|---|---|---|---|---|---|---|---|---|\n%s' "$rows"
