#!/usr/bin/env bash
# The real loomtune at the shell: --help and unknown options end it at once,
# with their texts on the right stream and the statuses command-line tools use.
# Usage: command_line_binary_test.sh LOOMTUNE
set -euo pipefail

loomtune=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Qt warns on standard error when it has no runtime folder.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Runs loomtune with the arguments given; sets status, and leaves its streams in $work.
run() {
  status=0
  timeout 30 "$loomtune" "$@" >"$work/out" 2>"$work/err" || status=$?
}

run --help
[ "$status" -eq 0 ] || fail "--help ended with $status"
grep -q "^Usage: " "$work/out" || fail "--help printed no usage"
grep -q -- "--repeat" "$work/out" || fail "--help does not list --repeat"
[ ! -s "$work/err" ] || fail "--help wrote to standard error: $(cat "$work/err")"

run --no-such-option
[ "$status" -eq 2 ] || fail "an unknown option ended with $status"
grep -q "no-such-option" "$work/err" || fail "the unknown option is not named"
grep -q "^Usage: " "$work/err" || fail "no usage on standard error"
[ ! -s "$work/out" ] || fail "an unknown option wrote to standard output: $(cat "$work/out")"

echo "command line test passed"
