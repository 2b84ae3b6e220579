#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/wave_output.h"

namespace audio_test {

constexpr platform::WaveFormat stereo16(std::uint32_t rate) {
  return {platform::WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
}
constexpr platform::WaveFormat mono8(std::uint32_t rate) { return {platform::WAVE_FORMAT_PCM, 1, rate, rate, 1, 8, 0}; }

// One buffer of `bytes` bytes, each `fill`, with its header.
struct Buffer {
  Buffer(std::size_t bytes, char fill) : data(bytes, fill) {
    header.data = data.data();
    header.bufferLength = static_cast<std::uint32_t>(bytes);
  }
  std::vector<char> data;
  platform::WaveHeader header{};
};

}  // namespace audio_test
