// A song whose sound tells the time, and where a seek in a recording of it landed.
//
//   seek_song write FILE
//       writes a ProTracker module of 18 positions of 64 rows of 60 ms
//       (69.12 s): on every row each of the four channels strikes a note of
//       its own wave, drawn from a fixed pseudo-random sequence, so that no
//       two stretches of the song sound alike.
//   seek_song landing FILE RECORDING FROM_BYTE TO_BYTE EXPECTED_MS
//       renders the song from its start with the library, into memory, and
//       finds in the recording's bytes [FROM_BYTE, TO_BYTE) (16-bit stereo at
//       44100 Hz) the sound that ends them: the song time its first frame is
//       at, after whatever other sound came before it. Prints "landed AT_MS"
//       and exits 1 when that is more than 20 ms from EXPECTED_MS, or when the
//       end of the recording is not the song's sound near that time.
//
// Exit status 2: bad arguments, an unreadable file or a library that does not start.
#include <mikmod.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/library_session.h"
#include "support/module_writer.h"
#include "support/pcm_analysis.h"

namespace {

using test_support::millisecondsToFrames;
using test_support::StereoFrame;

constexpr int badUse = 2;
constexpr int positions = 18;
constexpr int ticksPerRow = 3;  // 60 ms at the default tempo
constexpr double toleranceMs = 20.0;
// How far from the time expected the recording's end is looked for in the rendering.
constexpr double searchMs = 3000.0;
// The stretch at the recording's end that is looked for in the rendering.
constexpr double probeMs = 400.0;
// The recording is compared with the rendering a millisecond at a time.
constexpr std::size_t blockFrames = 44;

test_support::ModuleSpec seekSong() {
  test_support::ModuleSpec song{.songName = "Seek song",
                                .samples = {{.name = "square", .waveform = test_support::Waveform::Square},
                                            {.name = "sawtooth", .waveform = test_support::Waveform::Sawtooth},
                                            {.name = "triangle", .waveform = test_support::Waveform::Triangle},
                                            {.name = "sine", .waveform = test_support::Waveform::Sine}},
                                .patterns = {},
                                .orders = {}};
  std::uint32_t seed = 12345;
  const auto nextNote = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % 36) + 1;
  };
  for (int p = 0; p < positions; ++p) {
    test_support::Pattern pattern;
    for (auto& row : pattern.rows) {
      for (std::size_t channel = 0; channel < row.size(); ++channel) {
        row[channel] = {.note = nextNote(), .sample = static_cast<int>(channel) + 1};
      }
    }
    // Each position sets the speed, so that a seek to any of them plays it alike.
    pattern.rows[0][0].effect = test_support::effectSpeed;
    pattern.rows[0][0].parameter = ticksPerRow;
    song.patterns.push_back(pattern);
    song.orders.push_back(p);
  }
  return song;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The song's first `frames` frames as the player mixes them with its default
// settings, on the library's no-sound driver, as fast as the mixer goes.
std::optional<std::vector<StereoFrame>> render(const std::vector<std::uint8_t>& bytes, std::size_t frames) {
  test_support::registerDriversAndLoaders();
  test_support::restoreLibrarySettings();
  md_device = static_cast<UWORD>(MikMod_DriverFromAlias(const_cast<CHAR*>("nosound")));
  if (MikMod_Init("") != 0) return std::nullopt;
  MODULE* module = test_support::loadModule(bytes);
  if (module == nullptr) {
    MikMod_Exit();
    return std::nullopt;
  }
  Player_Start(module);
  std::vector<StereoFrame> rendering(frames);
  constexpr std::size_t chunkFrames = 4096;
  for (std::size_t at = 0; at < frames; at += chunkFrames) {
    const std::size_t count = std::min(chunkFrames, frames - at);
    VC_WriteBytes(reinterpret_cast<SBYTE*>(rendering.data() + at), static_cast<ULONG>(count * sizeof(StereoFrame)));
  }
  Player_Stop();
  Player_Free(module);
  MikMod_Exit();
  return rendering;
}

double squared(const StereoFrame& frame) { return double(frame.left) * frame.left + double(frame.right) * frame.right; }

double squaredDifference(const StereoFrame& a, const StereoFrame& b) {
  const double left = double(a.left) - b.left, right = double(a.right) - b.right;
  return left * left + right * right;
}

