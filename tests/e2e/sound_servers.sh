# shellcheck shell=bash
# Private sound servers for a test: a PulseAudio server, or PipeWire with
# WirePlumber and pipewire-pulse, each with a null sink whose sound a recorder
# writes to a raw file (16-bit little-endian stereo, 44100 Hz). Source it after
# desktop_session.sh (it uses work, wait_until and fail).
#
# Everything is private to the test: the runtime folder, the home folder, the
# session bus and the servers' sockets live under $work, clients find the
# servers through PULSE_SERVER and PIPEWIRE_RUNTIME_DIR, no client ever starts
# a server by itself, and every process started here is stopped by its pid at
# exit (or by stop_sound_server / stop_recorder before).

test_sink=loomtune_test_sink
wireplumber_configs=$(cd "$(dirname "${BASH_SOURCE[0]}")/wireplumber" && pwd)

export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'autospawn = no\n' >"$work/pulse-client.conf"
export PULSE_CLIENTCONFIG=$work/pulse-client.conf
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
export PIPEWIRE_RUNTIME_DIR=$XDG_RUNTIME_DIR

sound_server=
server_pids=()
recorder_pid=

# Stops one process by its pid and waits until it has gone.
stop_process() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait_until 10 bash -c "! kill -0 $1 2>/dev/null" || kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

stop_recorder() {
  stop_process "$recorder_pid"
  recorder_pid=
}

stop_sound_server() {
  stop_recorder
  local index
  for ((index = ${#server_pids[@]} - 1; index >= 0; index--)); do stop_process "${server_pids[index]}"; done
  server_pids=()
}

stop_sound_servers() {
  stop_sound_server
  stop_process "$bus_pid"
  bus_pid=
}
trap 'stop_sound_servers; cleanup' EXIT

# The servers run without the test's display.
start_server_process() {
  env -u DISPLAY "$@" >>"$work/$sound_server.log" 2>&1 &
  server_pids+=($!)
}

server_answers() { pactl info >/dev/null 2>&1; }
sink_listed() { pactl list short sinks 2>/dev/null | grep -q "^[0-9]*[[:space:]]${test_sink}[[:space:]]"; }

null_sink_module="module-null-sink sink_name=$test_sink rate=44100 format=s16le channels=2"

# A PulseAudio server with only a null sink and the native protocol; anyone
# who reaches the socket may play.
start_pulseaudio_server() {
  sound_server=pulseaudio
  start_session_bus
  start_server_process pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
    -L "$null_sink_module" -L "module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native"
  wait_until 20 server_answers || fail "the PulseAudio server did not answer"
  wait_until 20 sink_listed || fail "the PulseAudio server has no test sink"
}

# The PulseAudio server's test sink goes away, with the streams on it, as a
# sound card that is unplugged; and comes back.
remove_test_sink() {
  local module
  module=$(pactl list short modules | awk '$2 == "module-null-sink" { print $1 }')
  pactl unload-module "$module"
  wait_until 10 bash -c "! pactl list short sinks | grep -q '$test_sink'" || fail "the test sink stayed"
}
add_test_sink() {
  # shellcheck disable=SC2086 # the module and its arguments are separate words
  pactl load-module $null_sink_module >/dev/null
  wait_until 10 sink_listed || fail "the test sink did not come back"
}

# The installed WirePlumber's version, as major.minor.
wireplumber_version() {
  wireplumber --version | sed -n 's/^Linked with libwireplumber \([0-9]*\.[0-9]*\).*/\1/p'
}

# WirePlumber 0.4 runs a Lua configuration of its own alone; 0.5 reads SPA-JSON
# files, and runs a test profile, added from the private configuration folder
# $1, of its installed configuration.
start_wireplumber() {
  local config=$1 version
  version=$(wireplumber_version)
  case $version in
    0.4)
      start_server_process env XDG_CONFIG_HOME="$config" WIREPLUMBER_CONFIG_DIR="$wireplumber_configs/0.4" \
        wireplumber --config-file=test-session.conf
      ;;
    0.5)
      mkdir -p "$config/wireplumber/wireplumber.conf.d"
      cp "$wireplumber_configs/0.5/test-session.conf" "$config/wireplumber/wireplumber.conf.d/"
      start_server_process env XDG_CONFIG_HOME="$config" wireplumber --profile=loomtune-test
      ;;
    *) fail "no test configuration for WirePlumber ${version:-of an unknown version}" ;;
  esac
}

