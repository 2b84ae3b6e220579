#!/usr/bin/env bash
# Soaks the program on a loaded machine and writes bench/soak-results.md:
#  1. the soak test of tests/soak, longer, with every core kept busy by threads
#     of its own, at the default settings, the smallest, and the largest buffer
#     at the highest refill share;
#  2. what a user meets: the add dialog open on a folder of 20 000 files and a
#     50-entry play list loaded from a slow disk (a folder shown through FUSE,
#     every request delayed), over and over, every core busy, at the defaults;
#  3. the margin finder, at each setting: the playback thread's run of a period
#     held off for longer and longer after it is due, each time with the device
#     standing at the end of its oldest buffer (the worst case), until the first
#     underrun, against the slack that the arithmetic predicts.
# The goal of 1 and 2 is zero underruns. Exits 0 only when every run was clean.
#
# Slack: right after a period's run the five buffers are queued, the first
# perhaps all but played, so the queue holds just over 4 x bufferMs / 4; the
# next run comes a period later. What is left in the worst case is 4 x bufferMs / 4 - period:
# 200 ms at the defaults, 400 ms at the smallest, 150 ms at 3000 ms and 95 %.
# Usage: bench/run-soak.sh <build dir> [seconds of each run, 600 unless given]
set -euo pipefail

build=${1:?usage: $0 <build dir> [seconds]}
seconds=${2:-${SOAK_SECONDS:-600}}
slow_disk_ms=${SOAK_SLOW_DISK_MS:-20}
here=$(cd "$(dirname "$0")" && pwd)
soak_test=$build/tests/soak/soak_test
soak_loads=$build/tests/soak/soak_loads
slow_folder=$build/tests/soak/loomtune_slow_folder
busy_threads=$(nproc)

for tool in "$soak_test" "$soak_loads"; do
  [ -x "$tool" ] || { echo "No $tool: build first." >&2; exit 1; }
done

work=$(mktemp -d)
slow_pid=
cleanup() {
  if [ -n "$slow_pid" ]; then
    fusermount3 -u "$work/slow disk" 2>/dev/null || true
    kill "$slow_pid" 2>/dev/null || true
    wait "$slow_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Buffer length in ms | refill share in percent | what they are
settings=(
  "800|75|the defaults"
  "500|20|the smallest"
  "3000|95|the largest buffer at the highest refill share"
)

failed=0

# Runs a soak program ($1, then its arguments) with the settings $buffer_ms and
# $refill_percent, the environment given before it, and keeps its output in
# $work/log; sets status.
run_soak() {
  status=0
  env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" LOOMTUNE_SOAK_SECONDS="$seconds" \
    LOOMTUNE_SOAK_BUFFER_MS="$buffer_ms" LOOMTUNE_SOAK_REFILL_PERCENT="$refill_percent" "$@" >"$work/log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ]; then
    failed=1
    grep -E 'Failure|Which is|Expected|stalled|no music|did not|cannot|set LOOMTUNE' "$work/log" >&2 || cat "$work/log" >&2
  fi
}
clean() { [ "$status" -eq 0 ] && echo yes || echo no; }
underruns_of() { sed -n "s/^$1:.*: \([0-9]*\) underruns\$/\1/p" "$work/log"; }
slack_of() { echo $((4 * ($1 / 4) - $1 * $2 / 100)); }

setting_rows=
for setting in "${settings[@]}"; do
  IFS='|' read -r buffer_ms refill_percent what <<<"$setting"
  echo "Soaking $seconds s at $buffer_ms ms, $refill_percent % ($what), $busy_threads busy threads..." >&2
  run_soak LOOMTUNE_SOAK_BUSY_THREADS="$busy_threads" "$soak_test"
  underruns=$(underruns_of soak)
  setting_rows+="| $buffer_ms ms, $refill_percent % ($what) | $(slack_of "$buffer_ms" "$refill_percent") ms | ${underruns:-not measured} | $(clean) |"$'\n'
done

# The slow disk: a folder shown again through FUSE. Sets reason when it cannot.
mount_slow_disk() {
  [ -x "$slow_folder" ] || { reason="no $slow_folder (build it with libfuse3-dev installed)"; return 1; }
  mkdir -p "$work/slow source" "$work/slow disk"
  "$slow_folder" "$slow_disk_ms" "$work/slow source" "$work/slow disk" >"$work/slow.log" 2>&1 &
  slow_pid=$!
  local attempt
  for attempt in $(seq 100); do
    mountpoint -q "$work/slow disk" && return 0
    kill -0 "$slow_pid" 2>/dev/null || break
    sleep 0.1
  done
  reason="the slow disk did not mount: $(tr '\n' ' ' <"$work/slow.log")"
  return 1
}

buffer_ms=800
refill_percent=75
reason=
if mount_slow_disk; then
  echo "Soaking $seconds s at the defaults with the add dialog on 20 000 files and play lists from a disk answering in $slow_disk_ms ms, $busy_threads busy threads..." >&2
  run_soak LOOMTUNE_SOAK_BUSY_THREADS="$busy_threads" LOOMTUNE_SOAK_SLOW_SOURCE="$work/slow source" \
    LOOMTUNE_SOAK_SLOW_FOLDER="$work/slow disk" "$soak_loads" --gtest_filter='RealisticLoad.*'
  line=$(grep '^realistic:' "$work/log" || true)
  read -r with_dialog while_loading < <(sed -n \
    's/.*longest time between two periods. runs \([0-9]*\) ms with the add dialog open, \([0-9]*\) ms while loading.*/\1 \2/p' \
    <<<"$line") || true
  rounds=$(sed -n 's/.*threads, \([0-9]*\) rounds.*/\1/p' <<<"$line")
  load=$(cut -d' ' -f1 /proc/loadavg)
  realistic_row="| 800 ms, 75 % (the defaults) | ${rounds:-?} | ${with_dialog:-?} ms | ${while_loading:-?} ms | $load | $(underruns_of realistic) | $(clean) |"
