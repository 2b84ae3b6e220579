#!/usr/bin/env bash
# Runs every benchmark of a build, prints a table of the results and the
# figures with their goals, then the mixing throughput against other players,
# the whole program's figures while it plays, and the same through a private
# PulseAudio server beside other players, and writes the same to
# bench/results.md.
# Usage: bench/run-benchmarks.sh <build dir>
set -euo pipefail

build=${1:?usage: $0 <build dir>}
here=$(cd "$(dirname "$0")" && pwd)
repetitions=${BENCH_REPETITIONS:-9}

shopt -s nullglob
benches=("$build"/bench/*_bench)
if [ ${#benches[@]} -eq 0 ]; then
  echo "No benchmarks in $build/bench: build first." >&2
  exit 1
fi

rows=$(mktemp)
out=$(mktemp)
log=$(mktemp)
trap 'rm -f "$rows" "$out" "$log"' EXIT
for bench in "${benches[@]}"; do
  echo "Running $(basename "$bench") ($repetitions runs of each benchmark, interleaved)..." >&2
  "$bench" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=csv >/dev/null 2>"$log" ||
    { cat "$log" >&2; exit 1; }
  # Rows as name, iterations, real time, processor time, unit, and the counter
  # "overhead" where the benchmark sets one.
  awk -F, '/^name,/ { for (i = 1; i <= NF; i++) if ($i == "\"overhead\"") counter = i; next }
    /^"/ { print $1 "," $2 "," $3 "," $4 "," $5 "," (counter ? $counter : "") }' "$out" >>"$rows"
done

# Figures: kind | what | benchmark | second benchmark or number | goal
#   counter: the benchmark's counter, goal: at most
#   ratio:   first / second, no goal
#   time:    the benchmark's processor time, no goal
#   share:   the benchmark's processor time as a percentage of a period in ms, goal: below
# Processor time leaves out the time the benchmark waited for a core on a loaded machine.
figures='counter|Driver overhead: WinWave_Update against VC_WriteBytes into the same buffers, taking turns in one run (median)|BM_DriverOverheadPaired_median||1.02
ratio|The same from separate runs (medians; more open to a noisy machine)|BM_WinWaveUpdateFiveBuffers_median|BM_VcWriteBytesFiveBuffers_median|
time|One WinWave_Update topping up five 200 ms buffers (processor time, median)|BM_WinWaveUpdateAtTick_median||
share|Its share of the 600 ms tick period|BM_WinWaveUpdateAtTick_median|600|0.1
time|One whole TimerTick at the defaults on a real main window, five 200 ms buffers mixed (processor time, median)|BM_TimerTickAtDefaults_median||
share|Its share of the 600 ms tick period|BM_TimerTickAtDefaults_median|600|0.1'

report=$(awk -F, -v figures="$figures" -v cores="$(nproc)" -v date="$(date '+%Y-%m-%d %H:%M %Z')" '
  function nanoseconds(value, unit) {
    return value * (unit == "s" ? 1e9 : unit == "ms" ? 1e6 : unit == "us" ? 1e3 : 1)
  }
  function shown(ns) {
    return ns >= 1e6 ? sprintf("%.3f ms", ns / 1e6) : ns >= 1e3 ? sprintf("%.1f us", ns / 1e3) : sprintf("%.0f ns", ns)
  }
  {
    name = $1; gsub(/"/, "", name); sub(/\/iterations:[0-9]+/, "", name)
    time[name] = nanoseconds($3, $5)
    processor[name] = nanoseconds($4, $5)
    if ($6 != "") counter[name] = $6
    if (name ~ /_median$/) { base = name; sub(/_median$/, "", base); order[++count] = base }
  }
  END {
    printf "# Benchmark results\n\nMachine: %d cores. Date: %s.\n\n", cores, date
    printf "| Benchmark | Median | Fastest run | Spread (stddev / mean) |\n|---|---|---|---|\n"
    for (i = 1; i <= count; i++) {
      b = order[i]
      fastest = (b "_min") in time ? shown(time[b "_min"]) : "-"
      spread = time[b "_mean"] > 0 ? time[b "_stddev"] / time[b "_mean"] * 100 : 0
      printf "| %s | %s | %s | %.1f %% |\n", b, shown(time[b "_median"]), fastest, spread
    }
    printf "\n| Figure | Measured | Goal | Met |\n|---|---|---|---|\n"
    n = split(figures, lines, "\n")
    for (i = 1; i <= n; i++) {
      split(lines[i], f, "|")
      if (!(f[3] in time)) { printf "| %s | not measured | | |\n", f[2]; continue }
      if (f[1] == "counter") {
        if (!(f[3] in counter)) { printf "| %s | not measured | | |\n", f[2]; continue }
        value = counter[f[3]]
        printf "| %s | %.4f | at most %s | %s |\n", f[2], value, f[5], value <= f[5] ? "yes" : "no"
      } else if (f[1] == "ratio") {
        printf "| %s | %.4f | - | - |\n", f[2], time[f[3]] / time[f[4]]
      } else if (f[1] == "time") {
        printf "| %s | %s | - | - |\n", f[2], shown(processor[f[3]])
      } else if (f[1] == "share") {
        value = processor[f[3]] / (f[4] * 1e6) * 100
        printf "| %s | %.4f %% | below %s %% | %s |\n", f[2], value, f[5], value < f[5] ? "yes" : "no"
      }
    }
  }' "$rows")

throughput=$("$here/mixing-throughput.sh" "$build")
playing=$("$here/player-process.sh" "$build")
sound_server=$("$here/sound-server-process.sh" "$build")
report=$(printf '%s\n\n%s\n\n%s\n\n%s\n' "$report" "$throughput" "$playing" "$sound_server")

echo "$report"
echo "$report" >"$here/results.md"
echo >&2
echo "Written to $here/results.md" >&2
