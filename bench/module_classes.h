#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The modules every benchmark plays, by the mixer's work: four-channel MODs,
// XMs of 8 to 14 channels, and generated modules of many channels and many
// samples. Each benchmark gives its figures per class.
struct ModuleClass {
  std::string key;   // a word for benchmark names and tables: "mod-4ch"
  std::string what;  // a line for people
  std::vector<std::filesystem::path> modules;
};

// The classes, the generated modules written into generatedFolder first. A
// class whose package is missing lists no module. The first module of each
// class is the one the whole program plays in the benchmarks: a song of more
// than two minutes without rests of its own, so that any silence inside its
// recording is a dropout.
std::vector<ModuleClass> benchmarkModuleClasses(const std::filesystem::path& generatedFolder);
