# Shell functions for driving the real program in an X display (Xvfb) with
# xdotool, as a person would. Sourcing this file makes the temporary folder
# `work`, removed at exit together with the display, the private session bus
# and the player (whose pid the script keeps in player_pid). The script
# defines `fail MESSAGE`; its start_player sets window, the main window's id,
# and window_x and window_y, its client origin.

work=$(mktemp -d)
xvfb_pid=
bus_pid=
player_pid=
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# How many pixels of the pictures $1 and $2 differ in any channel (compare's
# AE reads otherwise from ImageMagick 7 on).
differing_pixels() {
  convert "$1" "$2" -compose difference -composite -separate -evaluate-sequence max -threshold 0 \
    -format "%[fx:round(mean*w*h)]" info:
}

# Waits up to $1 seconds for the command after it to succeed.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# Ends the wait for the player and checks that it exited cleanly, without a
# sanitizer's report in $work/player.log ($1 says how it was ended).
expect_player_exit() {
  local status=0
  wait_until 20 bash -c "! kill -0 $player_pid 2>/dev/null" || fail "the player did not end ($1)"
  wait "$player_pid" || status=$?
  player_pid=
  [ "$status" -eq 0 ] || fail "the player exited with $status ($1)"
  if grep -qE "AddressSanitizer|runtime error" "$work/player.log"; then fail "sanitizer report ($1)"; fi
}

# A session bus of the script's own for everything it starts from now on, so
# that a player never takes the names of the desktop's session (its one
# window) nor serves its media keys.
start_session_bus() {
  [ -n "$bus_pid" ] && return 0
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" --print-address=3 \
    3>"$work/bus-address" >"$work/dbus.log" 2>&1 &
  bus_pid=$!
  wait_until 20 test -s "$work/bus-address" || fail "the private session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
}

start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until 20 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# Mouse at a point of the main window's client area.
# Waits for the player's main window: its id in window, its place on the screen in window_x and window_y.
find_main_window() {
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Loomtune$' | head -n 1) || fail "no main window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  window_x=$X
  window_y=$Y
}
# Pixels of a client rectangle (x y width height) of the main window, kept as $work/$5.png.
crop_of() { import -window "$window" -crop "$3x$4+$1+$2" +repage "$work/$5.png"; }
crops_differ() { [ "$(differing_pixels "$work/$1.png" "$work/$2.png")" != 0 ]; }
point_at() { xdotool mousemove "$((window_x + $1))" "$((window_y + $2))"; }
click_at() { point_at "$1" "$2" && xdotool click 1; }

# Strip cells at the centres of their grid squares.
click_transport_cell() { click_at $((12 + 36 * $1 + 18)) 238; }
click_play_list_cell() { click_at 213 $((12 + 24 * ($1 - 10) + 12)); }
# List rows are 13 pixels high from 1 pixel below the list's top (DejaVu Sans at Qt's size).
click_list_entry() { click_at 60 $((12 + 1 + 13 * $1 + 6)); }

# X gives the keys to the window that has the input focus; a key sent before a
# new window has it goes to the window that had it.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
wait_for_focus() { wait_until 20 has_focus "$1" || fail "window $1 did not get the keyboard"; }

# Clicks a cell ($1: the click function, $2: the cell) until a window titled
# $3 shows; right after a modal dialog closes Qt may still drop a click. While
# the dialog is on its way a second click only meets the blocked main window.
open_dialog() {
  local attempt
  for attempt in 1 2 3 4 5; do
    "$1" "$2"
    dialog=$(timeout 6 xdotool search --sync --onlyvisible --name "$3" | head -n 1) && return 0
  done
  fail "no dialog '$3'"
}

dialog_closed() { ! xdotool search --onlyvisible --name "$1" >/dev/null; }

# The completer of a file dialog's name box shows its matches in a popup window
# of its own, which takes an Enter pressed while it is open; Escape closes it
# and leaves the dialog open. It comes once the folder has been read, so it is
# waited for a little; a name that matches nothing brings none.
completer_shown() { xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | grep -qvxF -e "$window" -e "$dialog"; }
completer_gone() { ! completer_shown; }
close_completer() {
  wait_until 2 completer_shown || return 0
  xdotool key Escape
  wait_until 20 completer_gone || fail "the completer popup stayed open"
}

# Enter in the dialog titled $1 once no completer popup is open; waits until the
# dialog has gone. False when the dialog went without Enter (the popup had
# closed by itself, so Escape cancelled the dialog).
enter_in_dialog() {
  local attempt
  for attempt in 1 2 3; do
    close_completer
    dialog_closed "$1" && return 1
    xdotool key Return
    wait_until 20 dialog_closed "$1" && return 0
  done
  fail "dialog '$1' stayed open"
}

# Opens the dialog titled $3 with a cell, types $4 into its name box and Enter.
answer_dialog() {
  local attempt
  for attempt in 1 2 3; do
    open_dialog "$1" "$2" "$3"
    wait_for_focus "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 20 "$4"
    enter_in_dialog "$3" && return 0
  done
  fail "dialog '$3' was cancelled each time"
}

# The sound that SDL's disk backend wrote into $work/out.raw.
audio_size() { stat -c %s "$work/out.raw" 2>/dev/null || echo 0; }
audio_grew_past() { [ "$(audio_size)" -gt "$1" ]; }

