#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// Analysis of raw PCM recordings in the format the player plays: 16-bit signed
// little-endian stereo at 44100 Hz, no header. That is what SDL's disk backend
// writes, and what `parec --format=s16le --rate=44100 --channels=2 --raw` and
// `pw-record --format=s16 --rate=44100 --channels=2` record from a sound server
// (pw-record writes a WAV header unless its output ends in .raw or is "-";
// skip it with a byte range).
//
// All positions are frame indices into the recording (one frame is a left and a
// right sample, 4 bytes); framesToMilliseconds and millisecondsToFrames convert.
// A frame is silent when neither channel's magnitude is above the silence level;
// recordings that went through a resampler may hold a few units of noise where
// the player wrote zeros, which the default level absorbs.
//
// What it answers:
// - soundExtent: from the first frame of sound to the last.
// - findSilenceGaps: silent runs of at least a given length inside the sound,
//   never the silence before the first or after the last frame of sound.
// - rateAgainstWallClock: frames per wall-clock second as a share of 44100
//   (1.0 is real time); the caller measures the wall clock.
// - findToneStretches: runs of sound with one dominant tone (its fundamental
//   for the square, triangle and sawtooth waves of the test songs); silence or
//   a change of tone ends a run. mergeRepeatedTones joins neighbouring runs of
//   the same tone, so that one song interrupted by a gap stays one run.
namespace test_support {

inline constexpr int pcmFrameRate = 44100;
inline constexpr std::size_t pcmBytesPerFrame = 4;
inline constexpr int defaultSilenceLevel = 8;

struct StereoFrame {
  std::int16_t left;
  std::int16_t right;
};

// Frames [begin, end).
struct FrameRange {
  std::size_t begin = 0;
  std::size_t end = 0;

  std::size_t size() const { return end - begin; }
  bool operator==(const FrameRange&) const = default;
};

double framesToMilliseconds(std::size_t frames);
std::size_t millisecondsToFrames(double milliseconds);

class PcmRecording {
 public:
  PcmRecording() = default;
  explicit PcmRecording(std::vector<StereoFrame> frames);

  // The whole frames of bytes; a partial frame at the end is left out.
  static PcmRecording fromBytes(std::span<const std::uint8_t> bytes);
  // The whole frames of the file's bytes [fromByte, toByte), as far as the file
  // reaches; nothing when the file cannot be read. fromByte is rounded up to a
  // whole frame.
  static std::optional<PcmRecording> fromFile(const std::filesystem::path& path, std::size_t fromByte = 0,
                                              std::size_t toByte = std::numeric_limits<std::size_t>::max());

  std::span<const StereoFrame> frames() const { return frames_; }
  std::size_t frameCount() const { return frames_.size(); }
  FrameRange whole() const { return {0, frames_.size()}; }
  bool isSilent(std::size_t frame, int silenceLevel = defaultSilenceLevel) const;

 private:
  std::vector<StereoFrame> frames_;
};

// The first to the last frame of sound within range; nothing when all of it is silent.
std::optional<FrameRange> soundExtent(const PcmRecording& recording, FrameRange range,
                                      int silenceLevel = defaultSilenceLevel);
std::optional<FrameRange> soundExtent(const PcmRecording& recording, int silenceLevel = defaultSilenceLevel);

// Silent runs of at least minimumGapFrames inside the sound of range, in order.
std::vector<FrameRange> findSilenceGaps(const PcmRecording& recording, FrameRange range, std::size_t minimumGapFrames,
                                        int silenceLevel = defaultSilenceLevel);
std::vector<FrameRange> findSilenceGaps(const PcmRecording& recording, std::size_t minimumGapFrames,
                                        int silenceLevel = defaultSilenceLevel);

// frames / (44100 × wallSeconds).
double rateAgainstWallClock(std::size_t frames, double wallSeconds);

struct ToneStretch {
  FrameRange range;    // from its first to its last frame of sound
  double frequencyHz;  // the median of its blocks' dominant frequencies
};

struct ToneOptions {
  std::size_t blockFrames = 2048;  // one frequency estimate per block (46 ms); a power of two
  double tolerance = 0.03;         // blocks within this share of the stretch's frequency are the same tone
  std::size_t minimumBlocks = 2;   // shorter stretches (the edges of a tone change) are left out
  double lowestHz = 30.0;          // peaks below are not tones
  int silenceLevel = defaultSilenceLevel;
};

std::vector<ToneStretch> findToneStretches(const PcmRecording& recording, const ToneOptions& options = {});

// Neighbours whose frequencies are within tolerance of each other become one
// stretch reaching from the first one's begin to the last one's end.
std::vector<ToneStretch> mergeRepeatedTones(const std::vector<ToneStretch>& stretches, double tolerance = 0.03);

bool sameTone(double first, double second, double tolerance = 0.03);

// Root-mean-square levels over range: each channel's, and that of left minus
// right (0 when both channels carry the same sound).
struct ChannelLevels {
  double left = 0.0;
  double right = 0.0;
  double difference = 0.0;
};

ChannelLevels channelLevels(const PcmRecording& recording, FrameRange range);

// The level of the steps from one frame to the next over the level of the
// sound, both channels together: a sound without its highest partials, as
// interpolation and low-pass filtering leave it, is smoother and scores lower.
// 0 for silence.
double roughness(const PcmRecording& recording, FrameRange range);

}  // namespace test_support
