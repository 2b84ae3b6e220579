// Impulse Tracker IT files in sample mode (no instruments): signed,
// uncompressed samples and packed patterns, every channel at the centre.
#include "support/letter_effects.h"
#include "support/module_bytes.h"

namespace test_support {
namespace {

using namespace module_bytes;

constexpr int channelSlots = 64;
constexpr int endOfSong = 255;
constexpr unsigned writtenWith = 0x0214;
constexpr unsigned compatibleWith = 0x0200;
constexpr unsigned stereoAndLinearSlides = 0x01 | 0x08;
constexpr int centre = 32;
constexpr int disabledChannel = 128;
constexpr unsigned baseRate = 8363;
constexpr std::size_t samplePointerAt = 72;  // inside a sample header

// Impulse Tracker's C-5 (note 60) plays a sample at its base rate, as ProTracker's C-2 does.
constexpr int noteOffset = 47;

const FormatLimits limits = {.format = "IT",
                             .maxChannels = channelSlots,
                             .maxSamples = 99,
                             .minRows = 1,
                             .maxRows = 200,
                             .maxNote = 119 - noteOffset,
                             .maxOrders = 255,
                             .maxPatterns = 199,
                             .restartPosition = false,
                             .speedAndTempo = true,
                             .volumeColumn = true,
                             .sixteenBitSamples = true,
                             .envelopes = false};

void putHeader(Bytes& out, const ModuleSpec& module, int patterns) {
  putText(out, "IMPM", 4);
  putText(out, module.songName, 26);
  putLittleEndian16(out, 0x1004);  // row highlights
  putLittleEndian16(out, static_cast<unsigned>(module.orders.size() + 1));
  putLittleEndian16(out, 0);  // no instruments
  putLittleEndian16(out, static_cast<unsigned>(module.samples.size()));
  putLittleEndian16(out, static_cast<unsigned>(patterns));
  putLittleEndian16(out, writtenWith);
  putLittleEndian16(out, compatibleWith);
  putLittleEndian16(out, stereoAndLinearSlides);
  putLittleEndian16(out, 0);  // no message
  out.push_back(128);         // global volume
  out.push_back(48);          // mixing volume
  out.push_back(static_cast<std::uint8_t>(module.initialSpeed));
  out.push_back(static_cast<std::uint8_t>(module.initialTempo));
  out.push_back(128);  // panning separation
  out.push_back(0);    // pitch wheel depth
  putLittleEndian16(out, 0);
  putLittleEndian32(out, 0);
  putLittleEndian32(out, 0);
  for (int channel = 0; channel < channelSlots; ++channel) {
    out.push_back(static_cast<std::uint8_t>(channel < module.channelCount ? centre : centre + disabledChannel));
  }
  out.insert(out.end(), channelSlots, 64);  // channel volumes
  for (const int order : module.orders) out.push_back(static_cast<std::uint8_t>(order));
  out.push_back(endOfSong);
}

// The sample data's place is filled in once it is known.
void putSampleHeader(Bytes& out, const SampleSpec& sample) {
  const auto length = static_cast<unsigned>(sample.lengthBytes);
  putText(out, "IMPS", 4);
  putText(out, "", 12);
  out.push_back(0);
  out.push_back(64);  // global volume
  const int hasData = sample.lengthBytes > 0 ? 0x01 : 0x00;
  out.push_back(static_cast<std::uint8_t>(hasData | (sample.bits == 16 ? 0x02 : 0x00) | (loops(sample) ? 0x10 : 0x00)));
  out.push_back(static_cast<std::uint8_t>(sample.volume));
  putText(out, sample.name, 26);
  out.push_back(0x01);  // signed
  out.push_back(0);     // no default panning
  putLittleEndian32(out, length);
  putLittleEndian32(out, loops(sample) ? static_cast<unsigned>(sample.loopStartBytes) : 0);
  putLittleEndian32(out, loops(sample) ? length : 0);
  putLittleEndian32(out, baseRate);
  putLittleEndian32(out, 0);  // no sustain loop
  putLittleEndian32(out, 0);
  putLittleEndian32(out, 0);
  putLittleEndian32(out, 0);  // no vibrato
}

void putSampleData(Bytes& out, const SampleSpec& sample) {
  for (const int point : samplePoints(sample)) {
    if (sample.bits == 16) {
      putLittleEndian16(out, static_cast<unsigned>(point) & 0xFFFF);
    } else {
      out.push_back(static_cast<std::uint8_t>(point));
    }
  }
}

// Every cell says what it holds; none takes over the one before.
void putCell(Bytes& out, const Cell& cell, int channel) {
  const auto effect = letter_effects::letterEffect(cell, "IT", letter_effects::BreakRow::Binary);
  const int volume = cell.volume != noVolume ? cell.volume : effect.volume;
  std::uint8_t mask = 0;
  if (cell.note > 0) mask |= 0x01;
  if (cell.sample > 0) mask |= 0x02;
  if (volume != noVolume) mask |= 0x04;
  if (effect.command > 0) mask |= 0x08;
  if (mask == 0) return;
  out.push_back(static_cast<std::uint8_t>((channel + 1) | 0x80));
  out.push_back(mask);
  if (mask & 0x01) out.push_back(static_cast<std::uint8_t>(cell.note + noteOffset));
  if (mask & 0x02) out.push_back(static_cast<std::uint8_t>(cell.sample));
  if (mask & 0x04) out.push_back(static_cast<std::uint8_t>(volume));
  if (mask & 0x08) {
    out.push_back(static_cast<std::uint8_t>(effect.command));
    out.push_back(static_cast<std::uint8_t>(effect.info));
  }
}

void putPattern(Bytes& out, const Pattern& pattern, int channels) {
  Bytes packed;
  for (const auto& row : pattern.rows) {
    for (int channel = 0; channel < channels; ++channel) putCell(packed, cellAt(row, channel), channel);
    packed.push_back(0);  // end of row
  }
  putLittleEndian16(out, static_cast<unsigned>(packed.size()));
  putLittleEndian16(out, static_cast<unsigned>(pattern.rows.size()));
  putLittleEndian32(out, 0);
  out.insert(out.end(), packed.begin(), packed.end());
}

}  // namespace

std::vector<std::uint8_t> impulseTrackerFile(const ModuleSpec& module) {
  checkModule(module, limits);
  const int patterns = patternCount(module);
  const std::size_t samples = module.samples.size();
  Bytes out;
  putHeader(out, module, patterns);
  const std::size_t sampleOffsets = out.size();
  const std::size_t patternOffsets = sampleOffsets + 4 * samples;
  out.resize(patternOffsets + 4 * static_cast<std::size_t>(patterns), 0);

  std::vector<std::size_t> sampleHeaders;
  for (std::size_t i = 0; i < samples; ++i) {
    setLittleEndian32(out, sampleOffsets + 4 * i, static_cast<unsigned>(out.size()));
    sampleHeaders.push_back(out.size());
    putSampleHeader(out, module.samples[i]);
  }
  for (int i = 0; i < patterns; ++i) {
    setLittleEndian32(out, patternOffsets + 4 * static_cast<std::size_t>(i), static_cast<unsigned>(out.size()));
    putPattern(out, patternAt(module, i), module.channelCount);
  }
  for (std::size_t i = 0; i < samples; ++i) {
    setLittleEndian32(out, sampleHeaders[i] + samplePointerAt, static_cast<unsigned>(out.size()));
    putSampleData(out, module.samples[i]);
  }
  return out;
}

}  // namespace test_support
