// Writes the two demo modules of examples/ into the folder given on the command line.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/module_writer.h"

namespace {

using test_support::Cell;
using test_support::ModuleSpec;
using test_support::Pattern;
using test_support::SampleSpec;
using test_support::Waveform;

constexpr int lead = 1;
constexpr int bass = 2;
constexpr int kick = 3;
constexpr int snare = 4;
constexpr int hat = 5;
constexpr int pad = 6;

constexpr int rowsPerBar = 16;
constexpr int patternRows = 2 * rowsPerBar;

// "C2", "G#1": the writer's note number (C-1 is 1).
int note(const std::string& name) {
  static const std::map<char, int> semitones = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  const bool sharp = name.size() == 3;
  const int octave = name.back() - '0';
  return (octave - 1) * 12 + semitones.at(name[0]) + (sharp ? 1 : 0) + 1;
}

std::vector<SampleSpec> instruments() {
  return {
      {.name = "square lead", .waveform = Waveform::Square, .cycleBytes = 32, .lengthBytes = 64, .volume = 40},
      {.name = "triangle bass", .waveform = Waveform::Triangle, .cycleBytes = 64, .lengthBytes = 128, .volume = 64},
      {.name = "kick",
       .waveform = Waveform::FallingSine,
       .cycleBytes = 128,
       .lengthBytes = 2400,
       .loop = false,
       .decay = true},
      {.name = "snare", .waveform = Waveform::Noise, .lengthBytes = 1600, .volume = 40, .loop = false, .decay = true},
      {.name = "hat", .waveform = Waveform::Noise, .lengthBytes = 500, .volume = 24, .loop = false, .decay = true},
      {.name = "saw pad", .waveform = Waveform::Sawtooth, .cycleBytes = 32, .lengthBytes = 64, .volume = 20},
  };
}

struct Section {
  std::string root;                     // the bass note
  std::map<int, std::string> melody;    // row: note
  std::map<int, std::string> padNotes;  // row: note
};

// One pattern of two bars that breaks to the next position after them.
Pattern pattern(const Section& section, int leadSample, bool drums, int speed) {
  Pattern result;
  auto& rows = result.rows;
  for (const auto& [row, name] : section.melody) rows[row][0] = {.note = note(name), .sample = leadSample};
  for (int row = 0; row < patternRows; row += drums ? 4 : 8) {
    std::string bassNote = section.root;
    if (drums && row % 8 == 4) bassNote.back() = '2';
    rows[row][1] = {.note = note(bassNote), .sample = bass};
  }
  rows[0][1].effect = test_support::effectSpeed;
  rows[0][1].parameter = speed;
  if (drums) {
    for (int row = 0; row < patternRows; row += 4) {
      rows[row][2] = {.note = note("C2"), .sample = row % 8 == 0 ? kick : snare};
      rows[row + 2][3] = {.note = note("C3"), .sample = hat};
    }
  } else {
    rows[0][2] = {.note = note("C2"), .sample = kick};
    rows[rowsPerBar][2] = {.note = note("C2"), .sample = kick};
  }
  for (const auto& [row, name] : section.padNotes) rows[row][3] = {.note = note(name), .sample = pad};
  rows[patternRows - 1][0].effect = test_support::effectPatternBreak;
  return result;
}

// C major, four on the floor, about 23 seconds.
ModuleSpec loomShuttle() {
  const std::vector<Section> sections = {
      {"C1", {{0, "E2"}, {4, "G2"}, {8, "C3"}, {12, "G2"}, {16, "A2"}, {20, "G2"}, {24, "E2"}, {28, "D2"}}, {}},
      {"A1", {{0, "C2"}, {4, "E2"}, {8, "A2"}, {12, "E2"}, {16, "G2"}, {20, "E2"}, {24, "C2"}, {28, "B1"}}, {}},
      {"F1",
       {{0, "A1"}, {4, "C2"}, {8, "F2"}, {12, "A2"}, {16, "G2"}, {18, "F2"}, {20, "E2"}, {24, "F2"}, {28, "A2"}},
       {}},
      {"G1", {{0, "B1"}, {4, "D2"}, {8, "G2"}, {12, "B2"}, {16, "D3"}, {20, "B2"}, {24, "G2"}, {28, "D2"}}, {}},
  };
  ModuleSpec module{.songName = "Loom shuttle", .samples = instruments(), .patterns = {}, .orders = {}};
  for (const Section& section : sections) module.patterns.push_back(pattern(section, lead, true, 6));
  module.orders = {0, 1, 2, 3, 2, 3};
  return module;
}

// A minor, slow, a sine-like lead over a pad, about 20 seconds.
ModuleSpec nightWeave() {
  const std::vector<Section> sections = {
      {"A1",
       {{0, "A2"}, {6, "C3"}, {8, "B2"}, {12, "A2"}, {16, "E2"}, {24, "G2"}, {28, "A2"}},
       {{0, "C2"}, {16, "E2"}}},
      {"D1",
       {{0, "F2"}, {6, "A2"}, {8, "G2"}, {12, "F2"}, {16, "D2"}, {24, "E2"}, {28, "F2"}},
       {{0, "F2"}, {16, "A2"}}},
      {"F1",
       {{0, "C3"}, {6, "A2"}, {8, "C3"}, {12, "D3"}, {16, "C3"}, {24, "A2"}, {28, "G2"}},
       {{0, "A1"}, {16, "C2"}}},
      {"E1",
       {{0, "G#2"}, {6, "B2"}, {8, "E3"}, {12, "D3"}, {16, "B2"}, {20, "G#2"}, {24, "E2"}},
       {{0, "G#1"}, {16, "B1"}}},
  };
  ModuleSpec module{.songName = "Night weave", .samples = instruments(), .patterns = {}, .orders = {}};
  module.samples[lead - 1].waveform = Waveform::Triangle;
  module.samples[lead - 1].volume = 56;
  for (const Section& section : sections) module.patterns.push_back(pattern(section, lead, false, 8));
  module.orders = {0, 1, 2, 3};
  return module;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const bool written =
      test_support::writeFile(folder / "loom-shuttle.mod", test_support::protrackerFile(loomShuttle())) &&
      test_support::writeFile(folder / "night-weave.mod", test_support::protrackerFile(nightWeave()));
  if (!written) {
    std::fprintf(stderr, "%s: cannot write the demo modules\n", folder.c_str());
    return 1;
  }
  return 0;
}
