#!/usr/bin/env bash
# Soaks the program on a loaded machine: the soak test of tests/soak, longer,
# with every core kept busy by threads of its own, at the default settings
# and at the smallest and the largest. Prints the underruns of each run and
# writes the table to bench/soak-results.md. The goal is zero everywhere.
#
# Slack: right after a tick the five buffers are queued, the first perhaps all
# but played, so the queue holds just over 4 x bufferMs / 4; the next tick comes
# a period later. What is left in the worst case is bufferMs x (100 - refill) / 100:
# 200 ms at the defaults, 400 ms at the smallest, none at 3000 ms and 100 %, where
# a device running a little faster than the timer runs dry now and then.
# Usage: bench/run-soak.sh <build dir> [seconds of each run, 600 unless given]
set -euo pipefail

build=${1:?usage: $0 <build dir> [seconds]}
seconds=${2:-${SOAK_SECONDS:-600}}
here=$(cd "$(dirname "$0")" && pwd)
soak_test=$build/tests/soak/soak_test
busy_threads=$(nproc)

[ -x "$soak_test" ] || { echo "No $soak_test: build first." >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Buffer length in ms | refill share in percent | what they are
settings=(
  "800|75|the defaults"
  "500|20|the smallest"
  "3000|95|the largest, the highest refill share"
)

rows=
failed=0
for setting in "${settings[@]}"; do
  IFS='|' read -r buffer_ms refill_percent what <<<"$setting"
  echo "Soaking $seconds s at $buffer_ms ms, $refill_percent % ($what), $busy_threads busy threads..." >&2
  status=0
  env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" \
    LOOMTUNE_SOAK_SECONDS="$seconds" LOOMTUNE_SOAK_BUFFER_MS="$buffer_ms" \
    LOOMTUNE_SOAK_REFILL_PERCENT="$refill_percent" LOOMTUNE_SOAK_BUSY_THREADS="$busy_threads" \
    "$soak_test" >"$work/log" 2>&1 || status=$?
  line=$(grep '^soak:' "$work/log" || true)
  underruns=$(sed -n 's/.*: \([0-9]*\) underruns$/\1/p' <<<"$line")
  if [ "$status" -ne 0 ]; then
    failed=1
    grep -E 'Failure|Which is|stalled|no music|did not' "$work/log" >&2 || cat "$work/log" >&2
  fi
  slack=$((4 * (buffer_ms / 4) - buffer_ms * refill_percent / 100))
  rows+="| $buffer_ms ms, $refill_percent % ($what) | $slack ms | ${underruns:-not measured} | $([ "$status" -eq 0 ] && echo yes || echo no) |"$'\n'
done

report=$(printf '# Soak results\n\nMachine: %d cores, every one kept busy by a thread of the soak. Date: %s.\n' \
  "$busy_threads" "$(date '+%Y-%m-%d %H:%M %Z')"
  printf '%d s of a real module per run through SDL'"'"'s disk backend, the add dialog open over the main window from 25 %% to 65 %% of it.\n\n' "$seconds"
  printf '| Settings | Slack in the worst case | Underruns | No underrun, sound to the end |\n|---|---|---|---|\n%s' "$rows")
echo "$report"
echo "$report" >"$here/soak-results.md"
echo >&2
echo "Written to $here/soak-results.md" >&2
exit "$failed"
