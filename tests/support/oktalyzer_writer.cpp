// Oktalyzer OKT files: "OKTASONG" and big-endian chunks. Four channels, each
// of which can be split in two (up to 8), 36 sample slots, patterns of any
// length. Effects are not written: Oktalyzer numbers them its own way.
#include "support/module_bytes.h"

namespace test_support {
namespace {

using namespace module_bytes;

constexpr int sampleSlots = 36;
constexpr int orderSlots = 128;

const FormatLimits limits = {.format = "Oktalyzer",
                             .maxChannels = 8,
                             .maxSamples = sampleSlots,
                             .minRows = 1,
                             .maxRows = 128,
                             .maxNote = 36,
                             .maxOrders = orderSlots,
                             .maxPatterns = 64,
                             .restartPosition = false,
                             .speedAndTempo = false,
                             .volumeColumn = false,
                             .sixteenBitSamples = false,
                             .envelopes = false};

void putBigEndian32(Bytes& out, std::size_t value) {
  putBigEndian16(out, static_cast<int>(value >> 16));
  putBigEndian16(out, static_cast<int>(value & 0xFFFF));
}

void putChunk(Bytes& out, const std::string& name, const Bytes& body) {
  putText(out, name, 4);
  putBigEndian32(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
}

Bytes sampleDirectory(const ModuleSpec& module) {
  Bytes body;
  for (int slot = 0; slot < sampleSlots; ++slot) {
    if (slot >= static_cast<int>(module.samples.size())) {
      body.insert(body.end(), 32, 0);
      continue;
    }
    const SampleSpec& sample = module.samples[static_cast<std::size_t>(slot)];
    putText(body, sample.name, 20);
    putBigEndian32(body, static_cast<std::size_t>(sample.lengthBytes));
    putBigEndian16(body, loops(sample) ? sample.loopStartBytes / 2 : 0);
    putBigEndian16(body, loops(sample) ? (sample.lengthBytes - sample.loopStartBytes) / 2 : 0);
    body.push_back(0);
    body.push_back(static_cast<std::uint8_t>(sample.volume));
    putBigEndian16(body, 0);  // 8-bit
  }
  return body;
}

// The row count, then per channel: note (1 is C-1), sample (from 0), effect, parameter.
Bytes patternBody(const Pattern& pattern, int channels) {
  Bytes body;
  putBigEndian16(body, static_cast<int>(pattern.rows.size()));
  for (const auto& row : pattern.rows) {
    for (int channel = 0; channel < channels; ++channel) {
      const Cell& cell = cellAt(row, channel);
      require(!hasEffect(cell), limits.format, "ProTracker's effects");
      body.push_back(static_cast<std::uint8_t>(cell.note));
      body.push_back(static_cast<std::uint8_t>(cell.sample > 0 ? cell.sample - 1 : 0));
      body.push_back(0);
      body.push_back(0);
    }
  }
  return body;
}

Bytes bigEndianWord(int value) {
  Bytes word;
  putBigEndian16(word, value);
  return word;
}

}  // namespace

std::vector<std::uint8_t> oktalyzerFile(const ModuleSpec& module) {
  checkModule(module, limits);
  require(module.channelCount >= 4, limits.format, "fewer than 4 channels");
  Bytes out;
  putText(out, "OKTASONG", 8);
  Bytes channelModes;
  for (int channel = 0; channel < 4; ++channel) putBigEndian16(channelModes, channel < module.channelCount - 4 ? 1 : 0);
  putChunk(out, "CMOD", channelModes);
  putChunk(out, "SAMP", sampleDirectory(module));
  putChunk(out, "SPEE", bigEndianWord(module.initialSpeed));
  putChunk(out, "SLEN", bigEndianWord(patternCount(module)));
  putChunk(out, "PLEN", bigEndianWord(static_cast<int>(module.orders.size())));
  Bytes orders(orderSlots, 0);
  for (std::size_t position = 0; position < module.orders.size(); ++position) {
    orders[position] = static_cast<std::uint8_t>(module.orders[position]);
  }
  putChunk(out, "PATT", orders);
  for (int index = 0; index < patternCount(module); ++index) {
    putChunk(out, "PBOD", patternBody(patternAt(module, index), module.channelCount));
  }
  for (const SampleSpec& sample : module.samples) {
    if (sample.lengthBytes == 0) continue;
    Bytes data;
    for (const int point : samplePoints(sample)) data.push_back(static_cast<std::uint8_t>(point));
    putChunk(out, "SBOD", data);
  }
  return out;
}

}  // namespace test_support
