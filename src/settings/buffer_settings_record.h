#pragma once

#include <cstdint>

// How much mixed sound stays queued ahead of the device, and how much of it
// plays before the queue is topped up.
struct BufferSettingsRecord {
  std::int32_t bufferMs;
  std::int32_t refillPercent;

  bool operator==(const BufferSettingsRecord&) const = default;
};

inline constexpr std::int32_t defaultBufferMs = 800;
inline constexpr std::int32_t defaultRefillPercent = 75;
inline constexpr std::int32_t minimumBufferMs = 500;
inline constexpr std::int32_t maximumBufferMs = 3000;
inline constexpr std::int32_t minimumRefillPercent = 20;
// At 100 % the tick period equals the four buffers queued ahead, leaving no
// slack: a device a little faster than the timer runs dry.
inline constexpr std::int32_t maximumRefillPercent = 95;

// The playing song is topped up each time refillPercent of the buffer has
// played: multiplied first, then divided, truncating (800 ms and 75 % give 600 ms).
inline std::int32_t PlaybackTimerPeriod(const BufferSettingsRecord& buffer) {
  return buffer.bufferMs * buffer.refillPercent / 100;
}
