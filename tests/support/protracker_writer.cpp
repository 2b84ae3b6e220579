// ProTracker "M.K." files: 4 channels, 31 sample slots, big-endian words.
#include <array>

#include "support/module_bytes.h"

namespace test_support {
namespace {

using namespace module_bytes;

constexpr int protrackerSampleSlots = 31;
constexpr int protrackerOrderSlots = 128;

const FormatLimits limits = {.format = "ProTracker",
                             .maxChannels = 4,
                             .maxSamples = protrackerSampleSlots,
                             .minRows = rowsPerPattern,
                             .maxRows = rowsPerPattern,
                             .maxNote = 36,
                             .maxOrders = protrackerOrderSlots,
                             .maxPatterns = 64,
                             .restartPosition = false,
                             .speedAndTempo = false,
                             .volumeColumn = false,
                             .sixteenBitSamples = false,
                             .envelopes = false};

// ProTracker periods at finetune 0, C-1 to B-3.
constexpr std::array<int, 36> periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                         428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                         214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

void putSampleHeader(Bytes& out, const SampleSpec* sample) {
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
  const int loopStartWords = loops(*sample) ? sample->loopStartBytes / 2 : 0;
  putText(out, sample->name, 22);
  putBigEndian16(out, words);
  out.push_back(0);  // finetune
  out.push_back(static_cast<std::uint8_t>(sample->volume));
  putBigEndian16(out, loopStartWords);
  putBigEndian16(out, loops(*sample) ? words - loopStartWords : 1);
}

// The effects are ProTracker's own.
void putCell(Bytes& out, const Cell& cell) {
  const int period = cell.note > 0 ? periods[static_cast<std::size_t>(cell.note - 1)] : 0;
  out.push_back(static_cast<std::uint8_t>((cell.sample & 0xF0) | (period >> 8)));
  out.push_back(static_cast<std::uint8_t>(period & 0xFF));
  out.push_back(static_cast<std::uint8_t>(((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F)));
  out.push_back(static_cast<std::uint8_t>(cell.parameter));
}

}  // namespace

std::vector<std::uint8_t> protrackerFile(const ModuleSpec& module) {
  checkModule(module, limits);
  require(module.channelCount == limits.maxChannels, limits.format, "other than 4 channels");
  Bytes out;
  putText(out, module.songName, 20);
  for (int slot = 0; slot < protrackerSampleSlots; ++slot) {
    const bool used = slot < static_cast<int>(module.samples.size());
    putSampleHeader(out, used ? &module.samples[static_cast<std::size_t>(slot)] : nullptr);
  }
  out.push_back(static_cast<std::uint8_t>(module.orders.size()));
  out.push_back(127);
  for (int position = 0; position < protrackerOrderSlots; ++position) {
    const bool used = position < static_cast<int>(module.orders.size());
    out.push_back(used ? static_cast<std::uint8_t>(module.orders[static_cast<std::size_t>(position)]) : 0);
  }
  putText(out, "M.K.", 4);
  for (int index = 0; index < patternCount(module); ++index) {
    for (const auto& row : patternAt(module, index).rows) {
      for (int channel = 0; channel < limits.maxChannels; ++channel) putCell(out, cellAt(row, channel));
    }
  }
  for (const SampleSpec& sample : module.samples) {
    for (const int point : samplePoints(sample)) out.push_back(static_cast<std::uint8_t>(point));
  }
  return out;
}

}  // namespace test_support
