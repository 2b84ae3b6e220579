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
