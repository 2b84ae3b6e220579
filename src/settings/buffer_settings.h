#pragma once

#include <cstdint>

// How much mixed sound stays queued ahead of the device, and how much of it
// plays before the queue is topped up. Set to the defaults at every start.
struct BufferSettingsRecord {
  std::int32_t bufferMs;
  std::int32_t refillPercent;
};

inline constexpr std::int32_t defaultBufferMs = 800;
inline constexpr std::int32_t defaultRefillPercent = 75;
inline constexpr std::int32_t minimumBufferMs = 500;
inline constexpr std::int32_t maximumBufferMs = 3000;
inline constexpr std::int32_t minimumRefillPercent = 20;
// At 100 % the tick period equals the four buffers queued ahead, leaving no
// slack: a device a little faster than the timer runs dry.
inline constexpr std::int32_t maximumRefillPercent = 95;

inline BufferSettingsRecord BufferSettings{defaultBufferMs, defaultRefillPercent};
