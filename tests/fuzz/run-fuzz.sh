#!/usr/bin/env bash
# Fuzzes one of the readers of outside input: builds it alone with clang,
# libFuzzer and AddressSanitizer, writes a seed corpus and runs for a bounded
# time. Targets: play_list_reader (the .mpl reader) and module_screening (the
# check before the module library; its seeds come from SEED_WRITER, the
# loomtune_write_crafted_modules tool of a build).
# Usage: run-fuzz.sh [target] [work-dir] [seconds]   (default: play_list_reader, build/fuzz/TARGET, 30 s)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
target=${1:-play_list_reader}
work_dir=${2:-$source_dir/build/fuzz/$target}
seconds=${3:-30}
compiler=${FUZZ_CXX:-clang++}

mkdir -p "$work_dir/corpus" "$work_dir/findings"
binary=$work_dir/${target}_fuzz

case "$target" in
  play_list_reader)
    sources=(src/playlist/play_list_reader.cpp src/playlist/play_list_record.cpp src/platform/system/text.cpp)
    libraries=()
    max_len=16384
    ;;
  module_screening)
    sources=(src/player/module_screening.cpp)
    read -r -a libraries <<<"$(pkg-config --libs libmikmod)"
    max_len=65536
    ;;
  *)
    echo "run-fuzz.sh: no fuzz target $target (play_list_reader, module_screening)" >&2
    exit 2
    ;;
esac

"$compiler" -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$source_dir/src" $(pkg-config --cflags libmikmod) \
  "$source_dir/tests/fuzz/${target}_fuzz.cpp" "${sources[@]/#/$source_dir/}" "${libraries[@]}" \
  -o "$binary"

seed() { printf "$2" >"$work_dir/corpus/seed-$1"; }
if [ "$target" = play_list_reader ]; then
  seed empty ''
  seed example '\x06\x5c\x61\x2e\x6d\x6f\x64\x04\x62\x2e\x78\x6d'
  seed single-zero '\x00'
  seed cut-inside '\x04a.mod\x05b.x'
  seed cut-after-length '\x05a.mod\x09'
  seed zero-inside '\x05a\x00mod\x04b.xm'
  seed windows-1252 '\x06\x5c\xe9\x80.xm'
  seed utf-8 '\x0a\x5c\xe6\x9b\xb2\xc5\x82.it'
  seed longest "\\xff$(printf 'a%.0s' $(seq 255))"
  sixty=''
  for i in $(seq 60); do sixty+='\x02x'$((i % 10)); done
  seed sixty-records "$sixty"
else
  seed empty ''
  "${SEED_WRITER:?SEED_WRITER names the loomtune_write_crafted_modules tool}" "$work_dir/corpus"
fi

exec "$binary" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -print_final_stats=1 \
  -artifact_prefix="$work_dir/findings/" "$work_dir/corpus"
