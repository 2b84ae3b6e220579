#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and checks what a desktop
# reads from it: a valid desktop entry that opens files, MIME types for module
# files and play lists that the entry claims, play lists that the program
# saved taken for its own type (not for the other types that claim *.mpl), the
# icon at every theme size and scalable, a software centre's entry that agrees
# with the desktop entry, the manual page, all of the program's version, and
# the measuring helper, which the installed program finds and runs, and the
# icon that its media controls show.
# Usage: install_test.sh BUILD_DIR REAL_XM_FILE SAVE_PLAY_LIST
set -euo pipefail

source_tree=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
real_xm=$2
save_play_list=$3
prefix=$(mktemp -d)
# Short, so that the songs' paths can be as short as 32 bytes.
songs=$(mktemp -d /tmp/mpl.XXXXXX)
trap 'rm -rf "$prefix" "$songs"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
entry=$share/applications/org.loomtune.Loomtune.desktop
export XDG_DATA_DIRS=$share:/usr/share
export XDG_DATA_HOME=$prefix/no-user-data

[ -x "$prefix/bin/loomtune" ] || fail "no loomtune in $prefix/bin"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Exec=loomtune %F' "$entry" || fail "the entry does not take files"
claimed=$(sed -n 's/^MimeType=//p' "$entry")

claims() { [[ ";$claimed" == *";$1;"* ]]; }

xm_type=$(xdg-mime query filetype "$real_xm")
claims "$xm_type" || fail "a real XM file is $xm_type, which the entry does not list ($claimed)"
[ "$(xdg-mime query default "$xm_type")" = org.loomtune.Loomtune.desktop ] || fail "no application for $xm_type"

content_type() { gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }

# A song whose path in the program's form (\tmp\mpl.xxxxxx\name) is $1 bytes long.
song_of_length() {
  local stem=$songs/
  local name
  name=$(printf '%*s' $(($1 - ${#stem} - 4)) '' | tr ' ' a).mod
  : >"$songs/$name"
  echo "$songs/$name"
}

# Each list as the save cell writes it. Paths of 32 to 127 bytes give length
# bytes that are printable, so the whole file looks like text (91 is "[",
# 93 is "]", as in MPlayer2's subtitles); a shorter path gives a control byte.
list_cases=("24" "32" "127" "32 64 91 93 127")
for lengths in "${list_cases[@]}"; do
  files=()
  for length in $lengths; do files+=("$(song_of_length "$length")"); done
  play_list=$prefix/list-${lengths// /-}.mpl
  "$save_play_list" "$play_list" "${files[@]}" || fail "the program did not save the list of paths of $lengths bytes"
  [ "$(wc -c <"$play_list")" -eq $((${lengths// /+} + $(wc -w <<<"$lengths"))) ] ||
    fail "the list of paths of $lengths bytes holds $(wc -c <"$play_list") bytes"
  list_type=$(content_type "$play_list")
  [ "$list_type" = application/x-loomtune-playlist ] || fail "a saved list of paths of $lengths bytes is $list_type"
done
claims application/x-loomtune-playlist || fail "the entry does not list the play list type"

# MPlayer2's subtitles keep their type.
printf '[1][25] Hello\n[30][55] there\n' >"$prefix/subtitles.mpl"
subtitle_type=$(content_type "$prefix/subtitles.mpl")
[ "$subtitle_type" = text/x-mpl2 ] || fail "MPlayer2 subtitles are $subtitle_type"

for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/loomtune.png
  [ -s "$icon" ] || fail "no ${size}-pixel icon"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "the ${size}-pixel icon is $(file -b "$icon")"
done
grep -qx 'Icon=loomtune' "$entry" || fail "the entry names another icon"
scalable=$share/icons/hicolor/scalable/apps/loomtune.svg
file "$scalable" | grep -q "SVG Scalable Vector Graphics image" || fail "the scalable icon is $(file -b "$scalable")"

version=$("$prefix/bin/loomtune" --version | sed 's/^Loomtune v\.//')
[ "$(dpkg-parsechangelog -l "$source_tree/debian/changelog" -S Version)" = "$version" ] ||
  fail "the Debian package's version is not the program's $version"

# What a software centre shows and which entry it starts.
metainfo=$share/metainfo/org.loomtune.Loomtune.metainfo.xml
[ -s "$metainfo" ] || fail "no metainfo"
values_of() { sed -n "s|.*<$1[^>]*>\(.*\)</$1>.*|\1|p" "$metainfo"; }
[ "$(values_of launchable)" = "$(basename "$entry")" ] || fail "the metainfo launches $(values_of launchable)"
[ "$(values_of mediatype | sort)" = "$(tr ';' '\n' <<<"$claimed" | sed '/^$/d' | sort)" ] ||
  fail "the metainfo's MIME types are not the entry's: $(values_of mediatype | tr '\n' ' ')"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

manual=$share/man/man1/loomtune.1
grep -q "^\.TH LOOMTUNE 1 .* \"Loomtune $version\"" "$manual" || fail "no manual page of Loomtune $version"
# The installed program measures a song it opens with the installed helper.
helper=$prefix/libexec/loomtune/loomtune-measure
[ -x "$helper" ] || fail "no measuring helper in $prefix/libexec/loomtune"
"$helper" <"$real_xm" | grep -qx 'length [0-9]*' || fail "the installed helper gives no length for $real_xm"
# It runs on a session bus of the test's own, where its media controls show
# the installed scalable icon as the song's picture.
cache=$prefix/cache/loomtune/song-lengths.json
dbus-daemon --session --nofork --nopidfile --address="unix:path=$prefix/bus" --print-address=3 \
  3>"$prefix/bus-address" >/dev/null 2>&1 &
bus=$!
trap 'kill "$bus" 2>/dev/null; rm -rf "$prefix" "$songs"' EXIT
for _ in $(seq 200); do
  [ -s "$prefix/bus-address" ] && break
  sleep 0.1
done
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$prefix/bus-address")
XDG_CACHE_HOME=$prefix/cache "$prefix/bin/loomtune" "$real_xm" >"$prefix/player.log" 2>&1 &
player=$!
for _ in $(seq 300); do
  grep -qF "\"$real_xm\"" "$cache" 2>/dev/null && break
  sleep 0.1
done
art_url() {
  gdbus call --session --timeout 10 --dest org.mpris.MediaPlayer2.loomtune --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player Metadata 2>/dev/null |
    grep -o "'mpris:artUrl': <'[^']*'>"
}
for _ in $(seq 200); do
  art_url >/dev/null && break
  sleep 0.1
done
art=$(art_url) || true
kill "$player" && wait "$player" || true
grep -qF "\"$real_xm\"" "$cache" 2>/dev/null || fail "the installed program measured nothing: $(cat "$prefix/player.log")"
[ "$art" = "'mpris:artUrl': <'file://$scalable'>" ] || fail "the media controls show no installed icon: '$art'"
echo "installed entry, MIME types, icons, metainfo, manual page, measuring helper and media controls' icon are in place"
