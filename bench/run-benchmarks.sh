#!/usr/bin/env bash
# Runs every benchmark of a build on the benchmark modules (four-channel MODs,
# XMs of 8 to 14 channels, generated modules of 32 channels and of many
# samples), prints the tables per module class with the goals, then the
# tick's instructions against the bare mixer's, the mixing throughput against
# other players, the whole output path against the bare mixer, the whole
# program's figures while it plays, the same through a private PulseAudio
# server beside other players, the time from exec to the first sound through
# PulseAudio and PipeWire, a PipeWire server's work with either of SDL's
# backends, and the cost of measuring song lengths, and writes the same to
# bench/results.md.
# Usage: bench/run-benchmarks.sh <build dir>
set -euo pipefail

build=${1:?usage: $0 <build dir>}
here=$(cd "$(dirname "$0")" && pwd)
repetitions=${BENCH_REPETITIONS:-9}
# shellcheck source=module-classes.sh
. "$here/module-classes.sh"

shopt -s nullglob
benches=("$build"/bench/*_bench)
if [ ${#benches[@]} -eq 0 ]; then
  echo "No benchmarks in $build/bench: build first." >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list_benchmark_modules "$build" "$work" >"$work/modules"

rows=$work/rows
for bench in "${benches[@]}"; do
  echo "Running $(basename "$bench") ($repetitions runs of each benchmark, interleaved)..." >&2
  "$bench" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/out" --benchmark_out_format=csv \
    >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
  # Rows as name, iterations, real time, processor time, unit, and the counter
  # "overhead" where the benchmark sets one.
  awk -F, '/^name,/ { counter = 0; for (i = 1; i <= NF; i++) if ($i == "\"overhead\"") counter = i; next }
    /^"/ { print $1 "," $2 "," $3 "," $4 "," $5 "," (counter ? $counter : "") }' "$work/out" >>"$rows"
done

report=$(awk -v cores="$(nproc)" -v date="$(date '+%Y-%m-%d %H:%M %Z')" -v runs="$repetitions" \
  -f "$here/benchmark-tables.awk" "$work/modules" <(sort -t, -k1,1 "$rows"))
instructions=$("$here/tick-instructions.sh" "$build" "$work/modules")
throughput=$("$here/mixing-throughput.sh" "$build" "$work/modules")
output_path=$("$here/output-path.sh" "$build" "$work/modules")
playing=$("$here/whole-program.sh" "$build" "$work/modules")
sound_server=$("$here/sound-server-process.sh" "$build")
first_sound=$("$here/first-sound.sh" "$build")
pipewire_cost=$("$here/pipewire-server-cost.sh" "$build")
measuring=$("$here/measuring-cost.sh" "$build" "$work/modules")
report=$(printf '%s\n\n%s\n\n%s\n\n%s\n\n%s\n\n%s\n\n%s\n\n%s\n\n%s\n' "$report" "$instructions" "$throughput" \
  "$output_path" "$playing" "$sound_server" "$first_sound" "$pipewire_cost" "$measuring")

echo "$report"
echo "$report" >"$here/results.md"
echo >&2
echo "Written to $here/results.md" >&2
