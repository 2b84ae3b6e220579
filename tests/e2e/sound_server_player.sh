# shellcheck shell=bash
# The real player in the tests through sound servers. Source it after
# desktop_session.sh and sound_servers.sh; the script sets `loomtune` and
# `pcm_check` (loomtune_pcm_check) and defines `fail`. The player's standard output and error go to
# $work/player.log.

# The player runs ahead of the machine's other work where it may, so that
# what the recording shows is the player and the server, not a busy machine
# making the player late for the server's cycle.
player_priority=()
if nice -n -10 true 2>/dev/null; then player_priority=(nice -n -10); fi

# Starts the player with SDL's backend $1 (default: the player's own choice,
# with SDL_AUDIODRIVER unset), handing it the arguments after it, and waits
# for its main window.
start_player() {
  local backend=(env SDL_AUDIODRIVER="$1")
  [ "$1" != default ] || backend=(env -u SDL_AUDIODRIVER)
  "${backend[@]}" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "${player_priority[@]}" "$loomtune" \
    "${@:2}" >"$work/player.log" 2>&1 &
  player_pid=$!
  find_main_window
}

player_runs() { kill -0 "$player_pid" 2>/dev/null; }

add_song() { answer_dialog click_play_list_cell 12 "^Open MOD or similar file$" "$1"; }

# Sound in the recording $1 after its byte $2.
heard_since() { "$pcm_check" extent "$1" "$2" >/dev/null; }

# The length in milliseconds of the sound in the recording $1 from its byte $2 on.
sound_length() {
  local extent
  extent=$("$pcm_check" extent "$1" "$2") || return 1
  awk -v e="$extent" 'BEGIN { split(e, f, " "); printf "%d\n", f[3] - f[2] }'
}

# At least $1 ms of sound in the recording $2 from its byte $3 on.
heard_for() {
  local length
  length=$(sound_length "$2" "$3") || return 1
  [ "$length" -ge "$1" ]
}

# Presses transport cell $1 until the recording $2 holds sound after byte $3.
# Right after a modal dialog closes Qt may drop a click, and a click that is
# dropped brings no sound; the cells pressed this way do nothing more when
# pressed again while their song plays.
press_until_heard() {
  for _ in 1 2 3; do
    click_transport_cell "$1"
    wait_until 5 heard_since "$2" "$3" && return 0
  done
  fail "no sound after pressing transport cell $1"
}

# Copies what shows the fault into $1, named after $2.
keep_evidence() {
  mkdir -p "$1"
  import -window root "$1/$2-failure.png" 2>/dev/null || true
  local file
  for file in player.log recording.raw "$sound_server.log" recorder.log "$work"/*.png; do
    file=$(basename "$file")
    [ -e "$work/$file" ] && cp "$work/$file" "$1/$2-failure-$file"
  done
  return 0
}
