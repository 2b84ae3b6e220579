#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need.
# Only what is missing is installed; through sudo when not root.
set -euo pipefail

packages=(
  g++ cmake make pkg-config clang libclang-rt-14-dev clang-format
  libmikmod-dev qt6-base-dev libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xdotool x11-apps imagemagick libx11-dev
  fuse3 libfuse3-dev  # the slow disk of the soak
  locales  # the German locale of the tests that show numbers
  tecnoballz-data bomberclone-data  # real modules for the tests, benchmarks and soaks (MOD; XM)
  openmpt123 xmp  # players on other module libraries, for the benchmarks to compare against
)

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

if ! locale -a 2>/dev/null | grep -qx 'de_DE\.utf8'; then
  echo "Generating the locale de_DE.UTF-8"
  run_as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
