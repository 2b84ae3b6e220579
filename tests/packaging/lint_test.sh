#!/usr/bin/env bash
# Runs one of the linters that guard what Loomtune ships, on the real file and
# on a copy broken on purpose: the real one must pass, the broken one must be
# refused, so a linter that passes everything is caught too.
# Usage: lint_test.sh desktop-entry|metainfo|manual|package FILE
set -euo pipefail

kind=$1
file=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

desktop_entry() { desktop-file-validate "$1"; }

# The metainfo alone, then inside a tree that holds the entry it launches.
metainfo() { appstreamcli validate --no-net --explain "$1"; }

# Both the portable lint and groff, which renders the page for man(1); groff's
# warnings go to standard error and nowhere else.
manual() {
  mandoc -T lint -W warning "$1" || return 1
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || {
    echo "$warnings"
    return 1
  }
}

# Lintian's errors and warnings fail; its overrides carry the reasons for
# any that are waived. Then the software centre's view of the installed tree:
# the metainfo, the desktop entry it launches and the icons.
package() {
  lintian --fail-on error,warning --display-info "$1" || return 1
  local tree=$work/tree-$RANDOM
  dpkg-deb -x "$1" "$tree"
  appstreamcli validate-tree --no-net --explain "$tree"
}

# The broken copy of each kind, written to $work/broken.<suffix>; prints its name.
break_desktop_entry() {
  sed 's/^Type=Application$/Type=Program/' "$file" >"$work/broken.desktop"
  echo "$work/broken.desktop"
}
break_metainfo() {
  grep -v '<summary>' "$file" >"$work/broken.metainfo.xml"
  echo "$work/broken.metainfo.xml"
}
break_manual() {
  sed 's/^\.SH OPTIONS$/.SH OPTIONS\n.XQ --nothing/' "$file" >"$work/broken.1"
  echo "$work/broken.1"
}
# The package without its copyright file, which Debian requires of every package.
break_package() {
  dpkg-deb -R "$file" "$work/unpacked"
  rm "$work/unpacked/usr/share/doc/loomtune/copyright"
  sed -i '\|usr/share/doc/loomtune/copyright|d' "$work/unpacked/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -b "$work/unpacked" "$work/broken.deb" >/dev/null
  echo "$work/broken.deb"
}

case "$kind" in
  desktop-entry | metainfo | manual | package) ;;
  *) fail "unknown kind $kind" ;;
esac
check=${kind//-/_}
[ -s "$file" ] || fail "no $file"

"$check" "$file" || fail "$kind lint refuses $file"
broken=$("break_$check")
cmp -s "$file" "$broken" && fail "the broken $kind is no different from $file"
if "$check" "$broken" >"$work/broken.log" 2>&1; then
  fail "$kind lint passes a broken copy: $(cat "$work/broken.log")"
fi
echo "$kind lint passes $file and refuses a broken copy"
