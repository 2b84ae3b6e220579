#include "robustness/module_structure.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace robustness {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads little-endian fields; past the end of the file they read as zero.
class Fields {
 public:
  explicit Fields(const Bytes& bytes) : bytes_(bytes) {}
  unsigned byte(std::size_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }
  unsigned word(std::size_t at) const { return byte(at) | byte(at + 1) << 8; }
  std::size_t longWord(std::size_t at) const { return word(at) | static_cast<std::size_t>(word(at + 2)) << 16; }
  unsigned bigWord(std::size_t at) const { return byte(at) << 8 | byte(at + 1); }
  std::size_t bigLongWord(std::size_t at) const {
    return static_cast<std::size_t>(bigWord(at)) << 16 | bigWord(at + 2);
  }
  bool startsWith(const char* tag) const {
    return bytes_.size() >= std::strlen(tag) && std::memcmp(bytes_.data(), tag, std::strlen(tag)) == 0;
  }
  std::size_t size() const { return bytes_.size(); }

 private:
  const Bytes& bytes_;
};

// The start, middle and end of a structure.
void cutAround(std::set<std::size_t>& cuts, std::size_t start, std::size_t length) {
  cuts.insert({start, start + length / 2, start + length});
}

void cutInsideData(std::set<std::size_t>& cuts, std::size_t start, std::size_t length) {
  if (length == 0) return;
  cuts.insert({start + length / 2, start + length - 1, start + length - std::min<std::size_t>(length, 1024) / 2});
}

// Header, order table, patterns, then each instrument with its sample headers
// followed by their data.
void fastTrackerCuts(const Fields& file, std::set<std::size_t>& cuts) {
  constexpr std::size_t headerSizeAt = 60;
  const std::size_t headerEnd = headerSizeAt + file.longWord(headerSizeAt);
  cuts.insert({17, 37, 58, headerSizeAt, headerSizeAt + 20, headerEnd});
  std::size_t at = headerEnd;
  for (unsigned pattern = 0; pattern < file.word(70) && at < file.size(); ++pattern) {
    const std::size_t dataStart = at + file.longWord(at);
    const std::size_t dataLength = file.word(at + 7);
    cuts.insert(dataStart);
    cutAround(cuts, dataStart, dataLength);
    at = dataStart + dataLength;
  }
  for (unsigned instrument = 0; instrument < file.word(72) && at < file.size(); ++instrument) {
    const std::size_t headerLength = file.longWord(at);
    const unsigned samples = file.word(at + 27);
    const std::size_t sampleHeaderLength = samples > 0 ? file.longWord(at + 29) : 0;
    cuts.insert({at + 4, at + 27, at + 29});
    cutAround(cuts, at, headerLength);
    at += headerLength;
    std::vector<std::size_t> lengths;
    for (unsigned sample = 0; sample < samples; ++sample) {
      lengths.push_back(file.longWord(at));
      cutAround(cuts, at, sampleHeaderLength);
      at += sampleHeaderLength;
    }
    for (const std::size_t length : lengths) {
      cutInsideData(cuts, at, length);
      at += length;
    }
  }
}

// Header, orders and offset tables, then whatever the offsets point at.
void impulseTrackerCuts(const Fields& file, std::set<std::size_t>& cuts) {
  constexpr std::size_t headerLength = 192;
  constexpr std::size_t sampleHeaderLength = 80;
  constexpr std::size_t instrumentHeaderLength = 554;
  const unsigned orders = file.word(32), instruments = file.word(34), samples = file.word(36), patterns = file.word(38);
  const std::size_t instrumentOffsets = headerLength + orders;
  const std::size_t sampleOffsets = instrumentOffsets + 4 * instruments;
  const std::size_t patternOffsets = sampleOffsets + 4 * samples;
  cuts.insert(
      {4, 30, 64, headerLength, instrumentOffsets, sampleOffsets, patternOffsets, patternOffsets + 4 * patterns});
  for (unsigned i = 0; i < instruments; ++i)
    cutAround(cuts, file.longWord(instrumentOffsets + 4 * i), instrumentHeaderLength);
  for (unsigned i = 0; i < samples; ++i) {
    const std::size_t header = file.longWord(sampleOffsets + 4 * i);
    cutAround(cuts, header, sampleHeaderLength);
    const std::size_t bytesPerPoint = (file.byte(header + 18) & 0x02) != 0 ? 2 : 1;
    cutInsideData(cuts, file.longWord(header + 72), file.longWord(header + 48) * bytesPerPoint);
  }
  for (unsigned i = 0; i < patterns; ++i) {
    const std::size_t pattern = file.longWord(patternOffsets + 4 * i);
    if (pattern == 0) continue;
    cuts.insert(pattern + 8);
    cutAround(cuts, pattern, 8 + file.word(pattern));
  }
}

