// Writes the benchmarks' generated modules into a folder and lists every
// benchmark module, one a line: class key, tab, the class in words, tab, path.
// Exits 1 when a class has no module (a package missing, or the folder not writable).
// Usage: loomtune_bench_modules <folder for the generated modules>
#include <cstdio>

#include "module_classes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: loomtune_bench_modules <folder for the generated modules>\n");
    return 2;
  }
  int status = 0;
  for (const ModuleClass& moduleClass : benchmarkModuleClasses(argv[1])) {
    if (moduleClass.modules.empty()) {
      std::fprintf(stderr, "loomtune_bench_modules: no module of the class %s\n", moduleClass.what.c_str());
      status = 1;
    }
    for (const auto& path : moduleClass.modules)
      std::printf("%s\t%s\t%s\n", moduleClass.key.c_str(), moduleClass.what.c_str(), path.c_str());
  }
  return status;
}
