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
# warnings go to standard error and nowhere else. Both always run, so that a
# broken page shows that each of them refuses it.
manual() {
  local status=0 warnings
  mandoc -T lint -W warning "$1" || status=1
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$warnings"
    status=1
  fi
  return $status
}

# Lintian's errors and warnings fail (a warning waived would need an override
# in debian/ that gives its reason). Then the software centre's view of the
# installed tree: the metainfo, the desktop entry it launches and the icons.
package() {
  local status=0 tree=$work/tree-$RANDOM
  lintian --fail-on error,warning --display-info "$1" || status=1
  dpkg-deb -x "$1" "$tree"
  appstreamcli validate-tree --no-net --explain "$tree" || status=1
  return $status
}

# The broken copy of each kind, written to $work/broken.<suffix>; prints its
# name. What the linter must say about it, as a pattern over its whole output
# (groff says "macro" or, from 1.24 on, "name" of what is not defined):
declare -A refusal=(
  [desktop_entry]='value "Program" for key "Type"'
  [metainfo]='summary'
  [manual]='unknown macro: \.XQ.*\(macro\|name\) .XQ. not defined'
  [package]='no-copyright-file.*desktop-file-not-found'
)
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
# The package without its copyright file, which Debian requires of every
# package, and without the desktop entry that the metainfo launches.
break_package() {
  dpkg-deb -R "$file" "$work/unpacked"
  rm "$work/unpacked/usr/share/doc/loomtune/copyright" "$work/unpacked/usr/share/applications/org.loomtune.Loomtune.desktop"
  sed -i -e '\|usr/share/doc/loomtune/copyright|d' -e '\|usr/share/applications/org.loomtune.Loomtune.desktop|d' \
    "$work/unpacked/DEBIAN/md5sums"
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
tr '\n' ' ' <"$work/broken.log" | grep -q "${refusal[$check]}" ||
  fail "$kind lint refuses the broken copy, but not for its fault: $(cat "$work/broken.log")"
echo "$kind lint passes $file and refuses a broken copy"
