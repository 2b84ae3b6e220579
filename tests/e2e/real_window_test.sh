#!/usr/bin/env bash
# Drives the real loomtune binary in a real X window (Xvfb) as a person would:
# mouse clicks and typing only. Sound goes through SDL's disk backend into a
# file that the test reads while it plays. The picture it takes while a module
# plays is the one kept as docs/main-window.png.
# Usage: real_window_test.sh LOOMTUNE SEND_CLOSE_REQUEST WRITE_SHORT_SONGS OUTPUT_DIR
set -euo pipefail

loomtune=$1
send_close_request=$2
write_short_songs=$3
output_dir=$4
real_module=/usr/share/games/tecnoballz/musics/tecnoballz.mod
# Jumps back to its third position after 83 s: the library would play it for ever.
looping_module=/usr/share/games/tecnoballz/musics/gardien-go.mod

# shellcheck source=desktop_session.sh
. "$(dirname "$0")/desktop_session.sh"
module_dir=$work/modules

fail() {
  echo "FAILED: $*" >&2
  import -window root "$output_dir/e2e-failure.png" 2>/dev/null || true
  cp "$work/player.log" "$output_dir/e2e-failure-player.log" 2>/dev/null || true
  for crop in "$work"/*.png; do [ -e "$crop" ] && cp "$crop" "$output_dir/e2e-failure-$(basename "$crop")"; done
  exit 1
}

start_player() {
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    "$loomtune" >"$work/player.log" 2>&1 &
  player_pid=$!
  find_main_window
  wait_for_focus "$window"
}

screenshot() { import -window "$window" "$output_dir/e2e-$1.png"; }

# The README's picture of the window is the one this test takes while the real
# module plays. They must match pixel for pixel but for the slider, whose thumb
# may stand a pixel further on a slower machine. Qt 6.4 and 6.8 draw the window
# exactly so; later Qt draws a few pixels of the frames' corners otherwise.
kept_screenshot=${LOOMTUNE_SOURCE_DIR:?}/docs/main-window.png
case "$(pkg-config --modversion Qt6Core)" in
  6.4.* | 6.8.*) pixels_drawn_otherwise=0 ;;
  *) pixels_drawn_otherwise=16 ;;
esac
slider_rectangle="rectangle 12,200 225,225"
without_slider() { convert "$1" -fill black -draw "$slider_rectangle" "$2"; }
matches_taken_screenshot() {
  without_slider "$1" "$work/kept-without-slider.png"
  without_slider "$output_dir/e2e-playing.png" "$work/taken-without-slider.png"
  [ "$(differing_pixels "$work/kept-without-slider.png" "$work/taken-without-slider.png")" -le "$pixels_drawn_otherwise" ]
}
check_kept_screenshot() {
  matches_taken_screenshot "$kept_screenshot" ||
    fail "$kept_screenshot is not the window as it looks now: copy $output_dir/e2e-playing.png over it"
  # A picture with a spot of 5 by 5 pixels the window does not have is told apart.
  convert "$kept_screenshot" -fill red -draw "rectangle 118,168 122,172" "$work/kept-spotted.png"
  ! matches_taken_screenshot "$work/kept-spotted.png" || fail "a picture with a spot the window lacks passes as it"
}

# Largest absolute 16-bit sample value of the last half second written.
audio_peak() {
  tail -c 88200 "$work/out.raw" | od -An -v -t d2 |
    awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}
audio_is_loud() { [ "$(audio_peak)" -gt 500 ]; }
audio_is_silent() { [ "$(audio_peak)" -eq 0 ]; }

# Clicks with the command line $1 until the command after it succeeds, waiting
# up to 10 s after each click: right after a modal dialog closes Qt may drop a click.
click_until() {
  local click=$1 attempt
  shift
  for attempt in 1 2 3; do
    $click
    wait_until 10 "$@" && return 0
  done
  return 1
}

# When a dialog closes, X leaves the keyboard to no window until the main
# window is clicked; the information text is a place where a click does nothing.
activate_main_window() {
  click_until "click_at 120 170" has_focus "$window" || fail "the main window did not get the keyboard back"
}

# The list box, client rectangle (12,12) 189 x 147, as $work/$1.png. In a row
# that holds an entry there is text; a selected row is filled with the
# selection's colour out to its right edge, where no name reaches.
crop_list() { crop_of 12 12 189 147 "$1"; }
row_shows_entry() { [ "$(convert "$work/$1.png" -crop 120x11+2+$((2 + 13 * $2)) -format %k info:)" -gt 1 ]; }
row_selected() { [ "$(convert "$work/$1.png" -format "%[hex:p{180,$((7 + 13 * $2))}]" info:)" != FFFFFF ]; }

# The list shows exactly $1 entries.
list_holds() {
  crop_list list-now
  local row
  for ((row = 0; row < $1; row++)); do row_shows_entry list-now "$row" || return 1; done
  ! row_shows_entry list-now "$1"
}

# Entry $1 is the one selected row.
list_selects() {
  crop_list list-now
  local row
  for row in 0 1 2 3 4 5 6 7 8 9 10; do
    if [ "$row" -eq "$1" ]; then row_selected list-now "$row" || return 1; else ! row_selected list-now "$row" || return 1; fi
  done
}

list_looks_like() { crop_list list-now && ! crops_differ "$1" list-now; }

# The list as $work/$1.png once two pictures in a row are alike.
crop_settled_list() {
  crop_list "$1"
  local attempt
  for attempt in $(seq 1 50); do
    crop_list list-now
    crops_differ "$1" list-now || return 0
    cp "$work/list-now.png" "$work/$1.png"
  done
  fail "the list did not settle"
}

# Adds module $1 through the add dialog; it becomes entry $2, selected.
add_entry() {
  answer_dialog click_play_list_cell 12 "^Open MOD or similar file$" "$1"
  wait_until 20 list_holds $(($2 + 1)) && wait_until 10 list_selects "$2" || fail "the list does not show $1 added"
}

play_list_flow() {
  add_entry "$module_dir/first.mod" 0
  add_entry "$module_dir/second.mod" 1
  add_entry "$real_module" 2
  screenshot list

  click_until "click_list_entry 0" list_selects 0 || fail "the first entry could not be selected"
  click_transport_cell 0
  # Each song that ends selects the next entry and plays it, queued behind it on
  # the same device. The two generated songs last well under a second; the real
  # module goes on for minutes.
  wait_until 30 list_selects 2 || fail "the songs did not follow each other by themselves"
  local followed
  followed=$(audio_size)
  wait_until 30 audio_grew_past $((followed + 2 * 176400)) || fail "the real module did not go on playing"
  wait_until 10 audio_is_loud || fail "the real module is not heard"
  screenshot playing
  check_kept_screenshot

  local start_size start_time end_size end_time
  start_size=$(audio_size)
  start_time=$(date +%s%N)
  crop_of 12 200 214 26 slider-before
  wait_until 20 audio_grew_past $((start_size + 10 * 176400)) || fail "sound stopped"
  end_size=$(audio_size)
  end_time=$(date +%s%N)
  crop_of 12 200 214 26 slider-after
  crops_differ slider-before slider-after || fail "the slider did not follow the song"
  local rate=$(((end_size - start_size) * 1000000000 / (end_time - start_time)))
  echo "sound rate: $rate bytes per second (real time: 176400)"
  [ "$rate" -gt 150000 ] && [ "$rate" -lt 200000 ] || fail "sound not at the real-time rate: $rate"

  # Drag the slider thumb from near its left end to the middle.
  point_at 22 213
  xdotool mousedown 1
  point_at 70 213
  point_at 120 213
  xdotool mouseup 1
  wait_until 10 audio_is_loud || fail "no sound after seeking"

  click_transport_cell 1
  wait_until 10 audio_is_silent || fail "pause did not stop the sound"

  open_dialog click_transport_cell 4 '^Song Options$'
  local options=$dialog
  wait_for_focus "$options"
  eval "$(xdotool getwindowgeometry --shell "$options")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 5))
  xdotool key Right Right Right
  import -window "$options" "$output_dir/e2e-options.png"
  xdotool key Escape
  wait_until 20 dialog_closed '^Song Options$' || fail "options stayed open"

  # The list as it is saved, taken while nothing plays: the end of a song would
  # move the selection on. The options stopped the sound.
  activate_main_window
  click_until "click_list_entry 0" list_selects 0 || fail "the first entry could not be selected"
  crop_settled_list list-saved

  click_until "click_list_entry 2" list_selects 2 || fail "the real module could not be selected"
  click_transport_cell 0
  wait_until 10 audio_is_loud || fail "no sound after play following the options"

  answer_dialog click_play_list_cell 11 "^Save As$" "$work/saved.mpl"
  wait_until 10 test -s "$work/saved.mpl" || fail "nothing saved"
  for path in "$module_dir/first.mod" "$module_dir/second.mod" "$real_module"; do
    grep -qaF "${path//\//\\}" "$work/saved.mpl" || fail "saved play list lacks $path"
  done

  : >"$work/empty.mpl"
  answer_dialog click_play_list_cell 10 "^Open$" "$work/empty.mpl"
  wait_until 20 list_holds 0 || fail "loading an empty play list left entries"

  answer_dialog click_play_list_cell 10 "^Open$" "$work/saved.mpl"
  wait_until 20 list_holds 3 || fail "the loaded play list does not show its three entries"
  wait_until 10 audio_is_loud || fail "loading play lists stopped the sound"

  click_until "click_transport_cell 1" audio_is_silent || fail "pause did not stop the sound"
  # The same tap as before the save, so that focus and selection look alike.
  activate_main_window
  click_until "click_list_entry 0" list_looks_like list-saved || fail "the loaded play list differs from the saved one"

  click_transport_cell 5
  expect_player_exit "stop cell"
}

# Waits up to $1 seconds for the list to move on to the next entry (the device
# plays on from one song into the next, so the sound file keeps growing) and
# prints how much sound the file then holds.
wait_for_next_song() {
  wait_until "$1" list_selects 1 || return 1
  audio_size
}

looping_song_flow() {
  start_player
  add_entry "$looping_module" 0
  add_entry "$module_dir/first.mod" 1
  click_until "click_list_entry 0" list_selects 0 || fail "the looping module could not be selected"
  click_until "click_transport_cell 0" audio_is_loud || fail "the looping module is not heard"
  # The next song follows on the same device, so the sound file holds both:
  # what it holds when the selection moves on is the looping module's sound.
  wait_until 150 list_selects 1 || fail "the looping module did not give way to the next entry"
  local looped
  looped=$(audio_size)
  echo "the looping module gave way after $((looped / 176400)) s of sound"
  [ "$looped" -gt $((75 * 176400)) ] || fail "the looping module ended early, after $((looped / 176400)) s"
  click_transport_cell 5
  expect_player_exit "stop cell after the looping module"
}

exit_flows() {
  start_player
  "$send_close_request" "$window" || fail "could not send the close request"
  expect_player_exit "close button"

  for key in Return Escape; do
    start_player
    point_at 120 170
    xdotool key "$key"
    expect_player_exit "$key"
  done
}

mkdir -p "$output_dir" "$module_dir"
"$write_short_songs" "$module_dir" || fail "could not write the test songs"
start_display
start_player
play_list_flow
looping_song_flow
exit_flows
echo "real window test passed"
