#include "robustness/module_corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "robustness/module_structure.h"
#include "robustness/scramble.h"
#include "support/crafted_modules.h"
#include "support/format_writers.h"
#include "support/module_writer.h"

namespace robustness {
namespace {

const std::filesystem::path musicFolder = "/usr/share/games/tecnoballz/musics";
const std::filesystem::path fastTrackerFolder = "/usr/share/games/bomberclone/music";
constexpr char generatedProtracker[] = "generated.mod";
constexpr char generatedScreamTracker[] = "generated.s3m";
constexpr char generatedFastTracker[] = "generated.xm";
constexpr char generatedImpulseTracker[] = "generated.it";
constexpr char generatedMultiTracker[] = "generated.mtm";
constexpr char generatedOktalyzer[] = "generated.okt";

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

std::vector<std::string> filesEndingIn(const std::filesystem::path& folder, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every channel of 32 plays: each position starts a note of one instrument
// on every channel, then of the next (the last ones lie at the end of the
// file). The instruments have short and long, 8- and 16-bit samples, most of
// them looped, with volume envelopes in XM files, and one of them is empty.
test_support::ModuleSpec manyChannelSong(bool envelopes = true) {
  using test_support::Waveform;
  constexpr int channels = 32;
  constexpr int instruments = 24;
  constexpr int positions = 4;
  const Waveform waves[] = {Waveform::Square, Waveform::Sine, Waveform::Sawtooth, Waveform::Noise};
  test_support::ModuleSpec module{.songName = "Many channels", .samples = {}, .patterns = {}, .orders = {}};
  module.channelCount = channels;
  module.initialSpeed = 3;
  for (int i = 0; i < instruments; ++i) {
    test_support::SampleSpec sample{.name = "instrument " + std::to_string(i + 1),
                                    .waveform = waves[i % 4],
                                    .lengthBytes = i % 3 == 0 ? 3000 + 8 * i : 400 + 8 * i,
                                    .loop = i % 4 != 3,
                                    .loopStartBytes = i % 2 == 0 ? 0 : 200,
                                    .bits = i % 2 == 0 ? 16 : 8};
    if (envelopes && i % 2 == 0) sample.volumeEnvelope = {.points = {{0, 64}, {6, 40}, {30, 10}}, .sustainPoint = 1};
    if (i == instruments / 2) sample.lengthBytes = 0;
    module.samples.push_back(sample);
  }
  for (int position = 0; position < positions; ++position) {
    test_support::Pattern pattern(channels, 16);
    for (int channel = 0; channel < channels; ++channel) {
      const int instrument = (position * channels / 2 + channel) % instruments + 1;
      pattern.rows[0][static_cast<std::size_t>(channel)] = {.note = 13 + channel % 24, .sample = instrument};
      pattern.rows[4][static_cast<std::size_t>(channel)] = {.note = 25, .sample = instrument % instruments + 1};
    }
    module.patterns.push_back(pattern);
    module.orders.push_back(position);
  }
  return module;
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
  const std::vector<std::string> real = filesEndingIn(musicFolder, ".mod");
  names.insert(names.end(), real.begin(), real.end());
  return names;
}

std::vector<std::string> truncationSeedNames() {
  std::vector<std::string> names = {generatedFastTracker, generatedImpulseTracker};
  const std::vector<std::string> real = filesEndingIn(fastTrackerFolder, ".xm");
  names.insert(names.end(), real.begin(), real.end());
  return names;
}

Bytes seedModule(const std::string& name) {
  if (test_support::isLaidOutSeed(name)) return test_support::laidOutModule(name).bytes;
  if (name == generatedProtracker) return test_support::protrackerFile(generatedSong());
  if (name == generatedScreamTracker) return test_support::screamTrackerFile(generatedSong());
  if (name == generatedFastTracker) return test_support::fastTrackerFile(manyChannelSong());
  if (name == generatedImpulseTracker) return test_support::impulseTrackerFile(manyChannelSong(false));
  if (name == generatedMultiTracker) return test_support::fullMultiTrackerFile();
  if (name == generatedOktalyzer) return test_support::splitChannelOktalyzerFile();
  const std::filesystem::path folder =
      std::filesystem::path(name).extension() == ".xm" ? fastTrackerFolder : musicFolder;
  return readAll(folder / name);
}

std::vector<DamagedModule> truncatedCopies(const Bytes& module) {
  return truncatedCopies(module, structureCuts(module));
}

std::vector<DamagedModule> truncatedCopies(const Bytes& module, const std::vector<std::size_t>& cuts) {
  std::vector<DamagedModule> copies;
  for (const std::size_t cut : cuts) {
    copies.push_back({"cut-" + std::to_string(cut), Bytes(module.begin(), module.begin() + static_cast<long>(cut))});
  }
  return copies;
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

std::vector<DamagedModule> extremeFieldCopies(const Bytes& module, const std::vector<HeaderField>& fields) {
  std::vector<DamagedModule> copies;
  for (const HeaderField& field : fields) {
    if (field.offset + field.width > module.size()) continue;
    for (const std::uint8_t extreme : {0x00, 0xFF}) {
      Bytes bytes = module;
      std::fill_n(bytes.begin() + static_cast<long>(field.offset), field.width, extreme);
      copies.push_back({"field-" + std::to_string(field.offset) + (extreme == 0 ? "-min" : "-max"), std::move(bytes)});
    }
  }
  return copies;
}

std::vector<std::string> everyFormatSeedNames() {
  std::vector<std::string> names = seedModuleNames();
  const std::vector<std::string> more = truncationSeedNames();
  names.insert(names.end(), more.begin(), more.end());
  names.insert(names.end(), {generatedMultiTracker, generatedOktalyzer});
  const std::vector<std::string> laidOut = test_support::laidOutSeedNames();
  names.insert(names.end(), laidOut.begin(), laidOut.end());
  return names;
}

std::vector<DamagedModule> corpusCopies(const std::string& seedName) {
  test_support::LaidOutModule seed;
  if (test_support::isLaidOutSeed(seedName)) {
    seed = test_support::laidOutModule(seedName);
  } else {
    seed.bytes = seedModule(seedName);
    seed.boundaries = structureCuts(seed.bytes);
    seed.fields = headerFields(seed.bytes);
  }
  std::vector<DamagedModule> copies = truncatedCopies(seed.bytes, seed.boundaries);
  for (auto more : {damagedCopies(seed.bytes, seedFor(seedName)), extremeFieldCopies(seed.bytes, seed.fields)}) {
    copies.insert(copies.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return copies;
}

}  // namespace robustness
