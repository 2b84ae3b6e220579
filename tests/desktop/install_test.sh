#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and checks what a desktop
# reads from it: a valid desktop entry that opens files, MIME types for module
# files and play lists that the entry claims, and the icon at every theme size.
# Usage: install_test.sh BUILD_DIR REAL_XM_FILE
set -euo pipefail

build=$1
real_xm=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
entry=$share/applications/loomtune.desktop
export XDG_DATA_DIRS=$share:/usr/share
export XDG_DATA_HOME=$prefix/no-user-data

[ -x "$prefix/bin/loomtune" ] || fail "no loomtune in $prefix/bin"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Exec=loomtune %F' "$entry" || fail "the entry does not take files"
claimed=$(sed -n 's/^MimeType=//p' "$entry")

claims() { [[ ";$claimed" == *";$1;"* ]]; }

xm_type=$(xdg-mime query filetype "$real_xm")
claims "$xm_type" || fail "a real XM file is $xm_type, which the entry does not list ($claimed)"
[ "$(xdg-mime query default "$xm_type")" = loomtune.desktop ] || fail "no application for $xm_type"

play_list=$prefix/list.mpl
printf '\x01\x00\x08\\tune.xm' >"$play_list"
list_type=$(gio info -a standard::content-type "$play_list" | sed -n 's/.*standard::content-type: //p')
[ "$list_type" = application/x-loomtune-playlist ] || fail "a play list is $list_type"
claims "$list_type" || fail "the entry does not list the play list type"

for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/loomtune.png
  [ -s "$icon" ] || fail "no ${size}-pixel icon"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "the ${size}-pixel icon is $(file -b "$icon")"
done
echo "installed entry, MIME types and icons are in place"
