# Shell functions for driving the real program in an X display (Xvfb) with
# xdotool, as a person would. Sourcing this file makes the temporary folder
# `work`, removed at exit together with the display and the player (whose pid
# the script keeps in player_pid). The script defines `fail MESSAGE`; its
# start_player sets window_x and window_y, the main window's client origin.

work=$(mktemp -d)
xvfb_pid=
player_pid=
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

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

start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until 20 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# Mouse at a point of the main window's client area.
point_at() { xdotool mousemove "$((window_x + $1))" "$((window_y + $2))"; }
click_at() { point_at "$1" "$2" && xdotool click 1; }

# Strip cells at the centres of their grid squares.
click_transport_cell() { click_at $((12 + 36 * $1 + 18)) 238; }
click_play_list_cell() { click_at 213 $((12 + 24 * ($1 - 10) + 12)); }
click_list_entry() { click_at 60 $((12 + 6 + 16 * $1)); }

# Clicks a cell ($1: the click function, $2: the cell) until a window titled
# $3 shows; right after a modal dialog closes Qt may still drop a click.
open_dialog() {
  local attempt
  for attempt in 1 2 3 4 5; do
    "$1" "$2"
    dialog=$(timeout 4 xdotool search --sync --onlyvisible --name "$3" | head -n 1) && return 0
  done
  fail "no dialog '$3'"
}

dialog_closed() { ! xdotool search --onlyvisible --name "$1" >/dev/null; }

# Opens the dialog titled $3 with a cell, types $4 into its name box and Enter.
# A slow program (a sanitizer build) can lose the first keys typed into a
# dialog that has just opened: Qt then says the file was not found, so the
# message is dismissed and the name typed again.
answer_dialog() {
  open_dialog "$1" "$2" "$3"
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  local attempt
  for attempt in 1 2 3; do
    xdotool key ctrl+a
    xdotool type --delay 20 "$4"
    xdotool key Return
    wait_until 5 dialog_closed "$3" && return 0
    xdotool key Return
  done
  fail "dialog '$3' stayed open"
}

# The sound that SDL's disk backend wrote into $work/out.raw.
audio_size() { stat -c %s "$work/out.raw" 2>/dev/null || echo 0; }
audio_grew_past() { [ "$(audio_size)" -gt "$1" ]; }

