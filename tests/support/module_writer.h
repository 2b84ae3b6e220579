#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes small tracker modules for tests and demos: ProTracker "M.K." files
// (4 channels, always 31 sample slots) and Scream Tracker 3 files, whose
// sample count is free.
namespace test_support {

enum class Waveform { Square, Sawtooth, Triangle, Sine, Noise, FallingSine };

struct SampleSpec {
  std::string name;
  Waveform waveform = Waveform::Square;
  int cycleBytes = 32;   // one cycle of the wave; 32 bytes sound as middle C at note C-2
  int lengthBytes = 64;  // even
  int volume = 64;       // 0 to 64
  bool loop = true;      // the whole sample repeats
  bool decay = false;    // fades out over its length (drums)
};

// Effects, as ProTracker numbers them.
inline constexpr int effectPositionJump = 0xB;
inline constexpr int effectPatternBreak = 0xD;
inline constexpr int effectSpeed = 0xF;  // parameter below 32: ticks per row; from 32: beats per minute
inline constexpr int effectExtended = 0xE;
// Extended effect parameters: 0x60 marks where a pattern loop starts, 0x60 + n
// plays the rows from there n times more.
inline constexpr int patternLoop = 0x60;

struct Cell {
  int note = 0;    // 0: none; 1 is C-1, 13 is C-2, up to 36 (B-3)
  int sample = 0;  // 1-based; 0: none
  int effect = 0;
  int parameter = 0;
};

inline constexpr int channelCount = 4;
inline constexpr int rowsPerPattern = 64;

struct Pattern {
  std::array<std::array<Cell, channelCount>, rowsPerPattern> rows{};
};

struct ModuleSpec {
  std::string songName;  // the bytes as stored, cut to the format's field
  std::vector<SampleSpec> samples;
  std::vector<Pattern> patterns;
  std::vector<int> orders;    // the pattern played at each song position
  int restartPosition = 127;  // ProTracker's restart byte; 127 when the song names none
};

// A song of `positionCount` positions that each play `rowsPerPosition` rows of
// `ticksPerRow` ticks (20 ms each at the default tempo), then break to the next
// position: with the defaults a position lasts 80 ms. `sampleCount` samples of
// short looped waves, the first of them played on each position.
struct ShortSong {
  std::string songName = "Test song";
  int sampleCount = 4;
  int positionCount = 3;
  int rowsPerPosition = 4;
  int ticksPerRow = 1;
};

ModuleSpec shortSong(const ShortSong& song);

std::vector<std::uint8_t> protrackerFile(const ModuleSpec& module);
std::vector<std::uint8_t> screamTrackerFile(const ModuleSpec& module);

// Writes bytes to a host path; false when the file cannot be written.
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace test_support
