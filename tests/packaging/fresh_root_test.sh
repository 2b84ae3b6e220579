#!/usr/bin/env bash
# Tries the Debian package as a user of a fresh Debian would: installs it with
# apt-get into a fresh Debian root (debootstrap minbase, with the desktop's
# databases and an X server added first), checks the command, the manual page
# and what the desktop databases learnt, starts the player under Xvfb and ends
# it with Escape, removes and purges it, and then looks for anything of it
# left outside the package manager's own state: the root is compared with
# itself as it was with the package's dependencies alone installed, so that
# what their own scripts make (a machine id, systemd's folders) does not count.
# A copy of the package broken on purpose, leaving a file behind, must then be
# caught. Needs root (debootstrap, chroot). The root is kept for the next run
# in $FRESH_ROOT (/tmp/fresh-deb).
# Usage: fresh_root_test.sh PACKAGE_FOLDER
set -euo pipefail

packages=("$1"/loomtune_*_*.deb)
package=${packages[0]}
root=${FRESH_ROOT:-/tmp/fresh-deb}
log=${root}.log
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
[ -f "$package" ] || fail "no loomtune_*.deb in $1 (make deb makes it)"
[ "$(id -u)" -eq 0 ] || fail "needs root for debootstrap and chroot"
# The trial installs and purges packages as root inside this folder: never in
# the running system itself.
[ "$(realpath -m "$root")" != / ] || fail "FRESH_ROOT must be a folder of its own, not /"

# The root's mounts end with the test, whatever happens.
mounts=(proc sys dev dev/pts dev/shm)
unmount_all() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    if mountpoint -q "$root/${mounts[i]}"; then umount "$root/${mounts[i]}" || umount -l "$root/${mounts[i]}"; fi
  done
}
trap unmount_all EXIT

if [ ! -x "$root/usr/bin/apt-get" ]; then
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  echo "Making a fresh Debian in $root (log: $log)"
  debootstrap --variant=minbase bookworm "$root" ${mirror:+"$mirror"} >"$log" 2>&1 || fail "debootstrap failed, see $log"
fi
for mount in "${mounts[@]}"; do
  mountpoint -q "$root/$mount" || mount --bind "/$mount" "$root/$mount"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Runs a command line inside the root with a plain environment.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive /bin/bash -c "$1"
}

# What a desktop has before Loomtune comes: the databases whose triggers must
# learn of it, man, and an X server with a tool to find the window. A run
# before this one may have left its package: it goes first.
echo "Preparing the root"
in_root "dpkg --purge loomtune && apt-get autoremove --purge -y -qq" \
  >>"$log" 2>&1
in_root "apt-get update -qq && apt-get install -y -qq desktop-file-utils shared-mime-info man-db xvfb xauth xdotool" \
  >>"$log" 2>&1 || fail "could not install the desktop tools, see $log"

# Every path outside the package manager's state, caches, logs and scratch folders.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run -o -path ./tmp \
    -o -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache -o -path ./var/log -o -path ./root \) -prune \
    -o -print | sort)
}

# The package's dependencies alone, kept as installed by hand so that purging
# the package with what it brought leaves them: the root as it is then is what
# the package must leave behind it.
relations=()
for field in Pre-Depends Depends Recommends; do
  value=$(dpkg-deb -f "$package" "$field" | tr '\n' ' ')
  [ -z "${value// /}" ] || relations+=("'$value'")
done
echo "Installing its dependencies alone"
in_root "apt-get satisfy -y -qq ${relations[*]}" >>"$log" 2>&1 || fail "could not install the package's dependencies, see $log"
in_root "apt-mark showauto | xargs -r apt-mark manual" >>"$log" 2>&1 || fail "could not keep the dependencies, see $log"
snapshot >"$root.before"

# A package file installed with apt-get as a user would, from a copy in the root.
install_package() {
  cp "$1" "$root/tmp/"
  echo "Installing $(basename "$1") with apt-get"
  in_root "apt-get install -y -qq /tmp/$(basename "$1")" >>"$log" 2>&1 || fail "apt-get could not install $1, see $log"
  rm -f "$root/tmp/$(basename "$1")"
}
purge_package() {
  in_root "dpkg --purge loomtune && apt-get autoremove --purge -y -qq" >>"$log" 2>&1 ||
    fail "apt-get could not purge the package and what it brought, see $log"
}
# What is there now and was not with the dependencies alone, and the reverse.
compare_with_before() {
  snapshot >"$root.after"
  left=$(comm -13 "$root.before" "$root.after")
  gone=$(comm -23 "$root.before" "$root.after")
}