else
  failed=1
  echo "The realistic load did not run: $reason" >&2
  realistic_row="| 800 ms, 75 % (the defaults) | not run: $reason | | | | | no |"
fi

margin_rows=
for setting in "${settings[@]}"; do
  IFS='|' read -r buffer_ms refill_percent what <<<"$setting"
  echo "Finding the margin at $buffer_ms ms, $refill_percent % ($what)..." >&2
  run_soak "$soak_loads" --gtest_filter='MarginFinder.*'
  line=$(grep '^margin:' "$work/log" || true)
  read -r gap clean_below least most cost < <(sed -n \
    's/.*first underrun at a stall of \([0-9.]*\) ms.*none at \([0-9.]*\) ms and below, queued at held periods. due times \([0-9.]*\) to \([0-9.]*\) ms, one period.s cost at most \([0-9.]*\) ms.*/\1 \2 \3 \4 \5/p' \
    <<<"$line") || true
  slack=$(slack_of "$buffer_ms" "$refill_percent")
  off=$(awk -v gap="${gap:-0}" -v slack="$slack" 'BEGIN { printf "%+.2f", gap - slack }')
  within=$(awk -v gap="${gap:-0}" -v slack="$slack" -v cost="${cost:-0}" \
    'BEGIN { d = gap - slack; if (d < 0) d = -d; print (d <= cost ? "yes" : "no") }')
  [ -n "$gap" ] || within=no
  [ "$within" = yes ] || failed=1
  margin_rows+="| $buffer_ms ms, $refill_percent % ($what) | $slack ms | ${least:-?} to ${most:-?} ms | ${gap:-not found} ms ($off) | ${clean_below:-?} ms | ${cost:-?} ms | $within | $(clean) |"$'\n'
done

report=$(
  printf '# Soak results\n\nMachine: %d cores. Date: %s.\n\n' "$busy_threads" "$(date '+%Y-%m-%d %H:%M %Z')"
  printf 'What ran: the program itself (its real main window on Qt'"'"'s offscreen platform, driven with synthesised mouse events as a user would) '
  printf 'playing a real module in real time through SDL'"'"'s disk backend; an underrun is a dry spell of the SDL queue after a write, counted by the waveform output. '
  printf 'Slack: the sound left queued in the worst case when a period'"'"'s run comes on time, 4 x bufferMs / 4 - period.\n\n'
  printf '## Long soaks at three settings\n\n'
  printf '%d s of sound per run, every one of the %d cores kept busy by a thread of the soak, the add dialog open over the main window from 25 %% to 65 %% of it.\n\n' "$seconds" "$busy_threads"
  printf '| Settings | Slack in the worst case | Underruns | No underrun, sound to the end |\n|---|---|---|---|\n%s\n' "$setting_rows"
  printf '## What a user meets\n\n'
  printf '%d s of sound, every core busy; once a minute the add dialog is opened on a folder of 20 000 files (most of them module names) and held open for 20 s, ' "$seconds"
  printf 'then a play list of 50 entries is loaded through the open dialog from a slow disk: a folder shown through FUSE, every request answered after %d ms. ' "$slow_disk_ms"
  printf 'The time between two periods'"'"' runs is from the first write of one to the first of the next (the period is 600 ms, the slack 200 ms): '
  printf 'the longest with the add dialog open, and from the load'"'"'s click to a second after it.\n\n'
  printf 'The load average is the system'"'"'s over the last minute of the run: how many threads wanted a core, the soak'"'"'s own among them.\n\n'
  printf '| Settings | Rounds | Longest between two periods'"'"' runs, add dialog on 20 000 files | Longest between two periods'"'"' runs, loading from the slow disk | Load average at the end | Underruns | No underrun, sound to the end |\n'
  printf '|---|---|---|---|---|---|---|\n%s\n\n' "$realistic_row"
  printf '## The margin finder\n\n'
  printf 'No busy threads. The program plays through a paced device of the soak'"'"'s own, which takes the queued sound at the real-time rate a quarter of a millisecond at a time '
  printf '(SDL'"'"'s disk backend takes 23 ms at a time, so where it stands in a buffer cannot be set). Before every stall the worst case is made: when a period'"'"'s run has filled the queue, '
  printf 'the device moves on until the oldest buffer has 0.2 ms left. Then the playback thread'"'"'s next run is held at a gate of the soak'"'"'s from before it is due until the stall after that, so that run mixes that late '
  printf '(holding the window thread would not delay the mixing at all); '
  printf 'the stall starts 3 ms below the predicted slack and grows by 0.25 ms until the first underrun. The sound queued at a held run'"'"'s due time is what the device had still to play then. '
  printf 'A period'"'"'s cost is from the end of a stall to that run'"'"'s last write, the longest seen (the run that ran dry mixes all five buffers).\n\n'
  printf '| Settings | Predicted slack | Queued at the held runs'"'"' due times | First underrun at a stall of (off the prediction) | Longest stall without an underrun | One period'"'"'s cost | First underrun within one period'"'"'s cost of the prediction | Test passed |\n'
  printf '|---|---|---|---|---|---|---|---|\n%s' "$margin_rows"
)
echo "$report"
echo "$report" >"$here/soak-results.md"
echo >&2
echo "Written to $here/soak-results.md" >&2
exit "$failed"
