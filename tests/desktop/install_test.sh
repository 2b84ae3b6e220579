#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and checks what a desktop
# reads from it: a valid desktop entry that opens files, MIME types for module
# files and play lists that the entry claims, the icon at every theme size and
# scalable, a software centre's entry that agrees with the desktop entry, and
# the manual page, all of the program's version.
# Usage: install_test.sh BUILD_DIR REAL_XM_FILE
set -euo pipefail

source_tree=$(cd "$(dirname "$0")/../.." && pwd)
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
echo "installed entry, MIME types, icons, metainfo and manual page are in place"
