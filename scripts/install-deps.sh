#!/usr/bin/env bash
# Installs the Debian packages that building and running the player need; with
# --package also those that building its Debian package and trying it in a
# fresh Debian need, and with --tests those and what the tests, the
# benchmarks and the fuzzing need.
# Only what is missing is installed; through sudo when not root.
# Usage: scripts/install-deps.sh [--package | --tests]
set -euo pipefail

player_packages=(
  g++ cmake make pkg-config
  libmikmod-dev qt6-base-dev libsdl2-dev
  libseccomp-dev  # the measuring helper's system call filter
  librsvg2-bin  # the icon's theme sizes, rendered from its drawing
)

package_packages=(
  dpkg-dev debhelper build-essential  # make deb (dpkg-buildpackage checks for build-essential)
  debootstrap  # the fresh Debian of make deb-check
)

test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang  # the fuzz target, with the sanitizer runtime of its version (below)
  clang-format  # make test checks the format of the sources, with clang-format 14 where it is shipped
  fonts-dejavu-core  # the font the tests' pictures and pixel positions are measured in
  xvfb xdotool x11-apps x11-utils imagemagick libx11-dev  # the real-window tests (x11-utils: xprop)
  playerctl  # a media-controls client of its own, for the media player interface
  at-spi2-core python3-pyatspi  # the accessibility bus and a screen reader's view of the real window
  tecnoballz-data bomberclone-data biniax2-data  # real modules for the tests (MOD; XM; IT)
  valgrind  # the crafted modules and the damaged corpus under memcheck; the tick's instruction counts
  locales  # the German locale of the tests that show numbers
  fuse3 libfuse3-dev  # the slow disk of the soak
  desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin file  # the installed desktop entry and MIME types
  lintian appstream mandoc man-db  # the lints of the package, its metainfo and its manual page
  openmpt123 xmp  # players on other module libraries, for the benchmarks to compare against
  # private sound servers for the tests and benchmarks that play through them
  pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
)

# The package that holds clang's libFuzzer and sanitizer runtime is named by clang's
# version, which differs by release (14 on Debian 12, 19 on 13).
clang_runtime_package() {
  local version
  version=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  echo "libclang-rt-${version:-14}-dev"
}

# A package this release ships, or nothing.
if_shipped() {
  if apt-cache show "$1" >/dev/null 2>&1; then echo "$1"; fi
}

packages=("${player_packages[@]}")
with_tests=false
case "${1:-}" in
  "") ;;
  --package) packages+=("${package_packages[@]}") ;;
  --tests)
    packages+=("${package_packages[@]}" "${test_packages[@]}" "$(clang_runtime_package)")
    # The one formatter version whose layout the sources keep.
    packages+=($(if_shipped clang-format-14))
    with_tests=true
    ;;
  *)
    echo "usage: $0 [--package | --tests]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  run_as_root apt-get update
  run_as_root apt-get install -y --no-install-recommends "${missing[@]}"
fi

if $with_tests && ! locale -a 2>/dev/null | grep -qx 'de_DE\.utf8'; then
  echo "Generating the locale de_DE.UTF-8"
  run_as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
