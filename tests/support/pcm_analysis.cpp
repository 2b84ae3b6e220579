#include "support/pcm_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>

namespace test_support {
namespace {

std::int16_t littleEndian16(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

// In-place radix-2 transform; values.size() is a power of two.
void fourierTransform(std::vector<std::complex<double>>& values) {
  const std::size_t count = values.size();
  for (std::size_t i = 1, j = 0; i < count; ++i) {
    std::size_t bit = count >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(values[i], values[j]);
  }
  for (std::size_t length = 2; length <= count; length <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(length));
    for (std::size_t start = 0; start < count; start += length) {
      std::complex<double> twiddle = 1.0;
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> even = values[start + k];
        const std::complex<double> odd = values[start + k + length / 2] * twiddle;
        values[start + k] = even + odd;
        values[start + k + length / 2] = even - odd;
        twiddle *= step;
      }
    }
  }
}

// Zeros after the block sample its spectrum more finely.
constexpr std::size_t spectrumPadding = 4;

// The strongest frequency of the block starting at `begin` (zero beyond the
// recording), from a Hann-windowed spectrum of the two channels' sum; the peak
// is placed between bins by a parabola through the log magnitudes around it.
double dominantFrequency(const PcmRecording& recording, std::size_t begin, const ToneOptions& options) {
  const std::size_t block = options.blockFrames;
  const std::size_t size = block * spectrumPadding;
  std::vector<std::complex<double>> values(size);
  const auto frames = recording.frames();
  for (std::size_t i = 0; i < block && begin + i < frames.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (block - 1.0));
    const StereoFrame& frame = frames[begin + i];
    values[i] = hann * (static_cast<double>(frame.left) + static_cast<double>(frame.right));
  }
  fourierTransform(values);
  const double binHz = static_cast<double>(pcmFrameRate) / static_cast<double>(size);
  const auto lowest = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(options.lowestHz / binHz)));
  std::size_t peak = lowest;
  for (std::size_t bin = lowest; bin < size / 2; ++bin) {
    if (std::abs(values[bin]) > std::abs(values[peak])) peak = bin;
  }
  if (peak + 1 >= size / 2) return static_cast<double>(peak) * binHz;
  const auto logMagnitude = [&](std::size_t bin) { return std::log(std::abs(values[bin]) + 1e-9); };
  const double before = logMagnitude(peak - 1), at = logMagnitude(peak), after = logMagnitude(peak + 1);
  const double curvature = before - 2.0 * at + after;
  const double offset = curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0;
  return (static_cast<double>(peak) + offset) * binHz;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Blocks of one tone, gathered until silence or another tone ends them. A
// different tone takes over only once it has lasted the minimum number of
// blocks; a shorter deviation (a click, a note struck again) stays inside the
// stretch around it.
class StretchBuilder {
 public:
  StretchBuilder(const PcmRecording& recording, const ToneOptions& options)
      : recording_(recording), options_(options) {}

  void addBlock(FrameRange block, double frequencyHz) {
    if (current_.frequencies.empty() || sameTone(frequencyHz, median(current_.frequencies), options_.tolerance)) {
      absorbPending();
      current_.add(block, frequencyHz);
      return;
    }
    if (pending_.frequencies.empty() || !sameTone(frequencyHz, median(pending_.frequencies), options_.tolerance)) {
      absorbPending();
    }
    pending_.add(block, frequencyHz);
    if (pending_.frequencies.size() < options_.minimumBlocks) return;
    emit();
    current_ = std::move(pending_);
    pending_ = {};
  }

  // Silence ends the stretch.
  void finish() {
    absorbPending();
    emit();
  }

  std::vector<ToneStretch> take() {
    finish();
    return std::move(found_);
  }

 private:
  struct Blocks {
    std::vector<double> frequencies;
    FrameRange range;

    void add(FrameRange block, double frequencyHz) {
      if (frequencies.empty()) range.begin = block.begin;
      range.end = block.end;
      frequencies.push_back(frequencyHz);
    }
  };

  void absorbPending() {
    if (!pending_.frequencies.empty()) current_.range.end = pending_.range.end;
    pending_ = {};
  }

  void emit() {
    if (!current_.frequencies.empty() && current_.frequencies.size() >= options_.minimumBlocks) {
      const auto extent = soundExtent(recording_, current_.range, options_.silenceLevel);
      if (extent) found_.push_back({*extent, median(current_.frequencies)});
    }
    current_ = {};
  }

  const PcmRecording& recording_;
  const ToneOptions& options_;
  Blocks current_;
  Blocks pending_;
  std::vector<ToneStretch> found_;
};

}  // namespace

double framesToMilliseconds(std::size_t frames) { return static_cast<double>(frames) * 1000.0 / pcmFrameRate; }

std::size_t millisecondsToFrames(double milliseconds) {
  return static_cast<std::size_t>(std::lround(std::max(milliseconds, 0.0) * pcmFrameRate / 1000.0));
}

PcmRecording::PcmRecording(std::vector<StereoFrame> frames) : frames_(std::move(frames)) {}

PcmRecording PcmRecording::fromBytes(std::span<const std::uint8_t> bytes) {
  std::vector<StereoFrame> frames(bytes.size() / pcmBytesPerFrame);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::uint8_t* frame = bytes.data() + i * pcmBytesPerFrame;
    frames[i] = {littleEndian16(frame), littleEndian16(frame + 2)};
  }
  return PcmRecording(std::move(frames));
}

