#!/usr/bin/env bash
# `make player`, the README's first command, in a build folder of its own: the
# program it builds comes with the measuring helper, where the program looks
# for it, and the helper measures a real song.
# Usage: player_build_test.sh SOURCE_TREE BUILD_DIR REAL_SONG JOBS
set -euo pipefail

source_tree=$1
build=$2
song=$3
jobs=$4
rm -rf "$build"
trap 'rm -rf "$build" "$build.log"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

make -C "$source_tree" --no-print-directory player BUILD_DIR="$build" JOBS="$jobs" >"$build.log" 2>&1 ||
  fail "make player failed: $(tail -20 "$build.log")"
[ -x "$build/src/loomtune" ] || fail "make player built no program"
helper=$build/libexec/loomtune/loomtune-measure
[ -x "$helper" ] || fail "make player built no measuring helper beside the program"
"$helper" <"$song" | grep -qx 'length [0-9]*' || fail "the helper gives no length for $song"
echo "make player builds the program and its measuring helper"
