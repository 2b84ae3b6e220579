#!/usr/bin/env bash
# The real loomtune in a real X window (Xvfb) on a private session bus of the
# test's own: a second start hands its file to the running window and ends,
# the desktop's media controls drive the window through the media player
# interface (gdbus, as a desktop shell calls it), its status and song name
# follow the song, OpenUri takes absolute local file URIs only, bursts of
# hand-overs wait for the message shown and come in one message, and a start
# that finds no answer, or no bus, opens a window of its own. Sound goes through SDL's disk backend, in real time.
# A crafted module handed over twice is refused both times, and the window goes on.
# Usage: session_bus_test.sh LOOMTUNE WRITE_SHORT_SONGS SEND_HAND_OVERS SEND_CLOSE_REQUEST WRITE_CRAFTED_MODULES OUTPUT_DIR
set -euo pipefail

loomtune=$1
write_short_songs=$2
send_hand_overs=$3
send_close_request=$4
write_crafted_modules=$5
output_dir=$6
# Plays for minutes; its song name is "tecnoballz".
long_module=/usr/share/games/tecnoballz/musics/tecnoballz.mod

# shellcheck source=desktop_session.sh
. "$(dirname "$0")/desktop_session.sh"
module_dir=$work/modules
bus_pid=
monitor_pid=
other_pids=()
# A player the test stopped must go on to take its end.
stop_session() {
  local pid
  for pid in "${other_pids[@]}" "$player_pid" "$monitor_pid" "$bus_pid"; do
    [ -n "$pid" ] || continue
    kill -CONT "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
  cleanup
}
trap stop_session EXIT

