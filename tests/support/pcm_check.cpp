// Checks a raw recording (16-bit little-endian stereo at 44100 Hz) from the
// command line; times are in milliseconds from the recording's first byte.
//
//   loomtune_pcm_check extent FILE [FROM_BYTE]
//       "sound FROM TO" for the sound from FROM_BYTE on, or "silent" (exit 1)
//   loomtune_pcm_check gaps FILE MIN_GAP_MS [FROM_MS TO_MS]
//       "gap AT LENGTH" for each silent gap inside the sound; exit 1 when any
//   loomtune_pcm_check rate FILE FROM_BYTE TO_BYTE WALL_SECONDS
//       "rate R": the frames of the byte range over the wall-clock time, 1.0 at real time
//   loomtune_pcm_check level FILE FROM_BYTE TO_BYTE
//       "level L": the root mean square of the byte range's samples
//   loomtune_pcm_check tones FILE
//   loomtune_pcm_check channels FILE [FROM_BYTE]
//       "channels LEFT RIGHT DIFFERENCE": the levels (RMS) over the sound from FROM_BYTE on
//   loomtune_pcm_check roughness FILE [FROM_BYTE]
//       "roughness R" over the sound from FROM_BYTE on: lower for a smoother sound
//       "tone FROM TO HZ" for each stretch of one dominant tone
//   loomtune_pcm_check songs FILE MIN_GAP_MS HZ[:LENGTH_MS]...
//       the recording holds songs of these tones in this order and nothing
//       else, none with a gap inside, each lasting LENGTH_MS within 1 % where
//       given; "song N FROM TO HZ" for each, then "passed" or the fault (exit 1)
//   loomtune_pcm_check seams FILE MAX_SEAM_MS HZ:LENGTH_MS...
//       as songs, with no gap of MAX_SEAM_MS inside a song, and with at most
//       MAX_SEAM_MS of silence between one song and the next ("seam N MS" for
//       each); a length may be off by one block of the tone analysis more
//
// Exit status 2: bad arguments or an unreadable file.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/pcm_analysis.h"

namespace {

using test_support::FrameRange;
using test_support::framesToMilliseconds;
using test_support::millisecondsToFrames;
using test_support::PcmRecording;

constexpr int badUse = 2;
constexpr double lengthTolerance = 0.01;

std::optional<double> number(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.0) return std::nullopt;
  return value;
}

struct ExpectedSong {
  double frequencyHz;
  std::optional<double> lengthMs;
};

std::optional<ExpectedSong> expectedSong(const std::string& text) {
  const auto colon = text.find(':');
  const auto frequency = number(text.substr(0, colon).c_str());
  if (!frequency || *frequency <= 0.0) return std::nullopt;
  if (colon == std::string::npos) return ExpectedSong{*frequency, std::nullopt};
  const auto length = number(text.substr(colon + 1).c_str());
  if (!length) return std::nullopt;
  return ExpectedSong{*frequency, *length};
}

void printRange(const char* what, FrameRange range) {
  std::printf("%s %.1f %.1f", what, framesToMilliseconds(range.begin), framesToMilliseconds(range.end));
}

int checkExtent(const PcmRecording& recording, std::size_t fromByte) {
  const std::size_t fromFrame = (fromByte + test_support::pcmBytesPerFrame - 1) / test_support::pcmBytesPerFrame;
  const auto extent = test_support::soundExtent(recording, {fromFrame, recording.frameCount()});
  if (!extent) {
    std::puts("silent");
    return 1;
  }
  printRange("sound", *extent);
  std::puts("");
  return 0;
}

// The sound from the byte on, less its first and last 100 ms where a note starts and the sound fades.
std::optional<FrameRange> steadySound(const PcmRecording& recording, std::size_t fromByte) {
  const std::size_t fromFrame = (fromByte + test_support::pcmBytesPerFrame - 1) / test_support::pcmBytesPerFrame;
  const auto extent = test_support::soundExtent(recording, {fromFrame, recording.frameCount()});
  const std::size_t edge = millisecondsToFrames(100.0);
  if (!extent || extent->size() <= 4 * edge) return std::nullopt;
  return FrameRange{extent->begin + edge, extent->end - edge};
}