# PipeWire at 44100 Hz with a null sink of its own, WirePlumber to link the
# streams, and pipewire-pulse for the PulseAudio protocol. The configuration
# adds to PipeWire's own through a private configuration folder; WirePlumber
# runs with the configuration for its version in wireplumber/ beside this
# file, which needs no sound card and none of the host's session services.
# The shortest cycle is PipeWire's own choice for virtual machines (about
# 23 ms), whose timing is as uneven as a busy test machine's.
start_pipewire_server() {
  sound_server=pipewire
  start_session_bus
  local config=$work/pipewire-config
  mkdir -p "$config/pipewire/pipewire.conf.d" "$config/pipewire/pipewire-pulse.conf.d"
  cat >"$config/pipewire/pipewire-pulse.conf.d/test-quantum.conf" <<EOF
pulse.properties = {
    pulse.min.quantum = 1024/44100
}
EOF
  cat >"$config/pipewire/pipewire.conf.d/test-sink.conf" <<EOF
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
    default.clock.min-quantum = 1024
}
context.objects = [
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = $test_sink
            node.description = "Loomtune test sink"
            media.class      = Audio/Sink
            audio.position   = [ FL FR ]
            audio.rate       = 44100
            object.linger    = true
        }
    }
]
EOF
  start_server_process env XDG_CONFIG_HOME="$config" pipewire
  wait_until 20 test -S "$PIPEWIRE_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start"
  start_wireplumber "$config"
  start_server_process env XDG_CONFIG_HOME="$config" pipewire-pulse
  wait_until 20 server_answers || fail "pipewire-pulse did not answer"
  wait_until 20 sink_listed || fail "PipeWire has no test sink"
}

# A note for a failure's message when one of the servers has ended.
server_ended_note() {
  local pid
  for pid in "${server_pids[@]}"; do
    kill -0 "$pid" 2>/dev/null || { echo " (a $sound_server server process has ended: see $sound_server.log)"; return; }
  done
}

recording_size() { stat -c %s "$1" 2>/dev/null || echo 0; }
recording_grew_past() { [ "$(recording_size "$1")" -gt "$2" ]; }

# Waits for the recording $1 to grow and prints its size and the time in
# nanoseconds right after it did: the recorder writes in chunks, and a size
# read between two chunks lags behind the clock.
recording_growth() {
  local before deadline=$((SECONDS + 10))
  before=$(recording_size "$1")
  while [ "$(recording_size "$1")" -eq "$before" ]; do
    [ $SECONDS -lt $deadline ] || fail "the recording stopped growing"
    sleep 0.002
  done
  echo "$(recording_size "$1") $(date +%s%N)"
}

# Records what the test sink plays into the raw file $1, from now on.
start_recorder() {
  local file=$1
  : >"$file"
  if [ "$sound_server" = pipewire ]; then
    # PipeWire runs its graph at the shortest latency any node asks for; the
    # recorder asks for more than the player, so the player's own request sets
    # the pace, as it would on a desktop.
    pw-record --target "$test_sink" -P '{ stream.capture.sink = true }' --rate 44100 --channels 2 --format s16 \
      --latency 200ms - >"$file" 2>>"$work/recorder.log" &
  else
    parec -d "$test_sink.monitor" --format=s16le --rate=44100 --channels=2 --raw --latency-msec=20 \
      >"$file" 2>>"$work/recorder.log" &
  fi
  recorder_pid=$!
  wait_until 20 recording_grew_past "$file" 17640 ||
    fail "the recorder of the $sound_server sink records nothing$(server_ended_note)"
}
