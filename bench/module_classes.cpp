/*
 * Builds the benchmark class list from installed game music that is found on disk, then from
 * generated modules written on each call.
 */
#include "module_classes.h"

#include "heavy_modules.h"

namespace {

const std::filesystem::path tecnoballzMusic = "/usr/share/games/tecnoballz/musics";
const std::filesystem::path bomberCloneMusic = "/usr/share/games/bomberclone/music";

std::vector<std::filesystem::path> present(const std::filesystem::path& folder, const std::vector<const char*>& names) {
  std::vector<std::filesystem::path> found;
  for (const char* name : names) {
    // Missing files are skipped and the order of names is kept, so if the first name is absent the
    // next one found leads its class.
    if (std::filesystem::is_regular_file(folder / name)) found.push_back(folder / name);
  }
  return found;
}

}  // namespace

std::vector<ModuleClass> benchmarkModuleClasses(const std::filesystem::path& generatedFolder) {
  std::vector<ModuleClass> classes = {
      {"mod-4ch", "4-channel MOD (tecnoballz-data)",
       present(tecnoballzMusic,
               {"mon-lapin_reg-zbb.mod", "fridge-in-space_from_reg-zbb.mod", "area1-game.mod", "area5-game.mod"})},
      {"xm-8-14ch", "8- to 14-channel XM (bomberclone-data)",
       present(bomberCloneMusic, {"cerror-bomberclone_numero_2.xm", "cerror-bobmberclone.xm", "mario_is_a_weenie.xm",
                                  "slice_me_nice.xm", "zb-tnt.xm"})},
  };
  // One result covers the whole set: a single failed write leaves every generated class without
  // paths, even those whose file was already written.
  const bool written = writeHeavyModules(generatedFolder);
  for (const HeavyModule& module : heavyModules()) {
    std::vector<std::filesystem::path> paths;
    if (written) paths.push_back(generatedFolder / module.fileName);
    // Added even with no paths, so callers can still name the class that lacks modules.
    classes.push_back({module.classKey, module.what, paths});
  }
  return classes;
}