int checkChannels(const PcmRecording& recording, std::size_t fromByte) {
  const auto sound = steadySound(recording, fromByte);
  if (!sound) {
    std::puts("silent");
    return 1;
  }
  const auto levels = test_support::channelLevels(recording, *sound);
  std::printf("channels %.1f %.1f %.1f\n", levels.left, levels.right, levels.difference);
  return 0;
}

int checkRoughness(const PcmRecording& recording, std::size_t fromByte) {
  const auto sound = steadySound(recording, fromByte);
  if (!sound) {
    std::puts("silent");
    return 1;
  }
  std::printf("roughness %.4f\n", test_support::roughness(recording, *sound));
  return 0;
}

int checkGaps(const PcmRecording& recording, double minimumGapMs, FrameRange range) {
  const auto gaps = test_support::findSilenceGaps(recording, range, millisecondsToFrames(minimumGapMs));
  for (const FrameRange& gap : gaps) {
    std::printf("gap %.1f %.1f\n", framesToMilliseconds(gap.begin), framesToMilliseconds(gap.size()));
  }
  return gaps.empty() ? 0 : 1;
}

int checkTones(const PcmRecording& recording) {
  for (const auto& stretch : test_support::findToneStretches(recording)) {
    printRange("tone", stretch.range);
    std::printf(" %.1f\n", stretch.frequencyHz);
  }
  return 0;
}

// Prints the fault on a line of its own and gives the failing exit status.
__attribute__((format(printf, 1, 2))) int fault(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  std::vprintf(format, values);
  va_end(values);
  std::puts("");
  return 1;
}

// Where one tone follows another, the analysis may leave the block between
// them to neither: the silence there is looked for in the sound itself.
int checkSeams(const PcmRecording& recording, const std::vector<test_support::ToneStretch>& songs,
               double maximumSeamMs) {
  const std::size_t block = test_support::ToneOptions{}.blockFrames;
  for (std::size_t i = 1; i < songs.size(); ++i) {
    const FrameRange seam{songs[i - 1].range.end > block ? songs[i - 1].range.end - block : 0,
                          songs[i].range.begin + block};
    double longestMs = 0.0;
    for (const FrameRange& gap : test_support::findSilenceGaps(recording, seam, 1)) {
      longestMs = std::max(longestMs, framesToMilliseconds(gap.size()));
    }
    std::printf("seam %zu %.1f\n", i, longestMs);
    if (longestMs > maximumSeamMs)
      return fault("%.1f ms of silence between song %zu and song %zu", longestMs, i, i + 1);
  }
  return 0;
}

int checkSongs(const PcmRecording& recording, double minimumGapMs, const std::vector<ExpectedSong>& expected,
               bool seams) {
  const auto songs = test_support::mergeRepeatedTones(test_support::findToneStretches(recording));
  for (std::size_t i = 0; i < songs.size(); ++i) {
    printRange(("song " + std::to_string(i + 1)).c_str(), songs[i].range);
    std::printf(" %.1f\n", songs[i].frequencyHz);
  }
  if (songs.size() != expected.size()) {
    return fault("expected %zu songs, found %zu", expected.size(), songs.size());
  }
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const auto& song = songs[i];
    if (!test_support::sameTone(song.frequencyHz, expected[i].frequencyHz)) {
      return fault("song %zu: tone %.1f Hz where %.1f Hz was expected", i + 1, song.frequencyHz,
                   expected[i].frequencyHz);
    }
    const auto gaps = test_support::findSilenceGaps(recording, song.range, millisecondsToFrames(minimumGapMs));
    if (!gaps.empty()) {
      return fault("song %zu: %zu gaps of silence, the first at %.1f ms for %.1f ms", i + 1, gaps.size(),
                   framesToMilliseconds(gaps.front().begin), framesToMilliseconds(gaps.front().size()));
    }
    const double lengthMs = framesToMilliseconds(song.range.size());
    // Where one tone follows another with no silence between, the change is
    // found within one block of the tone analysis.
    const double toleranceMs = expected[i].lengthMs.value_or(0.0) * lengthTolerance +
                               (seams ? framesToMilliseconds(test_support::ToneOptions{}.blockFrames) : 0.0);
    if (expected[i].lengthMs && std::abs(lengthMs - *expected[i].lengthMs) > toleranceMs) {
      return fault("song %zu: lasts %.1f ms where %.1f ms was expected", i + 1, lengthMs, *expected[i].lengthMs);
    }
  }
  if (seams && checkSeams(recording, songs, minimumGapMs) != 0) return 1;
  std::puts("passed");
  return 0;
}

