#include "heavy_modules.h"

#include <functional>
#include <string>

#include "support/module_writer.h"

namespace {

using test_support::Cell;
using test_support::ModuleSpec;
using test_support::Pattern;
using test_support::SampleSpec;
using test_support::Waveform;

constexpr int patternsPerSong = 4;
constexpr int positionsPerSong = 40;  // about five minutes at speed 6, tempo 125
constexpr int sharedSampleCount = 8;
constexpr int sampleLoudness = 24;  // many channels together: each one quiet

// Notes spread over four octaves so that channels mix at many different steps.
int noteFor(int channel, int row, int pattern) { return 13 + (channel * 5 + row / 4 * 7 + pattern * 3) % 36; }

// 16-bit looped waves of 2048 to 5632 points, the writer's four tones and
// noise, so that the mixer reads as much sample memory as real songs make it.
std::vector<SampleSpec> samples(int count) {
  const Waveform waves[] = {Waveform::Square, Waveform::Triangle, Waveform::Sawtooth, Waveform::Sine, Waveform::Noise};
  std::vector<SampleSpec> result;
  for (int i = 0; i < count; ++i) {
    result.push_back({.name = "heavy " + std::to_string(i + 1),
                      .waveform = waves[i % 5],
                      .cycleBytes = 32 << (i % 3),
                      .lengthBytes = 2048 + 512 * (i % 8),
                      .volume = 64,
                      .loop = true,
                      .loopStartBytes = 256,
                      .bits = 16});
  }
  return result;
}

// Every channel starts a note every four rows, the rows between slide its
// volume or vibrate its pitch, so the mixer's work changes from tick to tick.
Pattern busyPattern(int channels, int patternIndex, const std::function<int(int channel, int row)>& sampleFor) {
  Pattern pattern(channels, test_support::rowsPerPattern);
  for (int row = 0; row < test_support::rowsPerPattern; ++row) {
    for (int channel = 0; channel < channels; ++channel) {
      Cell& cell = pattern.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
      if (row % 4 == channel % 4) {
        cell = {
            .note = noteFor(channel, row, patternIndex), .sample = sampleFor(channel, row), .volume = sampleLoudness};
      } else if (channel % 2 == 0) {
        cell = {.effect = test_support::effectVibrato, .parameter = 0x44};
      } else {
        cell = {.effect = test_support::effectVolumeSlide, .parameter = row % 8 < 4 ? 0x01 : 0x10};
      }
    }
  }
  return pattern;
}

ModuleSpec busySong(const std::string& name, int channels, int sampleCount,
                    const std::function<int(int channel, int row)>& sampleFor) {
  ModuleSpec module;
  module.songName = name;
  module.channelCount = channels;
  module.samples = samples(sampleCount);
  for (int p = 0; p < patternsPerSong; ++p) module.patterns.push_back(busyPattern(channels, p, sampleFor));
  for (int position = 0; position < positionsPerSong; ++position) module.orders.push_back(position % patternsPerSong);
  return module;
}

// A few samples shared by the channels, as in most songs.
int sharedSample(int channel, int) { return channel % sharedSampleCount + 1; }

std::function<int(int, int)> everySampleInTurn(int channels, int sampleCount) {
  return [channels, sampleCount](int channel, int row) { return (row / 4 * channels + channel) % sampleCount + 1; };
}

}  // namespace

const std::vector<HeavyModule>& heavyModules() {
  static const std::vector<HeavyModule> modules = {
      {"xm-32ch", "heavy-32-channels.xm", "32-channel XM, every channel playing (generated)",
       [] { return test_support::fastTrackerFile(busySong("32 channels", 32, sharedSampleCount, sharedSample)); }},
      {"it-16ch-99-samples", "heavy-99-samples.it", "16-channel IT of 99 samples, every channel playing (generated)",
       [] { return test_support::impulseTrackerFile(busySong("99 samples", 16, 99, everySampleInTurn(16, 99))); }},
      {"xm-16ch-128-samples", "heavy-128-samples.xm", "16-channel XM of 128 samples, every channel playing (generated)",
       [] { return test_support::fastTrackerFile(busySong("128 samples", 16, 128, everySampleInTurn(16, 128))); }},
  };
  return modules;
}

bool writeHeavyModules(const std::filesystem::path& folder) {
  for (const HeavyModule& module : heavyModules()) {
    if (!test_support::writeFile(folder / module.fileName, module.bytes())) return false;
  }
  return true;
}
