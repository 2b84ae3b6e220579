#include "support/module_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace test_support {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int protrackerSampleSlots = 31;
constexpr int protrackerOrderSlots = 128;

// ProTracker periods at finetune 0, C-1 to B-3.
constexpr std::array<int, 36> periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                         428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                         214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

void putText(Bytes& out, const std::string& text, std::size_t field) {
  for (std::size_t i = 0; i < field; ++i) out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void putBigEndian16(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void putLittleEndian16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putLittleEndian32(Bytes& out, unsigned value) {
  putLittleEndian16(out, value & 0xFFFF);
  putLittleEndian16(out, value >> 16);
}

void setLittleEndian16(Bytes& out, std::size_t at, unsigned value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void padTo16(Bytes& out) {
  while (out.size() % 16 != 0) out.push_back(0);
}

double waveValue(Waveform waveform, double phase, std::uint32_t& noise) {
  switch (waveform) {
    case Waveform::Square:
      return phase < 0.5 ? 1.0 : -1.0;
    case Waveform::Sawtooth:
      return 2.0 * phase - 1.0;
    case Waveform::Triangle:
      return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Waveform::Sine:
    case Waveform::FallingSine:
      return std::sin(2.0 * std::numbers::pi * phase);
    case Waveform::Noise:
      noise = noise * 1664525u + 1013904223u;
      return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
  return 0.0;
}

// Signed 8-bit sample data.
std::vector<std::int8_t> sampleData(const SampleSpec& sample) {
  std::vector<std::int8_t> data(static_cast<std::size_t>(sample.lengthBytes));
  std::uint32_t noise = 0x2545F491u;
  double phase = 0.0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const double progress = static_cast<double>(i) / static_cast<double>(data.size());
    // A falling sine halves its pitch over its length: a kick drum.
    const double step = sample.waveform == Waveform::FallingSine ? 1.0 / (sample.cycleBytes * (1.0 + progress))
                                                                 : 1.0 / sample.cycleBytes;
    const double envelope = sample.decay ? (1.0 - progress) * (1.0 - progress) : 1.0;
    data[i] = static_cast<std::int8_t>(std::lround(100.0 * envelope * waveValue(sample.waveform, phase, noise)));
    phase = std::fmod(phase + step, 1.0);
  }
  return data;
}

int patternCount(const ModuleSpec& module) {
  const int highestOrder = module.orders.empty() ? 0 : *std::max_element(module.orders.begin(), module.orders.end());
  return std::max(static_cast<int>(module.patterns.size()), highestOrder + 1);
}

const Pattern& patternAt(const ModuleSpec& module, int index) {
  static const Pattern empty{};
  return index < static_cast<int>(module.patterns.size()) ? module.patterns[static_cast<std::size_t>(index)] : empty;
}

void putProtrackerSampleHeader(Bytes& out, const SampleSpec* sample) {
  if (!sample) {
    putText(out, "", 22);
    putBigEndian16(out, 0);
    out.push_back(0);
    out.push_back(0);
    putBigEndian16(out, 0);
    putBigEndian16(out, 1);
    return;
  }
  const int words = sample->lengthBytes / 2;
  putText(out, sample->name, 22);
  putBigEndian16(out, words);
  out.push_back(0);  // finetune
  out.push_back(static_cast<std::uint8_t>(sample->volume));
  putBigEndian16(out, 0);
  putBigEndian16(out, sample->loop ? words : 1);
}

void putProtrackerCell(Bytes& out, const Cell& cell) {
  const int period = cell.note > 0 ? periods[static_cast<std::size_t>(cell.note - 1)] : 0;
  out.push_back(static_cast<std::uint8_t>((cell.sample & 0xF0) | (period >> 8)));
  out.push_back(static_cast<std::uint8_t>(period & 0xFF));
  out.push_back(static_cast<std::uint8_t>(((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F)));
  out.push_back(static_cast<std::uint8_t>(cell.parameter));
}

// Scream Tracker 3 keeps notes as octave and semitone; its C-4 plays a sample
// at its base rate, as ProTracker's C-2 does.
std::uint8_t screamTrackerNote(int note) {
  const int octave = (note - 1) / 12 + 3;
  return static_cast<std::uint8_t>((octave << 4) | ((note - 1) % 12));
}

// The effect letter's number (A is 1) and parameter; 0 when the effect has no counterpart.
std::pair<int, int> screamTrackerEffect(const Cell& cell) {
  switch (cell.effect) {
    case effectSpeed:
      return {cell.parameter < 32 ? 1 : 20, cell.parameter};  // A: speed, T: tempo
    case effectPositionJump:
      return {2, cell.parameter};  // B
    case effectPatternBreak:
      return {3, cell.parameter};  // C
    default:
      return {0, 0};
  }
}

void putScreamTrackerRow(Bytes& out, const std::array<Cell, channelCount>& row) {
  for (int channel = 0; channel < channelCount; ++channel) {
    const Cell& cell = row[static_cast<std::size_t>(channel)];
    const auto [command, info] = screamTrackerEffect(cell);
    std::uint8_t what = static_cast<std::uint8_t>(channel);
    if (cell.note > 0 || cell.sample > 0) what |= 0x20;
    if (command > 0) what |= 0x80;
    if (what == channel) continue;
    out.push_back(what);
    if (what & 0x20) {
      out.push_back(cell.note > 0 ? screamTrackerNote(cell.note) : 255);
      out.push_back(static_cast<std::uint8_t>(cell.sample));
    }
    if (what & 0x80) {
      out.push_back(static_cast<std::uint8_t>(command));
      out.push_back(static_cast<std::uint8_t>(info));
    }
  }
  out.push_back(0);
}

Bytes screamTrackerPattern(const Pattern& pattern) {
  Bytes packed = {0, 0};
  for (const auto& row : pattern.rows) putScreamTrackerRow(packed, row);
  setLittleEndian16(packed, 0, static_cast<unsigned>(packed.size()));
  return packed;
}

// The sample data's paragraph is filled in once the data's place is known.
void putScreamTrackerInstrument(Bytes& out, const SampleSpec& sample) {
  out.push_back(1);  // a sampled instrument
  putText(out, "", 12);
  out.push_back(0);
  putLittleEndian16(out, 0);
  const auto length = static_cast<unsigned>(sample.lengthBytes);
  putLittleEndian32(out, length);
  putLittleEndian32(out, 0);
  putLittleEndian32(out, sample.loop ? length : 0);
  out.push_back(static_cast<std::uint8_t>(sample.volume));
  out.push_back(0);
  out.push_back(0);                    // not packed
  out.push_back(sample.loop ? 1 : 0);  // flags
  putLittleEndian32(out, 8363);        // base rate
  putText(out, "", 12);
  putText(out, sample.name, 28);
  putText(out, "SCRS", 4);
}

}  // namespace

ModuleSpec shortSong(const ShortSong& song) {
  ModuleSpec module;
  module.songName = song.songName;
  const std::array<Waveform, 4> waves = {Waveform::Square, Waveform::Triangle, Waveform::Sawtooth, Waveform::Sine};
  for (int i = 0; i < song.sampleCount; ++i) {
    module.samples.push_back(
        {.name = "wave " + std::to_string(i + 1), .waveform = waves[static_cast<std::size_t>(i) % waves.size()]});
  }
  Pattern pattern;
  pattern.rows[0][0] = {.effect = effectSpeed, .parameter = song.ticksPerRow};
  if (song.sampleCount > 0) pattern.rows[0][1] = {.note = 13, .sample = 1};
  if (song.rowsPerPosition < rowsPerPattern) {
    pattern.rows[static_cast<std::size_t>(song.rowsPerPosition - 1)][3] = {.effect = effectPatternBreak};
  }
  module.patterns.push_back(pattern);
  module.orders.assign(static_cast<std::size_t>(song.positionCount), 0);
  return module;
}

std::vector<std::uint8_t> protrackerFile(const ModuleSpec& module) {
  Bytes out;
  putText(out, module.songName, 20);
  for (int slot = 0; slot < protrackerSampleSlots; ++slot) {
    const bool used = slot < static_cast<int>(module.samples.size());
    putProtrackerSampleHeader(out, used ? &module.samples[static_cast<std::size_t>(slot)] : nullptr);
  }
  out.push_back(static_cast<std::uint8_t>(module.orders.size()));
  out.push_back(static_cast<std::uint8_t>(module.restartPosition));
  for (int position = 0; position < protrackerOrderSlots; ++position) {
    const bool used = position < static_cast<int>(module.orders.size());
    out.push_back(used ? static_cast<std::uint8_t>(module.orders[static_cast<std::size_t>(position)]) : 0);
  }
  putText(out, "M.K.", 4);
  for (int index = 0; index < patternCount(module); ++index) {
    for (const auto& row : patternAt(module, index).rows) {
      for (const Cell& cell : row) putProtrackerCell(out, cell);
    }
  }
  for (const SampleSpec& sample : module.samples) {
    for (const std::int8_t value : sampleData(sample)) out.push_back(static_cast<std::uint8_t>(value));
  }
  return out;
}

std::vector<std::uint8_t> screamTrackerFile(const ModuleSpec& module) {
  const auto orderCount = static_cast<unsigned>(module.orders.size() + module.orders.size() % 2);
  const auto instrumentCount = static_cast<unsigned>(module.samples.size());
  const auto patterns = static_cast<unsigned>(patternCount(module));

  Bytes out;
  putText(out, module.songName, 28);
  out.push_back(0x1A);
  out.push_back(16);  // a module
  putLittleEndian16(out, 0);
  putLittleEndian16(out, orderCount);
  putLittleEndian16(out, instrumentCount);
  putLittleEndian16(out, patterns);
  putLittleEndian16(out, 0);       // flags
  putLittleEndian16(out, 0x1320);  // written by Scream Tracker 3.20
  putLittleEndian16(out, 2);       // unsigned samples
  putText(out, "SCRM", 4);
  out.push_back(64);    // global volume
  out.push_back(6);     // speed
  out.push_back(125);   // tempo
  out.push_back(0xB0);  // stereo, master volume 48
  out.push_back(0);
  out.push_back(0);  // no panning table
  putText(out, "", 8);
  putLittleEndian16(out, 0);
  for (int channel = 0; channel < 32; ++channel) {
    // Left, right, left, right; the rest unused.
    out.push_back(channel < channelCount ? static_cast<std::uint8_t>(channel / 2 + (channel % 2) * 8) : 255);
  }
  for (const int order : module.orders) out.push_back(static_cast<std::uint8_t>(order));
  if (module.orders.size() % 2 != 0) out.push_back(255);  // end of song

  const std::size_t pointers = out.size();
  for (unsigned i = 0; i < instrumentCount + patterns; ++i) putLittleEndian16(out, 0);
  padTo16(out);

  std::vector<std::size_t> instrumentOffsets;
  for (unsigned i = 0; i < instrumentCount; ++i) {
    setLittleEndian16(out, pointers + 2 * i, static_cast<unsigned>(out.size() / 16));
    instrumentOffsets.push_back(out.size());
    putScreamTrackerInstrument(out, module.samples[i]);
    padTo16(out);
  }
  for (unsigned i = 0; i < patterns; ++i) {
    setLittleEndian16(out, pointers + 2 * (instrumentCount + i), static_cast<unsigned>(out.size() / 16));
    const Bytes packed = screamTrackerPattern(patternAt(module, static_cast<int>(i)));
    out.insert(out.end(), packed.begin(), packed.end());
    padTo16(out);
  }
  for (unsigned i = 0; i < instrumentCount; ++i) {
    const auto paragraph = static_cast<unsigned>(out.size() / 16);
    out[instrumentOffsets[i] + 13] = static_cast<std::uint8_t>(paragraph >> 16);
    setLittleEndian16(out, instrumentOffsets[i] + 14, paragraph & 0xFFFF);
    for (const std::int8_t value : sampleData(module.samples[i])) out.push_back(static_cast<std::uint8_t>(value + 128));
    padTo16(out);
  }
  return out;
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace test_support
