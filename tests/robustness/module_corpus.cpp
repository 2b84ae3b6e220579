#include "robustness/module_corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "robustness/scramble.h"
#include "support/module_writer.h"

namespace robustness {
namespace {

const std::filesystem::path musicFolder = "/usr/share/games/tecnoballz/musics";
constexpr char generatedProtracker[] = "generated.mod";
constexpr char generatedScreamTracker[] = "generated.s3m";

// Where ProTracker's and Scream Tracker's headers, order lists and sample
// tables end; most loaders decide there whether they read a file at all.
constexpr std::size_t fixedCuts[] = {1, 4, 20, 48, 96, 600, 950, 1084};
constexpr std::size_t headerBytes = 1536;
constexpr int randomCuts = 2;
constexpr int mutations = 20;
constexpr std::size_t maxFlips = 16;

test_support::ModuleSpec generatedSong() {
  return test_support::shortSong({.songName = "Seed song", .sampleCount = 5, .positionCount = 6, .ticksPerRow = 2});
}

Bytes readAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::uint8_t mutatedByte(std::uint8_t old, Scramble& scramble) {
  switch (scramble.below(4)) {
    case 0:
      return 0x00;
    case 1:
      return 0xFF;
    case 2:
      return static_cast<std::uint8_t>(old ^ (1u << scramble.below(8)));
    default:
      return scramble.byte();
  }
}

std::vector<std::size_t> cutPoints(std::size_t size, Scramble& scramble) {
  std::vector<std::size_t> cuts(std::begin(fixedCuts), std::end(fixedCuts));
  cuts.insert(cuts.end(), {size / 3, size * 2 / 3, size - 1});
  for (int i = 0; i < randomCuts; ++i) cuts.push_back(1 + scramble.below(size - 1));
  std::erase_if(cuts, [size](std::size_t cut) { return cut == 0 || cut >= size; });
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

}  // namespace

std::vector<std::string> seedModuleNames() {
  std::vector<std::string> names = {generatedProtracker, generatedScreamTracker};
  std::vector<std::string> real;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(musicFolder, error)) {
    if (entry.path().extension() == ".mod") real.push_back(entry.path().filename().string());
  }
  std::sort(real.begin(), real.end());
  names.insert(names.end(), real.begin(), real.end());
  return names;
}

Bytes seedModule(const std::string& name) {
  if (name == generatedProtracker) return test_support::protrackerFile(generatedSong());
  if (name == generatedScreamTracker) return test_support::screamTrackerFile(generatedSong());
  return readAll(musicFolder / name);
}

std::vector<DamagedModule> damagedCopies(const Bytes& module, std::uint64_t seed) {
  std::vector<DamagedModule> copies;
  if (module.size() < 2) return copies;
  Scramble scramble(seed);
  for (const std::size_t cut : cutPoints(module.size(), scramble)) {
    copies.push_back({"cut-" + std::to_string(cut), Bytes(module.begin(), module.begin() + static_cast<long>(cut))});
  }
  for (int i = 0; i < mutations; ++i) {
    Bytes bytes = module;
    const std::size_t flips = 1 + scramble.below(maxFlips);
    for (std::size_t f = 0; f < flips; ++f) {
      const bool inHeader = scramble.below(4) != 0;
      const std::size_t at = scramble.below(inHeader ? std::min(headerBytes, bytes.size()) : bytes.size());
      bytes[at] = mutatedByte(bytes[at], scramble);
    }
    copies.push_back({"mutated-" + std::to_string(i) + "-flips-" + std::to_string(flips), std::move(bytes)});
  }
  return copies;
}

}  // namespace robustness