// Header, sample headers, orders, tracks of 192 bytes, the track table of 32
// words per pattern, the comment, then each sample's data.
void multiTrackerCuts(const Fields& file, std::set<std::size_t>& cuts) {
  constexpr std::size_t headerLength = 66, sampleHeaderLength = 37, trackLength = 192;
  const std::size_t samples = file.byte(30);
  const std::size_t tracks = file.word(24);
  const std::size_t orders = headerLength + samples * sampleHeaderLength;
  const std::size_t trackData = orders + 128;
  const std::size_t sequence = trackData + tracks * trackLength;
  const std::size_t comment = sequence + (file.byte(26) + 1) * 64;
  cuts.insert({3, 4, 24, 34, headerLength, orders, trackData, sequence, comment});
  for (std::size_t i = 0; i < samples; ++i) cutAround(cuts, headerLength + i * sampleHeaderLength, sampleHeaderLength);
  for (std::size_t i = 0; i < tracks; ++i) cutAround(cuts, trackData + i * trackLength, trackLength);
  std::size_t at = comment + file.word(28);
  for (std::size_t i = 0; i < samples; ++i) {
    const std::size_t length = file.longWord(headerLength + i * sampleHeaderLength + 22);
    cuts.insert(at);
    cutInsideData(cuts, at, length);
    at += length;
  }
}

// Chunks of a name and a big-endian length after "OKTASONG": each chunk's
// name, length and body, and inside the sample bodies.
void oktalyzerCuts(const Fields& file, std::set<std::size_t>& cuts) {
  cuts.insert(8);
  for (std::size_t at = 8; at + 8 <= file.size();) {
    const std::size_t length = file.bigLongWord(at + 4);
    cuts.insert({at + 4, at + 8, at + 10});
    cutInsideData(cuts, at + 8, length);
    at += 8 + length;
    cuts.insert(at);
  }
}

}  // namespace

std::vector<std::size_t> structureCuts(const Bytes& module) {
  const Fields file(module);
  std::set<std::size_t> cuts;
  if (file.startsWith("Extended Module: ")) fastTrackerCuts(file, cuts);
  if (file.startsWith("IMPM")) impulseTrackerCuts(file, cuts);
  if (file.startsWith("MTM")) multiTrackerCuts(file, cuts);
  if (file.startsWith("OKTASONG")) oktalyzerCuts(file, cuts);
  std::vector<std::size_t> inside;
  std::copy_if(cuts.begin(), cuts.end(), std::back_inserter(inside),
               [&](std::size_t cut) { return cut > 0 && cut < module.size(); });
  return inside;
}

std::vector<HeaderField> headerFields(const Bytes& module) {
  const Fields file(module);
  if (file.startsWith("IMPM")) return {{0x20, 2}, {0x22, 2}, {0x24, 2}, {0x26, 2}, {0x2E, 2}, {0x36, 4}, {0x38, 4}};
  if (file.startsWith("Extended Module: ")) return {{60, 4}, {64, 2}, {66, 2}, {68, 2}, {70, 2}, {72, 2}, {76, 2}};
  if (file.startsWith("MTM")) return {{24, 2}, {26, 1}, {27, 1}, {28, 2}, {30, 1}, {32, 1}, {33, 1}, {88, 4}, {92, 4}};
  if (file.startsWith("OKTASONG")) {
    std::vector<HeaderField> fields;
    for (std::size_t at = 8; at + 8 <= file.size(); at += 8 + file.bigLongWord(at + 4)) {
      fields.push_back({at + 4, 4});
      fields.push_back({at + 8, 2});
    }
    return fields;
  }
  if (module.size() >= 0x30 && module[0x2C] == 'S' && module[0x2D] == 'C') return {{0x20, 2}, {0x22, 2}, {0x24, 2}};
  if (module.size() >= 1084) return {{42, 2}, {46, 2}, {48, 2}, {950, 1}, {951, 1}, {952, 1}};
  return {};
}

}  // namespace robustness
