// FastTracker 2 XM files (version 1.04): one instrument for each sample,
// without envelopes, and delta-coded sample data.
#include <algorithm>

#include "support/module_bytes.h"

namespace test_support {
namespace {

using namespace module_bytes;

constexpr std::size_t orderSlots = 256;
constexpr unsigned headerSize = 20 + orderSlots;  // counted from the header size field on
constexpr unsigned patternHeaderSize = 9;
constexpr unsigned instrumentHeaderSize = 263;
constexpr unsigned emptyInstrumentHeaderSize = 29;
constexpr unsigned sampleHeaderSize = 40;
constexpr std::size_t keymapBytes = 96;
constexpr std::size_t envelopeBytes = 48;  // 12 points of tick and value
constexpr std::uint8_t envelopeOn = 0x01;
constexpr std::uint8_t envelopeSustained = 0x02;
constexpr int linearFrequencies = 1;
constexpr int centre = 128;

// FastTracker's C-4 (note 49) plays a sample at its base rate, as ProTracker's C-2 does.
constexpr int noteOffset = 36;

const FormatLimits limits = {.format = "XM",
                             .maxChannels = 32,
                             .maxSamples = 128,
                             .minRows = 1,
                             .maxRows = 256,
                             .maxNote = 96 - noteOffset,
                             .maxOrders = static_cast<int>(orderSlots),
                             .maxPatterns = 256,
                             .restartPosition = true,
                             .speedAndTempo = true,
                             .volumeColumn = true,
                             .sixteenBitSamples = true,
                             .envelopes = true};

// FastTracker numbers its effects 0 to F as ProTracker does; the volume
// column sets a volume from 0x10 on.
void putCell(Bytes& out, const Cell& cell) {
  std::uint8_t what = 0x80;
  if (cell.note > 0) what |= 0x01;
  if (cell.sample > 0) what |= 0x02;
  if (cell.volume != noVolume) what |= 0x04;
  if (cell.effect != 0) what |= 0x08;
  if (cell.parameter != 0) what |= 0x10;
  out.push_back(what);
  if (what & 0x01) out.push_back(static_cast<std::uint8_t>(cell.note + noteOffset));
  if (what & 0x02) out.push_back(static_cast<std::uint8_t>(cell.sample));
  if (what & 0x04) out.push_back(static_cast<std::uint8_t>(0x10 + cell.volume));
  if (what & 0x08) out.push_back(static_cast<std::uint8_t>(cell.effect));
  if (what & 0x10) out.push_back(static_cast<std::uint8_t>(cell.parameter));
}

void putPattern(Bytes& out, const Pattern& pattern, int channels) {
  Bytes packed;
  for (const auto& row : pattern.rows) {
    for (int channel = 0; channel < channels; ++channel) putCell(packed, cellAt(row, channel));
  }
  putLittleEndian32(out, patternHeaderSize);
  out.push_back(0);  // packing type
  putLittleEndian16(out, static_cast<unsigned>(pattern.rows.size()));
  putLittleEndian16(out, static_cast<unsigned>(packed.size()));
  out.insert(out.end(), packed.begin(), packed.end());
}

void putSampleHeader(Bytes& out, const SampleSpec& sample) {
  const unsigned pointBytes = sample.bits / 8;
  const auto length = static_cast<unsigned>(sample.lengthBytes) * pointBytes;
  const auto loopStart = loops(sample) ? static_cast<unsigned>(sample.loopStartBytes) * pointBytes : 0;
  putLittleEndian32(out, length);
  putLittleEndian32(out, loopStart);
  putLittleEndian32(out, loops(sample) ? length - loopStart : 0);
  out.push_back(static_cast<std::uint8_t>(sample.volume));
  out.push_back(0);  // finetune
  out.push_back(static_cast<std::uint8_t>((loops(sample) ? 0x01 : 0x00) | (sample.bits == 16 ? 0x10 : 0x00)));
  out.push_back(centre);
  out.push_back(0);  // relative note
  out.push_back(0);
  putText(out, sample.name, 22);
}

// Each point as the difference from the one before, little-endian.
void putSampleData(Bytes& out, const SampleSpec& sample) {
  int previous = 0;
  for (const int point : samplePoints(sample)) {
    const int delta = point - previous;
    previous = point;
    if (sample.bits == 16) {
      putLittleEndian16(out, static_cast<unsigned>(delta) & 0xFFFF);
    } else {
      out.push_back(static_cast<std::uint8_t>(delta));
    }
  }
}

// The volume envelope's points, then the (empty) panning envelope's, the
// point counts, sustain and loop points, and both envelopes' types.
void putEnvelope(Bytes& out, const Envelope& envelope) {
  const std::size_t start = out.size();
  for (const auto& [tick, volume] : envelope.points) {
    putLittleEndian16(out, static_cast<unsigned>(tick));
    putLittleEndian16(out, static_cast<unsigned>(volume));
  }
  out.resize(start + 2 * envelopeBytes, 0);
  out.push_back(static_cast<std::uint8_t>(envelope.points.size()));
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(std::max(envelope.sustainPoint, 0)));
  out.insert(out.end(), 5, 0);  // volume loop, panning sustain and loop
  std::uint8_t type = envelope.points.empty() ? 0 : envelopeOn;
  if (envelope.sustainPoint >= 0) type |= envelopeSustained;
  out.push_back(type);
  out.push_back(0);
}

// One sample, all notes on it, a volume envelope if the sample has one, no
// vibrato, no fade-out; an empty sample gives an instrument without samples,
// as trackers save one.
void putInstrument(Bytes& out, const SampleSpec& sample) {
  const std::size_t start = out.size();
  const bool empty = sample.lengthBytes == 0;
  putLittleEndian32(out, empty ? emptyInstrumentHeaderSize : instrumentHeaderSize);
  putText(out, sample.name, 22);
  out.push_back(0);  // type
  putLittleEndian16(out, empty ? 0 : 1);
  if (empty) return;
  putLittleEndian32(out, sampleHeaderSize);
  out.insert(out.end(), keymapBytes, 0);
  putEnvelope(out, sample.volumeEnvelope);
  out.resize(start + instrumentHeaderSize, 0);
  putSampleHeader(out, sample);
  putSampleData(out, sample);
}

}  // namespace

