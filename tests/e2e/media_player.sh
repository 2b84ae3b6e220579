# The player's media controls as a desktop's clients use them, for the tests
# that source it after desktop_session.sh: playerctl, and reads of the
# player's properties over the test's own session bus.

control() { playerctl --player=loomtune "$@"; }
property() {
  gdbus call --session --timeout 10 --dest org.mpris.MediaPlayer2.loomtune --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"
}
property_is() { [ "$(property "$1")" = "(<$2>,)" ]; }
