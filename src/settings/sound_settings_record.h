#pragma once

#include <cstdint>

// How the module library mixes.
struct SoundSettingsRecord {
  std::int32_t separationPercent;  // 0: both channels alike (mono), 100: the modules' own panning
  bool interpolate;                // mixes between sample points instead of taking the nearest
  bool noiseReduction;             // the library's low-pass filter

  bool operator==(const SoundSettingsRecord&) const = default;
};

inline constexpr std::int32_t minimumSeparationPercent = 0;
inline constexpr std::int32_t maximumSeparationPercent = 100;
inline constexpr SoundSettingsRecord defaultSoundSettings{
    .separationPercent = maximumSeparationPercent, .interpolate = false, .noiseReduction = false};
