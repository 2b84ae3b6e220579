// Scream Tracker 3 files: packed patterns of 64 rows, unsigned 8-bit samples,
// everything placed at 16-byte paragraphs.
#include "support/letter_effects.h"
#include "support/module_bytes.h"

namespace test_support {
namespace {

using namespace module_bytes;

constexpr int panningSlots = 32;

const FormatLimits limits = {.format = "Scream Tracker",
                             .maxChannels = 16,
                             .maxSamples = 99,
                             .minRows = rowsPerPattern,
                             .maxRows = rowsPerPattern,
                             .maxNote = 60,
                             .maxOrders = 254,
                             .maxPatterns = 100,
                             .restartPosition = false,
                             .speedAndTempo = true,
                             .volumeColumn = true,
                             .sixteenBitSamples = false,
                             .envelopes = false};

// Scream Tracker 3 keeps notes as octave and semitone; its C-4 plays a sample
// at its base rate, as ProTracker's C-2 does.
std::uint8_t screamTrackerNote(int note) {
  const int octave = (note - 1) / 12 + 3;
  return static_cast<std::uint8_t>((octave << 4) | ((note - 1) % 12));
}

void putRow(Bytes& out, const std::vector<Cell>& row, int channels) {
  for (int channel = 0; channel < channels; ++channel) {
    const Cell& cell = cellAt(row, channel);
    const auto effect = letter_effects::letterEffect(cell, "Scream Tracker", letter_effects::BreakRow::Decimal);
    const int volume = cell.volume != noVolume ? cell.volume : effect.volume;
    std::uint8_t what = static_cast<std::uint8_t>(channel);
    if (cell.note > 0 || cell.sample > 0) what |= 0x20;
    if (volume != noVolume) what |= 0x40;
    if (effect.command > 0) what |= 0x80;
    if (what == channel) continue;
    out.push_back(what);
    if (what & 0x20) {
      out.push_back(cell.note > 0 ? screamTrackerNote(cell.note) : 255);
      out.push_back(static_cast<std::uint8_t>(cell.sample));
    }
    if (what & 0x40) out.push_back(static_cast<std::uint8_t>(volume));
    if (what & 0x80) {
      out.push_back(static_cast<std::uint8_t>(effect.command));
      out.push_back(static_cast<std::uint8_t>(effect.info));
    }
  }
  out.push_back(0);
}

Bytes packedPattern(const Pattern& pattern, int channels) {
  Bytes packed = {0, 0};
  for (const auto& row : pattern.rows) putRow(packed, row, channels);
  setLittleEndian16(packed, 0, static_cast<unsigned>(packed.size()));
  return packed;
}

// The sample data's paragraph is filled in once the data's place is known.
void putInstrument(Bytes& out, const SampleSpec& sample) {
  out.push_back(1);  // a sampled instrument
  putText(out, "", 12);
  out.push_back(0);
  putLittleEndian16(out, 0);
  const auto length = static_cast<unsigned>(sample.lengthBytes);
  putLittleEndian32(out, length);
  putLittleEndian32(out, loops(sample) ? static_cast<unsigned>(sample.loopStartBytes) : 0);
  putLittleEndian32(out, loops(sample) ? length : 0);
  out.push_back(static_cast<std::uint8_t>(sample.volume));
  out.push_back(0);
  out.push_back(0);                      // not packed
  out.push_back(loops(sample) ? 1 : 0);  // flags
  putLittleEndian32(out, 8363);          // base rate
  putText(out, "", 12);
  putText(out, sample.name, 28);
  putText(out, "SCRS", 4);
}

}  // namespace

std::vector<std::uint8_t> screamTrackerFile(const ModuleSpec& module) {
  checkModule(module, limits);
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
  out.push_back(64);  // global volume
  out.push_back(static_cast<std::uint8_t>(module.initialSpeed));
  out.push_back(static_cast<std::uint8_t>(module.initialTempo));
  out.push_back(0xB0);  // stereo, master volume 48
  out.push_back(0);
  out.push_back(0);  // no panning table
  putText(out, "", 8);
  putLittleEndian16(out, 0);
  for (int channel = 0; channel < panningSlots; ++channel) {
    // Left, right, left, right; the rest unused.
    out.push_back(channel < module.channelCount ? static_cast<std::uint8_t>(channel / 2 + (channel % 2) * 8) : 255);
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
    putInstrument(out, module.samples[i]);
    padTo16(out);
  }
  for (unsigned i = 0; i < patterns; ++i) {
    setLittleEndian16(out, pointers + 2 * (instrumentCount + i), static_cast<unsigned>(out.size() / 16));
    const Bytes packed = packedPattern(patternAt(module, static_cast<int>(i)), module.channelCount);
    out.insert(out.end(), packed.begin(), packed.end());
    padTo16(out);
  }
  for (unsigned i = 0; i < instrumentCount; ++i) {
    const auto paragraph = static_cast<unsigned>(out.size() / 16);
    out[instrumentOffsets[i] + 13] = static_cast<std::uint8_t>(paragraph >> 16);
    setLittleEndian16(out, instrumentOffsets[i] + 14, paragraph & 0xFFFF);
    for (const int point : samplePoints(module.samples[i])) out.push_back(static_cast<std::uint8_t>(point + 128));
    padTo16(out);
  }
  return out;
}

}  // namespace test_support
