#!/usr/bin/env bash
# Builds the Debian binary package with Debian's own tools (dpkg-buildpackage
# and debhelper), from a clean copy of the source tree, so that nothing of a
# build folder in the tree goes into it. The packages and the build's log end
# up in OUTPUT_FOLDER. The tests are left to `make test` (nocheck), to keep it
# quick. Usage: scripts/build-deb.sh OUTPUT_FOLDER [JOBS]
set -euo pipefail

source_tree=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
output=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
version=$(dpkg-parsechangelog -l "$source_tree/debian/changelog" -S Version)
copy=$output/loomtune-$version
log=$output/build.log

# The files of the checkout as they stand, new ones included; without git,
# everything but the build folders.
source_files() {
  if git -C "$source_tree" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_tree" ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do
        if [ -e "$source_tree/$file" ]; then printf '%s\0' "$file"; fi
      done
  else
    (cd "$source_tree" && find . -path './build*' -prune -o -path ./.git -prune -o -type f -print0)
  fi
}

rm -rf "$copy" "$output"/loomtune_"$version"_*.deb "$output"/loomtune-dbgsym_"$version"_*.deb
mkdir -p "$copy"
source_files | tar -C "$source_tree" --null -T - -cf - | tar -C "$copy" -xf -

echo "Building the package in $copy (log: $log)"
if ! (cd "$copy" && DEB_BUILD_OPTIONS="parallel=$jobs nocheck" DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -b -us -uc) >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "the package did not build; the whole log is $log" >&2
  exit 1
fi
rm -rf "$copy"
ls "$output"/loomtune_"$version"_*.deb
