// MultiTracker MTM files: up to 32 channels, each channel of each pattern a
// track of 64 rows of its own (an empty one is track 0), ProTracker's effects.
#include "support/module_bytes.h"

namespace test_support {
namespace {

using namespace module_bytes;

constexpr int channelSlots = 32;
constexpr int orderSlots = 128;
constexpr std::size_t trackBytes = 3 * rowsPerPattern;
constexpr int centre = 8;  // pan positions run from 0 to 15
// MultiTracker's pitch 25 is ProTracker's C-1 (note 1).
constexpr int pitchOffset = 24;

const FormatLimits limits = {.format = "MultiTracker",
                             .maxChannels = channelSlots,
                             .maxSamples = 63,
                             .minRows = rowsPerPattern,
                             .maxRows = rowsPerPattern,
                             .maxNote = 63 - pitchOffset,
                             .maxOrders = orderSlots,
                             .maxPatterns = 128,
                             .restartPosition = false,
                             .speedAndTempo = false,
                             .volumeColumn = false,
                             .sixteenBitSamples = false,
                             .envelopes = false};

void putSampleHeader(Bytes& out, const SampleSpec& sample) {
  putText(out, sample.name, 22);
  putLittleEndian32(out, static_cast<unsigned>(sample.lengthBytes));
  putLittleEndian32(out, loops(sample) ? static_cast<unsigned>(sample.loopStartBytes) : 0);
  putLittleEndian32(out, loops(sample) ? static_cast<unsigned>(sample.lengthBytes) : 0);
  out.push_back(0);  // finetune
  out.push_back(static_cast<std::uint8_t>(sample.volume));
  out.push_back(0);  // 8-bit
}

// ppppppii iiiieeee aaaaaaaa: pitch, sample, effect, parameter.
void putTrack(Bytes& out, const Pattern& pattern, int channel) {
  for (const auto& row : pattern.rows) {
    const Cell& cell = cellAt(row, channel);
    const int pitch = cell.note > 0 ? cell.note + pitchOffset : 0;
    out.push_back(static_cast<std::uint8_t>(pitch << 2 | cell.sample >> 4));
    out.push_back(static_cast<std::uint8_t>((cell.sample & 0x0F) << 4 | cell.effect));
    out.push_back(static_cast<std::uint8_t>(cell.parameter));
  }
}

bool isSilent(const Pattern& pattern, int channel) {
  for (const auto& row : pattern.rows) {
    if (!isEmpty(cellAt(row, channel))) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> multiTrackerFile(const ModuleSpec& module) {
  checkModule(module, limits);
  require(!module.orders.empty(), limits.format, "a song without positions");
  const int patterns = patternCount(module);
  Bytes tracks;
  std::vector<unsigned> sequence;
  for (int index = 0; index < patterns; ++index) {
    for (int channel = 0; channel < channelSlots; ++channel) {
      const Pattern& pattern = patternAt(module, index);
      if (channel >= module.channelCount || isSilent(pattern, channel)) {
        sequence.push_back(0);
        continue;
      }
      putTrack(tracks, pattern, channel);
      sequence.push_back(static_cast<unsigned>(tracks.size() / trackBytes));
    }
  }
  Bytes out;
  putText(out, "MTM", 3);
  out.push_back(0x10);  // version 1.0
  putText(out, module.songName, 20);
  putLittleEndian16(out, static_cast<unsigned>(tracks.size() / trackBytes));
  out.push_back(static_cast<std::uint8_t>(patterns - 1));
  out.push_back(static_cast<std::uint8_t>(module.orders.size() - 1));
  putLittleEndian16(out, 0);  // no comment
  out.push_back(static_cast<std::uint8_t>(module.samples.size()));
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(rowsPerPattern));
  out.push_back(static_cast<std::uint8_t>(module.channelCount));
  out.insert(out.end(), channelSlots, centre);
  for (const SampleSpec& sample : module.samples) putSampleHeader(out, sample);
  for (int position = 0; position < orderSlots; ++position) {
    const bool used = position < static_cast<int>(module.orders.size());
    out.push_back(used ? static_cast<std::uint8_t>(module.orders[static_cast<std::size_t>(position)]) : 0);
  }
  out.insert(out.end(), tracks.begin(), tracks.end());
  for (const unsigned track : sequence) putLittleEndian16(out, track);
  // MultiTracker's samples are unsigned.
  for (const SampleSpec& sample : module.samples) {
    for (const int point : samplePoints(sample)) out.push_back(static_cast<std::uint8_t>(point + 128));
  }
  return out;
}

}  // namespace test_support
