#!/usr/bin/env bash
# The real loomtune at the shell: --help, --version and unknown options end it at once,
# with their texts on the right stream and the statuses command-line tools use, with a
# display and without one; Qt's own options go to Qt. Without any display a
# start says so and ends, unless the user names a platform such as offscreen.
# Usage: command_line_binary_test.sh LOOMTUNE REAL_SONG
set -euo pipefail

loomtune=$1
song=$2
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

# The same without any display, as in a text console.
run_without_display() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= timeout 30 "$loomtune" "$@" >"$work/out" 2>"$work/err" || status=$?
}

for option in --help --version; do
  run_without_display "$option"
  [ "$status" -eq 0 ] || fail "$option without a display ended with $status: $(cat "$work/err")"
  [ -s "$work/out" ] || fail "$option without a display printed nothing"
done

# An unknown option, alone or after Qt's own options, with Qt's offscreen platform
# and without a display.
expect_usage_error() {
  [ "$status" -eq 2 ] || fail "$1 ended with $status: $(cat "$work/err")"
  grep -q "bogus" "$work/err" || fail "$1: the unknown option is not named"
  grep -q "^Usage: " "$work/err" || fail "$1: no usage on standard error"
  [ ! -s "$work/out" ] || fail "$1 wrote to standard output: $(cat "$work/out")"
}
run --bogus
expect_usage_error "an unknown option"
run_without_display --bogus
expect_usage_error "an unknown option without a display"
run_without_display -display :0 -style fusion --bogus song.mod
expect_usage_error "an unknown option after Qt's options, without a display"

# A separation out of range ends at once, with no display needed, saying why.
run_without_display --separation 150 song.mod
[ "$status" -eq 2 ] || fail "--separation 150 ended with $status: $(cat "$work/err")"
grep -q "^The separation must be a whole number from 0 to 100, not '150'" "$work/err" ||
  fail "--separation 150 does not say why: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "--separation 150 wrote to standard output: $(cat "$work/out")"

# A start with neither X11 nor Wayland says so in one line and ends with 1, where
# Qt alone would abort.
run_without_display "$song"
[ "$status" -eq 1 ] || fail "a start without a display ended with $status: $(cat "$work/err")"
[ "$(cat "$work/err")" = "loomtune: no display found: neither X11 (DISPLAY) nor Wayland (WAYLAND_DISPLAY)." ] ||
  fail "a start without a display said: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "a start without a display wrote to standard output: $(cat "$work/out")"

# A platform the user names still starts the window without a display: it
# measures the song it was given, into a cache of the test's own.
cache=$work/cache/loomtune/song-lengths.json
for platform in "QT_QPA_PLATFORM=offscreen" "-platform offscreen"; do
  rm -rf "$work/cache"
  if [ "$platform" = "QT_QPA_PLATFORM=offscreen" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME=$work/cache \
      "$loomtune" "$song" >"$work/out" 2>"$work/err" &
  else
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= XDG_CACHE_HOME=$work/cache \
      "$loomtune" -platform offscreen "$song" >"$work/out" 2>"$work/err" &
  fi
  player=$!
  for _ in $(seq 300); do
    grep -qF "\"$song\"" "$cache" 2>/dev/null && break
    kill -0 "$player" 2>/dev/null || break
    sleep 0.1
  done
  measured=$(grep -cF "\"$song\"" "$cache" 2>/dev/null || true)
  kill "$player" 2>/dev/null && wait "$player" || true
  [ "$measured" = 1 ] || fail "with $platform and no display the window did not run: $(cat "$work/err")"
done

# Qt's own option reaches Qt, which names the platform it cannot find, and is
# no unknown option of the program's.
run_without_display -platform no-such-platform
[ "$status" -ne 0 ] && [ "$status" -ne 2 ] || fail "-platform with a platform Qt lacks ended with $status"
grep -q "no-such-platform" "$work/err" || fail "Qt did not get -platform: $(cat "$work/err")"
if grep -q "^Usage: " "$work/err"; then fail "-platform was taken as an unknown option"; fi

echo "command line test passed"