install_package "$package"

version=$(in_root "loomtune --version")
[ "$version" = "Loomtune v.1.2" ] || fail "loomtune --version printed: $version"
in_root "man -w loomtune" | grep -qx /usr/share/man/man1/loomtune.1.gz || fail "man does not find loomtune(1)"
in_root "MANWIDTH=80 man loomtune 2>&1" | grep -q "^EXIT STATUS" || fail "man loomtune shows no exit status"
in_root "grep -q org.loomtune.Loomtune.desktop /usr/share/applications/mimeinfo.cache" ||
  fail "the desktop database does not list the entry"
in_root "test -f /usr/share/mime/application/x-loomtune-playlist.xml" || fail "the MIME database lacks the play list type"
in_root "/usr/libexec/loomtune/loomtune-measure </dev/null >/dev/null 2>&1; test \$? -eq 1" >>"$log" 2>&1 ||
  fail "the measuring helper is not installed where the program looks for it"

# The window under Xvfb, found by its title; once it has the keyboard, Escape
# ends the program.
cat >"$root/tmp/start-player.sh" <<'SCRIPT'
set -u
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
give_up() {
  echo "$1; the player wrote: $(cat /tmp/player.log)"
  kill "$player" 2>/dev/null && wait "$player"
  exit 1
}
export XDG_RUNTIME_DIR=$(mktemp -d) DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb
loomtune >/tmp/player.log 2>&1 &
player=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Loomtune$' | head -n 1)
[ -n "$window" ] || give_up "no main window"
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
wait_until 20 has_focus || give_up "the window did not get the keyboard"
xdotool key Escape
wait_until 20 eval '! kill -0 "$player" 2>/dev/null' || give_up "Escape did not end the player"
wait "$player" || give_up "the player ended with $?"
echo "the window opened and Escape ended it"
SCRIPT
in_root "xvfb-run -a -s '-screen 0 1024x768x24' bash /tmp/start-player.sh" || fail "the player did not run under Xvfb"

echo "Removing and purging it"
in_root "apt-get remove -y -qq loomtune" >>"$log" 2>&1 || fail "apt-get could not remove the package, see $log"
in_root "! grep -q loomtune /usr/share/applications/mimeinfo.cache" ||
  fail "the desktop database still lists the entry after removal"
in_root "test ! -e /usr/share/mime/application/x-loomtune-playlist.xml" ||
  fail "the MIME database still has the play list type after removal"
purge_package
rm -f "$root/tmp/start-player.sh" "$root/tmp/player.log"

compare_with_before
mentions=$(in_root "grep -rIl loomtune /etc /usr /var/lib /opt /srv --exclude-dir=dpkg --exclude-dir=apt 2>/dev/null" || true)
[ -z "$left" ] || fail "left behind after purging: $left"
[ -z "$gone" ] || fail "gone after purging, though there before: $gone"
[ -z "$mentions" ] || fail "files that still name loomtune: $mentions"
echo "fresh Debian: installed, ran, removed and purged; nothing of it left outside dpkg's state"

# The same comparison must see a file that the package itself leaves: a copy
# whose installing script makes one that nothing removes.
echo "Trying a copy that leaves a file behind"
broken=$(mktemp -d)
trap 'unmount_all; rm -rf "$broken"' EXIT
stray=/var/lib/loomtune/state
dpkg-deb -R "$package" "$broken/tree"
postinst=$broken/tree/DEBIAN/postinst
[ -f "$postinst" ] || printf '#!/bin/sh\nset -e\n' >"$postinst"
sed -i "1a mkdir -p ${stray%/*} \&\& : >$stray" "$postinst"
chmod 755 "$postinst"
dpkg-deb -b "$broken/tree" "$broken/$(basename "$package")" >>"$log"
install_package "$broken/$(basename "$package")"
purge_package
compare_with_before
rm -rf "$root${stray%/*}"
[ "$left" = "$(printf '.%s\n.%s' "${stray%/*}" "$stray")" ] ||
  fail "the comparison did not find just the file the broken copy left behind, it found: ${left:-nothing}"
echo "and a copy that leaves $stray behind is caught"
