#include "support/module_bytes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace test_support::module_bytes {
namespace {

constexpr std::size_t maxEnvelopePoints = 12;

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

void checkSample(const SampleSpec& sample, const FormatLimits& limits) {
  require(sample.lengthBytes >= 0 && sample.lengthBytes % 2 == 0, limits.format, "a sample of odd or negative length");
  require(sample.volume >= 0 && sample.volume <= 64, limits.format, "a sample volume outside 0 to 64");
  require(sample.loopStartBytes >= 0 && sample.loopStartBytes % 2 == 0 &&
              (sample.loopStartBytes < sample.lengthBytes || !loops(sample)),
          limits.format, "a loop that starts at an odd point or past the sample's end");
  require(sample.bits == 8 || (sample.bits == 16 && limits.sixteenBitSamples), limits.format,
          std::to_string(sample.bits) + "-bit samples");
  const Envelope& envelope = sample.volumeEnvelope;
  require(envelope.points.empty() || limits.envelopes, limits.format, "volume envelopes");
  require(envelope.points.size() <= maxEnvelopePoints && (envelope.points.empty() || envelope.points[0].first == 0) &&
              envelope.sustainPoint < static_cast<int>(envelope.points.size()),
          limits.format, "an envelope of more than 12 points, not starting at tick 0 or sustained past its end");
}

void checkCell(const Cell& cell, const FormatLimits& limits) {
  require(cell.note >= 0 && cell.note <= limits.maxNote, limits.format, "note " + std::to_string(cell.note));
  require(cell.sample >= 0 && cell.sample <= limits.maxSamples, limits.format,
          "sample number " + std::to_string(cell.sample));
  require(cell.volume == noVolume || (limits.volumeColumn && cell.volume >= 0 && cell.volume <= 64), limits.format,
          "volume column " + std::to_string(cell.volume));
  require(cell.effect >= 0 && cell.effect <= 0xF && cell.parameter >= 0 && cell.parameter <= 0xFF, limits.format,
          "an effect outside ProTracker's numbers");
}

void checkPattern(const Pattern& pattern, int channels, const FormatLimits& limits) {
  const auto rows = static_cast<int>(pattern.rows.size());
  require(rows >= limits.minRows && rows <= limits.maxRows, limits.format,
          "patterns of " + std::to_string(rows) + " rows");
  for (const auto& row : pattern.rows) {
    require(static_cast<int>(row.size()) <= channels, limits.format, "a pattern wider than the module's channels");
    for (const Cell& cell : row) checkCell(cell, limits);
  }
}

}  // namespace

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

void setLittleEndian32(Bytes& out, std::size_t at, unsigned value) {
  setLittleEndian16(out, at, value & 0xFFFF);
  setLittleEndian16(out, at + 2, value >> 16);
}

void padTo16(Bytes& out) {
  while (out.size() % 16 != 0) out.push_back(0);
}

std::vector<int> samplePoints(const SampleSpec& sample) {
  const double amplitude = sample.bits == 16 ? 25600.0 : 100.0;
  std::vector<int> points(static_cast<std::size_t>(sample.lengthBytes));
  std::uint32_t noise = 0x2545F491u;
  double phase = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double progress = static_cast<double>(i) / static_cast<double>(points.size());
    // A falling sine halves its pitch over its length: a kick drum.
    const double step = sample.waveform == Waveform::FallingSine ? 1.0 / (sample.cycleBytes * (1.0 + progress))
                                                                 : 1.0 / sample.cycleBytes;
    const double envelope = sample.decay ? (1.0 - progress) * (1.0 - progress) : 1.0;
    points[i] = static_cast<int>(std::lround(amplitude * envelope * waveValue(sample.waveform, phase, noise)));
    phase = std::fmod(phase + step, 1.0);
  }
  return points;
}

int patternCount(const ModuleSpec& module) {
  const int highestOrder = module.orders.empty() ? 0 : *std::max_element(module.orders.begin(), module.orders.end());
  return std::max(static_cast<int>(module.patterns.size()), highestOrder + 1);
}

const Pattern& patternAt(const ModuleSpec& module, int index) {
  static const Pattern empty{};
  return index < static_cast<int>(module.patterns.size()) ? module.patterns[static_cast<std::size_t>(index)] : empty;
}

const Cell& cellAt(const std::vector<Cell>& row, int channel) {
  static const Cell empty{};
  return channel < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(channel)] : empty;
}

bool loops(const SampleSpec& sample) { return sample.loop && sample.lengthBytes > 0; }

bool hasEffect(const Cell& cell) { return cell.effect != 0 || cell.parameter != 0; }

bool isEmpty(const Cell& cell) {
  return cell.note == 0 && cell.sample == 0 && cell.volume == noVolume && !hasEffect(cell);
}

void require(bool holds, const std::string& format, const std::string& what) {
  if (!holds) throw std::invalid_argument(format + " files cannot hold " + what);
}

void checkModule(const ModuleSpec& module, const FormatLimits& limits) {
  const std::string& format = limits.format;
  require(module.channelCount >= 1 && module.channelCount <= limits.maxChannels, format,
          std::to_string(module.channelCount) + " channels");
  require(static_cast<int>(module.samples.size()) <= limits.maxSamples, format,
          std::to_string(module.samples.size()) + " samples");
  require(static_cast<int>(module.orders.size()) <= limits.maxOrders, format,
          std::to_string(module.orders.size()) + " song positions");
  require(std::all_of(module.orders.begin(), module.orders.end(), [](int order) { return order >= 0; }), format,
          "a negative pattern number");
  require(patternCount(module) <= limits.maxPatterns, format, std::to_string(patternCount(module)) + " patterns");
  require(module.restartPosition == 0 || (limits.restartPosition && module.restartPosition > 0 &&
                                          module.restartPosition < static_cast<int>(module.orders.size())),
          format, "restart position " + std::to_string(module.restartPosition));
  require((module.initialSpeed == 6 && module.initialTempo == 125) ||
              (limits.speedAndTempo && module.initialSpeed >= 1 && module.initialSpeed <= 31 &&
               module.initialTempo >= 32 && module.initialTempo <= 255),
          format,
          "initial speed " + std::to_string(module.initialSpeed) + ", tempo " + std::to_string(module.initialTempo));
  for (const SampleSpec& sample : module.samples) checkSample(sample, limits);
  for (const Pattern& pattern : module.patterns) checkPattern(pattern, module.channelCount, limits);
}

}  // namespace test_support::module_bytes
