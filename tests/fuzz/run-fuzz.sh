#!/usr/bin/env bash
# Fuzzes the play list reader: builds it alone with clang, libFuzzer and
# AddressSanitizer, writes a seed corpus and runs for a bounded time.
# Usage: run-fuzz.sh [work-dir] [seconds]   (default: build/fuzz, 30 s)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work_dir=${1:-$source_dir/build/fuzz}
seconds=${2:-30}
compiler=${FUZZ_CXX:-clang++}

mkdir -p "$work_dir/corpus" "$work_dir/findings"
binary=$work_dir/play_list_reader_fuzz

"$compiler" -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$source_dir/src" \
  "$source_dir/tests/fuzz/play_list_reader_fuzz.cpp" \
  "$source_dir/src/playlist/play_list_reader.cpp" \
  "$source_dir/src/playlist/play_list_record.cpp" \
  "$source_dir/src/platform/system/text.cpp" \
  -o "$binary"

seed() { printf "$2" >"$work_dir/corpus/seed-$1"; }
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

exec "$binary" -max_total_time="$seconds" -timeout=10 -max_len=16384 -print_final_stats=1 \
  -artifact_prefix="$work_dir/findings/" "$work_dir/corpus"