// Whether `count` frames of the recording from `at` are the rendering's from
// `renderedAt`: the difference well below the sound.
bool sameSound(std::span<const StereoFrame> recording, std::size_t at, std::span<const StereoFrame> rendering,
               std::size_t renderedAt, std::size_t count) {
  double sound = 0.0, difference = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    sound += squared(rendering[renderedAt + i]);
    difference += squaredDifference(recording[at + i], rendering[renderedAt + i]);
  }
  return difference <= 0.01 * sound + double(count);
}

// Where in the rendering, from `first` to `last`, the probe matches best;
// only places whose first 10 ms match are compared in full.
std::optional<std::size_t> bestMatch(std::span<const StereoFrame> recording, std::size_t probeAt,
                                     std::size_t probeFrames, std::span<const StereoFrame> rendering, std::size_t first,
                                     std::size_t last) {
  const std::size_t prefixFrames = millisecondsToFrames(10.0);
  std::optional<std::size_t> best;
  double bestDifference = 0.0;
  for (std::size_t at = first; at <= last && at + probeFrames <= rendering.size(); ++at) {
    if (!sameSound(recording, probeAt, rendering, at, prefixFrames)) continue;
    double difference = 0.0;
    for (std::size_t i = 0; i < probeFrames; ++i) {
      difference += squaredDifference(recording[probeAt + i], rendering[at + i]);
    }
    if (!best || difference < bestDifference) {
      best = at;
      bestDifference = difference;
    }
  }
  if (!best || !sameSound(recording, probeAt, rendering, *best, probeFrames)) return std::nullopt;
  return best;
}

int landing(const char* songFile, const char* recordingFile, std::size_t fromByte, std::size_t toByte,
            double expectedMs) {
  const auto bytes = readFile(songFile);
  const auto recorded = test_support::PcmRecording::fromFile(recordingFile, fromByte, toByte);
  if (!bytes || !recorded) return badUse;
  const auto recording = recorded->frames();
  const std::size_t probeFrames = millisecondsToFrames(probeMs);
  if (recording.size() < probeFrames) {
    std::printf("only %zu frames recorded\n", recording.size());
    return 1;
  }
  const std::size_t searchFrames = millisecondsToFrames(searchMs);
  const std::size_t expected = millisecondsToFrames(expectedMs);
  const std::size_t first = expected > searchFrames ? expected - searchFrames : 0;
  const std::size_t last = expected + searchFrames + recording.size();
  const auto rendered = render(*bytes, last + probeFrames);
  if (!rendered) return badUse;
  const std::span<const StereoFrame> rendering(*rendered);

  const std::size_t probeAt = recording.size() - probeFrames;
  const auto match = bestMatch(recording, probeAt, probeFrames, rendering, first, last);
  if (!match) {
    std::printf("the recording's end is not the song's sound within %.0f ms of %.1f ms\n", searchMs, expectedMs);
    return 1;
  }
  // Back from the probe, a millisecond at a time, as long as the sound is the rendering's.
  std::size_t at = probeAt, renderedAt = *match;
  while (at >= blockFrames && renderedAt >= blockFrames &&
         sameSound(recording, at - blockFrames, rendering, renderedAt - blockFrames, blockFrames)) {
    at -= blockFrames;
    renderedAt -= blockFrames;
  }
  const double landedMs = test_support::framesToMilliseconds(renderedAt);
  std::printf("landed %.1f\n", landedMs);
  if (at < blockFrames) {
    std::puts("the sound before the seek is not in the recording");
    return 1;
  }
  return std::abs(landedMs - expectedMs) <= toleranceMs ? 0 : 1;
}

std::optional<std::size_t> count(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') return std::nullopt;
  return static_cast<std::size_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 3) {
    return test_support::writeFile(argv[2], test_support::protrackerFile(seekSong())) ? 0 : 1;
  }
  if (command == "landing" && argc == 7) {
    const auto from = count(argv[4]), to = count(argv[5]);
    char* end = nullptr;
    const double expectedMs = std::strtod(argv[6], &end);
    if (from && to && end != argv[6] && *end == '\0' && expectedMs >= 0.0) {
      return landing(argv[2], argv[3], *from, *to, expectedMs);
    }
  }
  std::fprintf(stderr, "usage: %s write FILE | landing FILE RECORDING FROM_BYTE TO_BYTE EXPECTED_MS\n", argv[0]);
  return badUse;
}
