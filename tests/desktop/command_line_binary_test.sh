#!/usr/bin/env bash
# The real loomtune at the shell: --help, --version and unknown options end it at once,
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

run --version
[ "$status" -eq 0 ] || fail "--version ended with $status"
[ "$(cat "$work/out")" = "Loomtune v.1.2" ] || fail "--version printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--version wrote to standard error: $(cat "$work/err")"

# Both without any display, as in a text console.
for option in --help --version; do
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= timeout 30 "$loomtune" "$option" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 0 ] || fail "$option without a display ended with $status: $(cat "$work/err")"
  [ -s "$work/out" ] || fail "$option without a display printed nothing"
done

run --no-such-option
[ "$status" -eq 2 ] || fail "an unknown option ended with $status"
grep -q "no-such-option" "$work/err" || fail "the unknown option is not named"
grep -q "^Usage: " "$work/err" || fail "no usage on standard error"
[ ! -s "$work/out" ] || fail "an unknown option wrote to standard output: $(cat "$work/out")"

echo "command line test passed"