std::optional<PcmRecording> PcmRecording::fromFile(const std::filesystem::path& path, std::size_t fromByte,
                                                   std::size_t toByte) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::size_t start = (fromByte + pcmBytesPerFrame - 1) / pcmBytesPerFrame * pcmBytesPerFrame;
  std::vector<std::uint8_t> bytes;
  if (toByte > start && in.seekg(static_cast<std::streamoff>(start))) {
    constexpr std::size_t chunk = 1 << 16;
    for (std::size_t wanted = toByte - start; wanted > 0 && in;) {
      const std::size_t had = bytes.size();
      bytes.resize(had + std::min(chunk, wanted));
      in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(bytes.size() - had));
      const auto got = static_cast<std::size_t>(in.gcount());
      bytes.resize(had + got);
      wanted -= got;
    }
  }
  return fromBytes(bytes);
}

bool PcmRecording::isSilent(std::size_t frame, int silenceLevel) const {
  const StereoFrame& value = frames_[frame];
  return std::abs(int{value.left}) <= silenceLevel && std::abs(int{value.right}) <= silenceLevel;
}

std::optional<FrameRange> soundExtent(const PcmRecording& recording, FrameRange range, int silenceLevel) {
  range.end = std::min(range.end, recording.frameCount());
  std::size_t first = range.begin;
  while (first < range.end && recording.isSilent(first, silenceLevel)) ++first;
  if (first >= range.end) return std::nullopt;
  std::size_t last = range.end;
  while (recording.isSilent(last - 1, silenceLevel)) --last;
  return FrameRange{first, last};
}

std::optional<FrameRange> soundExtent(const PcmRecording& recording, int silenceLevel) {
  return soundExtent(recording, recording.whole(), silenceLevel);
}

std::vector<FrameRange> findSilenceGaps(const PcmRecording& recording, FrameRange range, std::size_t minimumGapFrames,
                                        int silenceLevel) {
  std::vector<FrameRange> gaps;
  const auto extent = soundExtent(recording, range, silenceLevel);
  if (!extent) return gaps;
  std::size_t frame = extent->begin;
  while (frame < extent->end) {
    if (!recording.isSilent(frame, silenceLevel)) {
      ++frame;
      continue;
    }
    const std::size_t start = frame;
    while (recording.isSilent(frame, silenceLevel)) ++frame;  // the extent ends with sound
    if (frame - start >= std::max<std::size_t>(minimumGapFrames, 1)) gaps.push_back({start, frame});
  }
  return gaps;
}

std::vector<FrameRange> findSilenceGaps(const PcmRecording& recording, std::size_t minimumGapFrames, int silenceLevel) {
  return findSilenceGaps(recording, recording.whole(), minimumGapFrames, silenceLevel);
}

double rateAgainstWallClock(std::size_t frames, double wallSeconds) {
  return static_cast<double>(frames) / (pcmFrameRate * wallSeconds);
}

std::vector<ToneStretch> findToneStretches(const PcmRecording& recording, const ToneOptions& options) {
  StretchBuilder builder(recording, options);
  for (std::size_t begin = 0; begin < recording.frameCount(); begin += options.blockFrames) {
    const FrameRange block{begin, std::min(begin + options.blockFrames, recording.frameCount())};
    const auto sound = soundExtent(recording, block, options.silenceLevel);
    if (!sound) {
      builder.finish();
      continue;
    }
    // A block where a tone starts or ends is heard through a window that holds
    // as much of the tone as it can, so that the edge keeps its tone.
    std::size_t window = begin;
    if (sound->begin > block.begin) {
      window = sound->begin;
    } else if (sound->end < block.end) {
      window = sound->end > options.blockFrames ? sound->end - options.blockFrames : 0;
    }
    builder.addBlock(block, dominantFrequency(recording, window, options));
  }
  return builder.take();
}

std::vector<ToneStretch> mergeRepeatedTones(const std::vector<ToneStretch>& stretches, double tolerance) {
  std::vector<ToneStretch> merged;
  for (const ToneStretch& stretch : stretches) {
    if (!merged.empty() && sameTone(merged.back().frequencyHz, stretch.frequencyHz, tolerance)) {
      merged.back().range.end = stretch.range.end;
    } else {
      merged.push_back(stretch);
    }
  }
  return merged;
}

bool sameTone(double first, double second, double tolerance) {
  return std::abs(first - second) <= tolerance * std::max(first, second);
}

ChannelLevels channelLevels(const PcmRecording& recording, FrameRange range) {
  double left = 0.0, right = 0.0, difference = 0.0;
  const auto frames = recording.frames().subspan(range.begin, range.size());
  for (const StereoFrame& frame : frames) {
    left += double(frame.left) * frame.left;
    right += double(frame.right) * frame.right;
    const double apart = double(frame.left) - frame.right;
    difference += apart * apart;
  }
  const double count = frames.empty() ? 1.0 : double(frames.size());
  return {std::sqrt(left / count), std::sqrt(right / count), std::sqrt(difference / count)};
}

double roughness(const PcmRecording& recording, FrameRange range) {
  double steps = 0.0, level = 0.0;
  const auto frames = recording.frames().subspan(range.begin, range.size());
  for (std::size_t i = 1; i < frames.size(); ++i) {
    for (const auto channel : {&StereoFrame::left, &StereoFrame::right}) {
      const double step = double(frames[i].*channel) - frames[i - 1].*channel;
      steps += step * step;
      level += double(frames[i].*channel) * (frames[i].*channel);
    }
  }
  return level > 0.0 ? std::sqrt(steps / level) : 0.0;
}

}  // namespace test_support
