#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/module_writer.h"

// What the module writer's formats share: little- and big-endian fields,
// sample data, and the checks of what a format can hold.
namespace test_support::module_bytes {

using Bytes = std::vector<std::uint8_t>;

void putText(Bytes& out, const std::string& text, std::size_t field);
void putBigEndian16(Bytes& out, int value);
void putLittleEndian16(Bytes& out, unsigned value);
void putLittleEndian32(Bytes& out, unsigned value);
void setLittleEndian16(Bytes& out, std::size_t at, unsigned value);
void setLittleEndian32(Bytes& out, std::size_t at, unsigned value);
void padTo16(Bytes& out);

// An empty sample never loops, whatever it says.
bool loops(const SampleSpec& sample);

// The sample's points: -100 to 100 in 8-bit samples, -25600 to 25600 in 16-bit ones.
std::vector<int> samplePoints(const SampleSpec& sample);

// The patterns the orders name, also those left out of `patterns` (empty ones).
int patternCount(const ModuleSpec& module);
const Pattern& patternAt(const ModuleSpec& module, int index);
// An empty cell where the pattern's row has fewer channels.
const Cell& cellAt(const std::vector<Cell>& row, int channel);
bool isEmpty(const Cell& cell);
bool hasEffect(const Cell& cell);

// Throws std::invalid_argument saying what `format` cannot hold.
void require(bool holds, const std::string& format, const std::string& what);

// The checks every format makes, with its own limits.
struct FormatLimits {
  std::string format;
  int maxChannels;
  int maxSamples;
  int minRows;
  int maxRows;
  int maxNote;
  int maxOrders;
  int maxPatterns;
  bool restartPosition;  // the file stores one
  bool speedAndTempo;    // the file stores the initial ones
  bool volumeColumn;
  bool sixteenBitSamples;
  bool envelopes;
};
void checkModule(const ModuleSpec& module, const FormatLimits& limits);

}  // namespace test_support::module_bytes