fail() {
  echo "FAILED: $*" >&2
  import -window root "$output_dir/session-bus-failure.png" 2>/dev/null || true
  for log in "$work"/*.log; do [ -e "$log" ] && cp "$log" "$output_dir/session-bus-failure-$(basename "$log")"; done
  exit 1
}

start_bus() {
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus-address" 2>"$work/bus.log" &
  bus_pid=$!
  wait_until 20 test -s "$work/bus-address" || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
  export DBUS_SESSION_BUS_ADDRESS
}

bus() { gdbus call --session --timeout 10 "$@"; }
name_owned() {
  bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}
name_gone() { ! name_owned "$1"; }

media_player=org.mpris.MediaPlayer2.loomtune
mpris() { bus --dest "$media_player" --object-path /org/mpris/MediaPlayer2 --method "$@"; }
player() { mpris "org.mpris.MediaPlayer2.Player.$1" >/dev/null; }
property() { mpris org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"; }
status_is() { [ "$(property PlaybackStatus)" = "(<'$1'>,)" ]; }
title_is() { [[ "$(property Metadata)" == *"'xesam:title': <'$1'>"* ]]; }
# The song and its status, as the media controls show them, within $3 seconds.
expect_song() {
  wait_until "$3" title_is "$1" || fail "the song is not '$1' ($2): $(property Metadata)"
  wait_until "$3" status_is "$2" || fail "'$1' is not $2: $(property PlaybackStatus)"
}

windows_shown() { xdotool search --onlyvisible --name '^Loomtune$' 2>/dev/null | wc -l; }
windows_shown_are() { [ "$(windows_shown)" -eq "$1" ]; }

# Starts loomtune with the arguments after the first, in the folder $1; sets started_pid.
start_in() {
  local folder=$1
  shift
  (cd "$folder" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out-$BASHPID.raw" XDG_CONFIG_HOME="$work/config" \
    QT_QPA_PLATFORM=xcb exec "$loomtune" "$@") >>"$work/player.log" 2>&1 &
  started_pid=$!
}

# Runs loomtune with the arguments after the first, in the folder $1, and expects it to end at once, with 0.
expect_handed_over() {
  local folder=$1 status=0
  shift
  (cd "$folder" && exec timeout 20 "$loomtune" "$@") >"$work/second.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "a second start with $* ended with $status: $(cat "$work/second.log")"
}

expect_exit() {
  local pid=$1 status=0
  wait_until 20 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not end ($2)"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the player exited with $status ($2)"
}

signalled() { grep -q "PropertiesChanged.*$1" "$work/monitor.log"; }

one_window_flow() {
  gdbus monitor --session --dest "$media_player" >"$work/monitor.log" 2>&1 &
  monitor_pid=$!
  # A relative name, from the folder it was started in.
  start_in "$module_dir" first.mod
  player_pid=$started_pid
  wait_until 20 name_owned org.loomtune.Loomtune || fail "the first start took no name on the bus"
  wait_until 20 name_owned "$media_player" || fail "the first start offers no media player"
  wait_until 20 signalled "'xesam:title': <'First song'>" || fail "no PropertiesChanged for the first song"
  wait_until 20 signalled "'PlaybackStatus': <'Stopped'>" || fail "no PropertiesChanged for the end of the song"
  expect_song "First song" Stopped 20

  # Nothing plays: the file handed over plays at once, in the same window.
  expect_handed_over / "${long_module#/}"
  expect_song tecnoballz Playing 20
  windows_shown_are 1 || fail "$(windows_shown) windows after the hand-over"

  # An offer is taken only by the start that made it: each gdbus call is a caller of its own.
  local offer answer
  offer=$(bus --dest org.loomtune.Loomtune --object-path /org/loomtune/Loomtune \
    --method org.loomtune.Loomtune.OfferFiles "['$module_dir/second.mod']") || fail "no offer: $offer"
  [[ "$offer" =~ ^\(uint32\ ([0-9]+),\)$ ]] || fail "an offer answered $offer"
  offer=${BASH_REMATCH[1]}
  if answer=$(bus --dest org.loomtune.Loomtune --object-path /org/loomtune/Loomtune \
    --method org.loomtune.Loomtune.TakeOffer "$offer" 2>&1); then
    fail "another caller took offer $offer"
  fi
  [[ "$answer" == *InvalidArgs* ]] || fail "taking another caller's offer failed without saying why: $answer"

  # A song plays: the file handed over waits its turn after it.
  expect_handed_over "$module_dir" second.mod
  title_is tecnoballz || fail "the file handed over took the place of the song playing"
  player Next
  expect_song "Second song" Stopped 20
  player Previous
  expect_song tecnoballz Playing 20
  player Stop
  expect_song tecnoballz Stopped 20
  player Play
  expect_song tecnoballz Playing 20
  mpris org.mpris.MediaPlayer2.Raise >/dev/null
  screenshot_window

  # Quit ends the program also while a dialog is open over the window.
  local window
  find_main_window
  open_dialog click_play_list_cell 12 "^Open MOD or similar file$"
  mpris org.mpris.MediaPlayer2.Quit >/dev/null
  expect_exit "$player_pid" "Quit with the add dialog open"
  player_pid=
  wait_until 20 name_gone "$media_player" || fail "the media player stayed on the bus"
}

screenshot_window() {
  local window
  window=$(xdotool search --onlyvisible --name '^Loomtune$' | head -n 1) && import -window "$window" \
    "$output_dir/session-bus-window.png"
}

# A first window that hangs: the second start waits its time, then opens a
# window of its own; the first, when it wakes, does not add the files the
# second start gave up handing over, which a file handed over afterwards shows.
hung_window_flow() {
  start_in "$module_dir"
  player_pid=$started_pid
  wait_until 20 name_owned org.loomtune.Loomtune || fail "the first start took no name on the bus"
  wait_until 20 windows_shown_are 1 || fail "the first window did not show"
  kill -STOP "$player_pid"
  start_in "$module_dir" first.mod
  local second=$started_pid
  other_pids+=("$second")
  wait_until 40 windows_shown_are 2 || fail "the second start opened no window of its own"
  grep -q "does not answer" "$work/player.log" || fail "the second start did not say why it opened a window"
  media_player=$media_player.instance$second
  wait_until 20 name_owned "$media_player" || fail "the second window offers no media player of its own"
  mpris org.mpris.MediaPlayer2.Quit >/dev/null
  expect_exit "$second" "Quit of the second window"
  media_player=org.mpris.MediaPlayer2.loomtune
  gdbus monitor --session --dest "$media_player" >"$work/woken-monitor.log" 2>&1 &
  other_pids+=("$!")
  wait_until 20 grep -q "is owned by" "$work/woken-monitor.log" || fail "the monitor did not start"
  kill -CONT "$player_pid"
  bus --dest org.loomtune.Loomtune --object-path /org/loomtune/Loomtune --method org.loomtune.Loomtune.OpenFiles \
    "['$module_dir/second.mod']" >/dev/null || fail "the woken window did not take a file"
  expect_song "Second song" Stopped 20
  if grep -q "First song" "$work/woken-monitor.log"; then
    fail "the woken window played the file that the second start opened in its own window"
  fi
  mpris org.mpris.MediaPlayer2.Quit >/dev/null
  expect_exit "$player_pid" "Quit of the first window after it hung"
  player_pid=
}

# The player's log says $2 times that it does not play the file $1.
refused_times() { [ "$(grep -cF "not playing $1: " "$work/player.log")" -eq "$2" ]; }

# OpenUri takes a file of this computer by its absolute path, with no host or
# localhost; a relative path would be taken from the player's folder, not the caller's.
open_uri_flow() {
  start_in "$module_dir"
  player_pid=$started_pid
  wait_until 20 name_owned "$media_player" || fail "the player offers no media player"
  local uri answer
  for uri in file:first.mod file:./first.mod "file://otherhost$module_dir/first.mod"; do
    if answer=$(mpris org.mpris.MediaPlayer2.Player.OpenUri "$uri" 2>&1); then
      fail "OpenUri $uri was taken"
    fi
    [[ "$answer" == *InvalidArgs* ]] || fail "OpenUri $uri was refused without saying why: $answer"
  done
  mpris org.mpris.MediaPlayer2.Player.OpenUri "file://localhost$module_dir/first.mod" >/dev/null ||
    fail "OpenUri refused a file of localhost"
  expect_song "First song" Stopped 20
  mpris org.mpris.MediaPlayer2.Player.OpenUri "file://LOCALHOST$module_dir/second%2Emod" >/dev/null ||
    fail "OpenUri refused a file of LOCALHOST"
  expect_song "Second song" Stopped 20

  # Its song position names a pattern the file does not hold, which the library
  # plays from freed memory; no release of the library is known to refuse it.
  local crafted=$crafted_dir/okt-position-past-patterns.okt
  local refusal
  for refusal in 1 2; do
    mpris org.mpris.MediaPlayer2.Player.OpenUri "file://$crafted" >/dev/null || fail "OpenUri did not take $crafted"
    wait_until 20 refused_times "$crafted" "$refusal" ||
      fail "the crafted file was not refused $refusal times: $(cat "$work/player.log")"
  done
  mpris org.mpris.MediaPlayer2.Player.OpenUri "file://$module_dir/first.mod" >/dev/null ||
    fail "OpenUri refused a file after the crafted one"
  expect_song "First song" Stopped 20
  mpris org.mpris.MediaPlayer2.Quit >/dev/null
  expect_exit "$player_pid" "Quit after OpenUri"
  player_pid=
}

# A message box's window; the message boxes carry the main window's title.
message_box() { xdotool search --onlyvisible --name '^Loomtune$' 2>/dev/null | grep -vxF "$1" | head -n 1; }
message_shown() { [ -n "$(message_box "$1")" ]; }

# Property reads of the media player are answered within a second.
answers_at_once() {
  local start=$SECONDS
  timeout 1 gdbus call --session --timeout 1 --dest "$media_player" --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player PlaybackStatus >/dev/null &&
    [ $((SECONDS - start)) -le 1 ]
}

# Bursts of OpenFiles calls naming missing files: while the message about the
# first ones shows, the others wait, and then are told together in one
# message; the window answers all along. A file handed over after the burst,
# with nothing playing, plays once the message before it has been closed, and
# the message about the files that came with it shows over the playing song.
burst_flow() {
  start_in "$module_dir"
  player_pid=$started_pid
  wait_until 20 name_owned org.loomtune.Loomtune || fail "the player took no name on the bus"
  wait_until 20 windows_shown_are 1 || fail "the window did not show"
  local main count barrier title boxes box
  main=$(xdotool search --onlyvisible --name '^Loomtune$' | head -n 1)
  for count in 200 5000; do
    if [ "$count" -eq 200 ]; then barrier=first.mod title="First song"; else barrier=second.mod title="Second song"; fi
    "$send_hand_overs" "$count" "$work/gone" >"$work/burst.log" 2>&1 ||
      fail "not every one of $count hand-overs was answered: $(cat "$work/burst.log")"
    wait_until 20 message_shown "$main" || fail "no message about the $count missing files"
    answers_at_once || fail "the window did not answer within a second with a message shown ($count calls)"
    windows_shown_are 2 || fail "$(windows_shown) windows after $count hand-overs: the messages were stacked"
    expect_handed_over "$module_dir" "$barrier"
    boxes=0
    local deadline=$((SECONDS + 60))
    until title_is "$title" && windows_shown_are 1; do
      [ $SECONDS -lt $deadline ] || fail "'$title' handed over after $count hand-overs did not play"
      kill -0 "$player_pid" 2>/dev/null || fail "the player ended during $count hand-overs"
      box=$(message_box "$main")
      if [ -n "$box" ]; then
        boxes=$((boxes + 1))
        [ "$boxes" -le 2 ] || fail "more than two messages about $count hand-overs"
        windows_shown_are 2 || fail "$(windows_shown) windows during $count hand-overs"
        "$send_close_request" "$box"
        wait_until 20 bash -c "! xdotool search --onlyvisible --name '^Loomtune\$' | grep -qxF $box" ||
          fail "the message did not close"
      fi
      sleep 0.1
    done
    windows_shown_are 1 || fail "a message is left after $count hand-overs"
    # Once the last song has ended the tick would play an entry appended after
    # it, also while a message shows; stopping ends the tick, so that only the
    # hand-over plays the next file, after its message.
    player Stop
  done
  mpris org.mpris.MediaPlayer2.Quit >/dev/null
  expect_exit "$player_pid" "Quit after the bursts of hand-overs"
  player_pid=
}

no_bus_flow() {
  DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
  start_in "$module_dir" first.mod
  other_pids+=("$started_pid")
  start_in "$module_dir" second.mod
  other_pids+=("$started_pid")
  wait_until 20 windows_shown_are 2 || fail "without a session bus the starts did not open a window each"
}

crafted_dir=$work/crafted
mkdir -p "$output_dir" "$module_dir" "$crafted_dir"
"$write_short_songs" "$module_dir" || fail "could not write the test songs"
"$write_crafted_modules" "$crafted_dir" || fail "could not write the crafted modules"
start_display
start_bus
one_window_flow
open_uri_flow
burst_flow
hung_window_flow
no_bus_flow
echo "session bus test passed"