double rootMeanSquare(const PcmRecording& recording) {
  double sum = 0.0;
  for (const test_support::StereoFrame& frame : recording.frames()) {
    const auto left = static_cast<double>(frame.left), right = static_cast<double>(frame.right);
    sum += left * left + right * right;
  }
  return recording.frameCount() == 0 ? 0.0 : std::sqrt(sum / (2.0 * static_cast<double>(recording.frameCount())));
}

int usage() {
  std::fputs(
      "usage: loomtune_pcm_check extent FILE [FROM_BYTE]\n"
      "       loomtune_pcm_check gaps FILE MIN_GAP_MS [FROM_MS TO_MS]\n"
      "       loomtune_pcm_check rate FILE FROM_BYTE TO_BYTE WALL_SECONDS\n"
      "       loomtune_pcm_check level FILE FROM_BYTE TO_BYTE\n"
      "       loomtune_pcm_check tones FILE\n"
      "       loomtune_pcm_check channels|roughness FILE [FROM_BYTE]\n"
      "       loomtune_pcm_check songs FILE MIN_GAP_MS HZ[:LENGTH_MS]...\n"
      "       loomtune_pcm_check seams FILE MAX_SEAM_MS HZ:LENGTH_MS...\n",
      stderr);
  return badUse;
}

int run(const std::string& command, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return usage();
  std::size_t fromByte = 0, toByte = static_cast<std::size_t>(-1);
  const bool byteRange = command == "rate" || command == "level";
  if (byteRange) {
    if (arguments.size() != (command == "rate" ? 4u : 3u)) return usage();
    const auto from = number(arguments[1].c_str()), to = number(arguments[2].c_str());
    if (!from || !to || *to < *from) return usage();
    fromByte = static_cast<std::size_t>(*from);
    toByte = static_cast<std::size_t>(*to);
  }
  const auto recording = PcmRecording::fromFile(arguments[0], fromByte, toByte);
  if (!recording) {
    std::fprintf(stderr, "loomtune_pcm_check: cannot read %s\n", arguments[0].c_str());
    return badUse;
  }

  if ((command == "extent" || command == "channels" || command == "roughness") && arguments.size() <= 2) {
    const auto from = arguments.size() == 2 ? number(arguments[1].c_str()) : 0.0;
    if (!from) return usage();
    const auto start = static_cast<std::size_t>(*from);
    if (command == "channels") return checkChannels(*recording, start);
    if (command == "roughness") return checkRoughness(*recording, start);
    return checkExtent(*recording, start);
  }
  if (command == "tones" && arguments.size() == 1) return checkTones(*recording);
  if (command == "level") {
    std::printf("level %.1f\n", rootMeanSquare(*recording));
    return 0;
  }
  if (command == "rate") {
    const auto wallSeconds = number(arguments[3].c_str());
    if (!wallSeconds || *wallSeconds <= 0.0) return usage();
    std::printf("rate %.4f\n", test_support::rateAgainstWallClock(recording->frameCount(), *wallSeconds));
    return 0;
  }
  if (arguments.size() < 2) return usage();
  const auto minimumGapMs = number(arguments[1].c_str());
  if (!minimumGapMs) return usage();
  if (command == "gaps" && (arguments.size() == 2 || arguments.size() == 4)) {
    FrameRange range = recording->whole();
    if (arguments.size() == 4) {
      const auto from = number(arguments[2].c_str()), to = number(arguments[3].c_str());
      if (!from || !to) return usage();
      range = {millisecondsToFrames(*from), millisecondsToFrames(*to)};
    }
    return checkGaps(*recording, *minimumGapMs, range);
  }
  if ((command == "songs" || command == "seams") && arguments.size() >= 3) {
    std::vector<ExpectedSong> expected;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
      const auto song = expectedSong(arguments[i]);
      if (!song) return usage();
      expected.push_back(*song);
    }
    return checkSongs(*recording, *minimumGapMs, expected, command == "seams");
  }
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  return run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}
