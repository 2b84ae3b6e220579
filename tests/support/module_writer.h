#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Writes small tracker modules for tests and demos from one description:
// ProTracker "M.K." files (4 channels, always 31 sample slots), Scream Tracker
// 3 files (up to 16 channels), FastTracker 2 XM files (up to 32 channels, one
// instrument per sample) and Impulse Tracker IT files (up to 64 channels,
// sample mode). A description that a format cannot hold throws
// std::invalid_argument from that format's writer.
namespace test_support {

enum class Waveform { Square, Sawtooth, Triangle, Sine, Noise, FallingSine };

// A volume envelope: points of (tick, volume 0 to 64), the first at tick 0.
struct Envelope {
  std::vector<std::pair<int, int>> points{};  // none: no envelope
  int sustainPoint = -1;                      // the point the volume stays at until the note is released; -1: none
};

// Lengths count sample points: bytes in 8-bit samples, two bytes each in
// 16-bit ones (XM and IT only).
struct SampleSpec {
  std::string name;
  Waveform waveform = Waveform::Square;
  int cycleBytes = 32;        // one cycle of the wave; 32 points sound as middle C at note C-2
  int lengthBytes = 64;       // even; 0 is an empty slot (in XM files an instrument without samples)
  int volume = 64;            // 0 to 64
  bool loop = true;           // repeats from loopStartBytes to its end
  bool decay = false;         // fades out over its length (drums)
  int loopStartBytes = 0;     // even
  int bits = 8;               // 8 or 16
  Envelope volumeEnvelope{};  // XM only: its instrument's
};

// Effects, as ProTracker numbers them; each format's writer maps them to its
// own (see the writer for the mapping of each).
inline constexpr int effectArpeggio = 0x0;
inline constexpr int effectPortamentoUp = 0x1;
inline constexpr int effectPortamentoDown = 0x2;
inline constexpr int effectTonePortamento = 0x3;
inline constexpr int effectVibrato = 0x4;
inline constexpr int effectSampleOffset = 0x9;
inline constexpr int effectVolumeSlide = 0xA;
inline constexpr int effectPositionJump = 0xB;
inline constexpr int effectSetVolume = 0xC;
inline constexpr int effectPatternBreak = 0xD;  // parameter: the row in two decimal digits, 0x10 is row 10
inline constexpr int effectExtended = 0xE;      // the parameter's high digit says which (below)
inline constexpr int effectSpeed = 0xF;         // parameter below 32: ticks per row; from 32: beats per minute

// High digits of effectExtended's parameter; the low digit is the value.
inline constexpr int extendedFinePortamentoUp = 0x10;
inline constexpr int extendedFinePortamentoDown = 0x20;
inline constexpr int extendedPatternLoop = 0x60;  // 0x60 marks the start, 0x6n plays it n more times
inline constexpr int extendedFineVolumeUp = 0xA0;
inline constexpr int extendedFineVolumeDown = 0xB0;
inline constexpr int extendedNoteCut = 0xC0;
inline constexpr int extendedNoteDelay = 0xD0;
inline constexpr int extendedPatternDelay = 0xE0;

inline constexpr int noVolume = -1;

struct Cell {
  int note = 0;    // 0: none; 1 is C-1, 13 is C-2, up to 36 (B-3); Scream Tracker, XM and IT go on to 60 (B-5)
  int sample = 0;  // 1-based; 0: none
  int effect = 0;
  int parameter = 0;
  int volume = noVolume;  // 0 to 64 in the volume column: Scream Tracker, XM and IT
};

inline constexpr int defaultChannelCount = 4;
inline constexpr int rowsPerPattern = 64;

// rows[row][channel]. A pattern may have fewer channels than its module (the
// others stay silent). ProTracker and Scream Tracker patterns have 64 rows,
// XM ones 1 to 256, IT ones 1 to 200.
struct Pattern {
  explicit Pattern(int channels = defaultChannelCount, int rowCount = rowsPerPattern);
  std::vector<std::vector<Cell>> rows;
};

struct ModuleSpec {
  std::string songName;  // the bytes as stored, cut to the format's field
  std::vector<SampleSpec> samples;
  std::vector<Pattern> patterns;
  std::vector<int> orders;  // the pattern played at each song position
  int channelCount = defaultChannelCount;
  int restartPosition = 0;  // where the song goes on after its last position; only XM stores one
  int initialSpeed = 6;     // ticks per row; ProTracker files always start at 6
  int initialTempo = 125;   // beats per minute; ProTracker files always start at 125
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
std::vector<std::uint8_t> fastTrackerFile(const ModuleSpec& module);
std::vector<std::uint8_t> impulseTrackerFile(const ModuleSpec& module);
// MultiTracker MTM files: up to 32 channels, 64-row patterns.
std::vector<std::uint8_t> multiTrackerFile(const ModuleSpec& module);
// Oktalyzer OKT files: 4 to 8 channels, patterns of 1 to 128 rows, no effects.
std::vector<std::uint8_t> oktalyzerFile(const ModuleSpec& module);

// The host path of a UTF-8 file name, as the program's own paths are.
std::filesystem::path utf8Path(const std::string& name);

// Writes bytes to a host path; false when the file cannot be written.
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace test_support