std::vector<std::uint8_t> fastTrackerFile(const ModuleSpec& module) {
  checkModule(module, limits);
  const int patterns = patternCount(module);
  Bytes out;
  putText(out, "Extended Module: ", 17);
  putText(out, module.songName, 20);
  out.push_back(0x1A);
  putText(out, "Loomtune tests", 20);
  putLittleEndian16(out, 0x0104);
  putLittleEndian32(out, headerSize);
  putLittleEndian16(out, static_cast<unsigned>(module.orders.size()));
  putLittleEndian16(out, static_cast<unsigned>(module.restartPosition));
  putLittleEndian16(out, static_cast<unsigned>(module.channelCount));
  putLittleEndian16(out, static_cast<unsigned>(patterns));
  putLittleEndian16(out, static_cast<unsigned>(module.samples.size()));
  putLittleEndian16(out, linearFrequencies);
  putLittleEndian16(out, static_cast<unsigned>(module.initialSpeed));
  putLittleEndian16(out, static_cast<unsigned>(module.initialTempo));
  for (std::size_t position = 0; position < orderSlots; ++position) {
    out.push_back(position < module.orders.size() ? static_cast<std::uint8_t>(module.orders[position]) : 0);
  }
  for (int index = 0; index < patterns; ++index) putPattern(out, patternAt(module, index), module.channelCount);
  for (const SampleSpec& sample : module.samples) putInstrument(out, sample);
  return out;
}

}  // namespace test_support
