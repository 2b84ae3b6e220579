# shellcheck shell=bash
# Sourced by the benchmark scripts: the benchmark modules by class.

# Writes the generated benchmark modules into folder $2 and lists every
# benchmark module, one a line: class key, tab, the class in words, tab, path.
# $1 is the build directory.
list_benchmark_modules() {
  local tool=$1/bench/loomtune_bench_modules
  [ -x "$tool" ] || { echo "No $tool: build first." >&2; return 1; }
  "$tool" "$2"
}

# The first module of each class, as "key<TAB>what<TAB>path" lines, from a listing.
first_module_of_each_class() { awk -F'\t' '!seen[$1]++' "$1"; }

# Runs the command after $1 and $2 for the first module of each class in the
# listing $2, all at once, the module's path added last; the Nth one's output
# goes to $1/played.N and its errors to $1/log.N. When any fails, shows every
# log and returns 1.
play_first_of_each_class() {
  local work=$1 modules=$2 index=0 failed=0 job module
  shift 2
  while IFS=$'\t' read -r _ _ module; do
    index=$((index + 1))
    "$@" "$module" >"$work/played.$index" 2>"$work/log.$index" </dev/null &
  done < <(first_module_of_each_class "$modules")
  for job in $(jobs -p); do wait "$job" || failed=1; done
  [ "$failed" -eq 0 ] || { cat "$work"/log.* >&2; return 1; }
}
