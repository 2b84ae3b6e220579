// Writes each crafted module and its well-formed counterpart into a folder:
// the seeds of the module screening's fuzz run.
// Usage: loomtune_write_crafted_modules FOLDER
#include <cstdio>
#include <filesystem>

#include "support/crafted_modules.h"
#include "support/module_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  bool written = true;
  for (const test_support::CraftedModule& module : test_support::craftedModules()) {
    written = test_support::writeFile(folder / (module.name + module.extension), module.crafted) && written;
    if (!module.wellFormed.empty()) {
      written =
          test_support::writeFile(folder / (module.name + "-well-formed" + module.extension), module.wellFormed) &&
          written;
    }
  }
  return written ? 0 : 1;
}
