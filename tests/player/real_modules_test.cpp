#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "player/song_timing_report.h"
#include "settings/playback_settings.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

const std::filesystem::path tecnoballzMusic = "/usr/share/games/tecnoballz/musics";
const std::filesystem::path bomberCloneMusic = "/usr/share/games/bomberclone/music";

// Each period mixes a second of the song (the device has played all it had); a song of
// this program's kind ends within minutes.
constexpr int tickLimit = 900;
constexpr double bytesPerSecond = 44100 * 4;

using Bytes = std::vector<unsigned char>;

// What the file's own header says.
struct ModuleHeader {
  std::string name;
  int sampleCount = 0;
  int positionCount = 0;
  bool jumpsBack = false;  // a position jump to the same or an earlier position: the library plays it for ever
};

Bytes readAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::string fieldText(const Bytes& bytes, std::size_t offset, std::size_t length) {
  std::string text(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + length));
  text.resize(std::min(text.find('\0'), text.size()));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

unsigned littleEndian(const Bytes& bytes, std::size_t offset, int size) {
  unsigned value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(offset + static_cast<std::size_t>(i));
  return value;
}

// ProTracker: 20-byte name, 31 sample slots, song length at 950, orders at 952, signature at 1080,
// then patterns of 64 rows of 4 channels of 4 bytes.
std::optional<ModuleHeader> protrackerHeader(const Bytes& bytes) {
  static const std::vector<std::string> signatures = {"M.K.", "M!K!", "4CHN", "FLT4"};
  if (bytes.size() < 1084 ||
      std::find(signatures.begin(), signatures.end(), fieldText(bytes, 1080, 4)) == signatures.end()) {
    return std::nullopt;
  }
  ModuleHeader header{.name = fieldText(bytes, 0, 20), .sampleCount = 31, .positionCount = bytes[950]};
  for (int position = 0; position < header.positionCount; ++position) {
    const std::size_t pattern = 1084 + std::size_t{bytes[952 + static_cast<std::size_t>(position)]} * 1024;
    for (std::size_t cell = pattern; cell < pattern + 1024 && cell + 3 < bytes.size(); cell += 4) {
      if ((bytes[cell + 2] & 0x0F) == 0xB && bytes[cell + 3] <= position) header.jumpsBack = true;
    }
  }
  return header;
}

// Effects of one packed Extended Module pattern; true when one is a position jump to
// `position` or before it.
bool extendedPatternJumpsBack(const Bytes& bytes, std::size_t data, std::size_t size, unsigned position) {
  std::size_t at = data;
  while (at < data + size) {
    const unsigned char first = bytes.at(at++);
    // A packed cell says which of note, instrument, volume, effect and parameter follow.
    const unsigned present = first & 0x80 ? first : 0x1F;
    if (!(first & 0x80)) --at;
    unsigned effect = 0;
    unsigned parameter = 0;
    for (unsigned bit = 0; bit < 5; ++bit) {
      if (!(present & (1u << bit))) continue;
      const unsigned char value = bytes.at(at++);
      if (bit == 3) effect = value;
      if (bit == 4) parameter = value;
    }
    if (effect == 0xB && parameter <= position) return true;
  }
  return false;
}

// Extended Module: name at 17, song length at 64, orders at 80, then patterns and
// instruments, each instrument with its own count of samples.
std::optional<ModuleHeader> extendedHeader(const Bytes& bytes) {
  if (bytes.size() < 336 || fieldText(bytes, 0, 17) != "Extended Module:") return std::nullopt;
  ModuleHeader header{.name = fieldText(bytes, 17, 20), .positionCount = static_cast<int>(littleEndian(bytes, 64, 2))};
  const unsigned patterns = littleEndian(bytes, 70, 2);
  const unsigned instruments = littleEndian(bytes, 72, 2);
  std::size_t offset = 60 + littleEndian(bytes, 60, 4);
  for (unsigned pattern = 0; pattern < patterns; ++pattern) {
    const std::size_t data = offset + littleEndian(bytes, offset, 4);
    const std::size_t size = littleEndian(bytes, offset + 7, 2);
    for (int position = 0; position < header.positionCount; ++position) {
      if (bytes[80 + static_cast<std::size_t>(position)] == pattern &&
          extendedPatternJumpsBack(bytes, data, size, static_cast<unsigned>(position))) {
        header.jumpsBack = true;
      }
    }
    offset = data + size;
  }
  for (unsigned i = 0; i < instruments; ++i) {
    const unsigned samples = littleEndian(bytes, offset + 27, 2);
    const unsigned sampleHeaderSize = samples > 0 ? littleEndian(bytes, offset + 29, 4) : 0;
    offset += littleEndian(bytes, offset, 4);
    std::size_t data = 0;
    for (unsigned s = 0; s < samples; ++s) data += littleEndian(bytes, offset + s * sampleHeaderSize, 4);
    offset += samples * sampleHeaderSize + data;
    header.sampleCount += static_cast<int>(samples);
  }
  return header;
}

std::optional<ModuleHeader> headerOf(const std::filesystem::path& path) {
  const Bytes bytes = readAll(path);
  if (auto header = protrackerHeader(bytes)) return header;
  return extendedHeader(bytes);
}

std::vector<std::string> musicFiles(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> musicFilesThatJumpBack(const std::filesystem::path& folder) {
  std::vector<std::string> files = musicFiles(folder);
  std::erase_if(files, [](const std::string& path) {
    const std::optional<ModuleHeader> header = headerOf(path);
    return !header || !header->jumpsBack;
  });
  return files;
}

// "Duration     : 1min24s (main sequence)" or "Estimated time : 1min24s": the length in seconds.
std::optional<int> lengthOnXmpLine(const std::string& line) {
  for (const std::string label : {"Duration", "Estimated time"}) {
    const std::size_t colon = line.find(':');
    if (line.rfind(label, 0) != 0 || colon == std::string::npos) continue;
    int minutes = 0;
    int seconds = 0;
    if (std::sscanf(line.c_str() + colon + 1, " %dmin%ds", &minutes, &seconds) == 2) return minutes * 60 + seconds;
  }
  return std::nullopt;
}

// The length of the song as the installed xmp reads it, in whole seconds; the first
// length it gives is the main sequence's.
std::optional<int> xmpSeconds(const std::string& path) {
  const std::string command = "xmp --load-only -v '" + path + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::optional<int> length;
  char line[1024];
  while (!length && std::fgets(line, sizeof line, pipe) != nullptr) length = lengthOnXmpLine(line);
  pclose(pipe);
  return length;
}

// The timing the player's measuring helper gives the file, handed to it as the player does, on its standard input.
std::optional<SongTiming> measuredTiming(const std::string& path) {
  const std::string command = "'" LOOMTUNE_MEASURE_HELPER "' <'" + path + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string report;
  char chunk[4096];
  for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) report.append(chunk, read);
  // The report follows the line of the digest of what was read.
  const std::size_t digestLine = report.find('\n');
  if (pclose(pipe) != 0 || digestLine == std::string::npos) return std::nullopt;
  return readSongTimingReport(std::string_view(report).substr(digestLine + 1));
}

double secondsWritten(const platform::ScriptedWaveOutput& output) {
  double bytes = 0;
  for (const auto& write : output.callsOf(platform::WaveCall::Write)) bytes += write.bufferLength;
  return bytes / bytesPerSecond;
}

std::string testName(const std::string& path) {
  std::string name = std::filesystem::path(path).stem().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

// libmikmod 3.3.11 ends every song of the two packages where xmp does; later
// versions end these three elsewhere (3.3.13 and 3.3.16 alike, about a tenth
// later), in seconds of sound by the version measured. A version after 3.3.11
// not in the table is not known.
constexpr long lastVersionAsXmp = 0x03030B;
struct LibraryReading {
  const char* file;
  long version;
  int seconds;
};
constexpr long version3313 = 0x03030D, version3316 = 0x030310;
constexpr LibraryReading readingsOtherThanXmps[] = {
    {"area2-game.mod", version3313, 106}, {"area2-game.mod", version3316, 106}, {"area3-game.mod", version3313, 121},
    {"area3-game.mod", version3316, 121}, {"area4-game.mod", version3313, 91},  {"area4-game.mod", version3316, 91}};

// Where the installed library ends the song, in seconds: xmp's length, or
// the table's; empty with why where neither is known to hold.
std::optional<int> expectedSecondsOf(const std::filesystem::path& path, int xmpLength, std::string& unknown) {
  const long version = MikMod_GetVersion();
  if (version <= lastVersionAsXmp) return xmpLength;
  bool readOtherwise = false;
  for (const LibraryReading& reading : readingsOtherThanXmps) {
    if (path.filename() != reading.file) continue;
    if (version == reading.version) return reading.seconds;
    readOtherwise = true;
  }
  if (!readOtherwise) return xmpLength;
  unknown = "no length of this song is known for the installed libmikmod, which ends it otherwise than xmp";
  return std::nullopt;
}

class RealModule : public PlayerFixture, public ::testing::WithParamInterface<std::string> {};

// Every module of the two game-music packages plays as its header says, and ends
// where xmp says its song ends, loops or none: the list then moves on.
TEST_P(RealModule, PlaysWithItsHeaderAndEndsWhereXmpEndsTheSong) {
  const std::filesystem::path path = GetParam();
  const std::optional<int> xmpLength = xmpSeconds(path);
  ASSERT_TRUE(xmpLength) << "xmp gives no length: install xmp";
  std::string unknown;
  const std::optional<int> expectedSeconds = expectedSecondsOf(path, *xmpLength, unknown);
  if (!expectedSeconds) GTEST_SKIP() << unknown;
  const std::optional<ModuleHeader> header = headerOf(path);
  ASSERT_TRUE(header) << "neither a ProTracker nor an Extended Module file";
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog& window) {
    addFile(dialog, path.string());
    dialog.PlaySelected();
    ASSERT_NE(dialog.m_playback->module(), nullptr);
    EXPECT_EQ(informationText(window),
              informationFor(std::u16string(header->name.begin(), header->name.end()), header->sampleCount));
    EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), header->positionCount);

    // Where each position was first found, in seconds of sound: it started within the period before.
    std::vector<std::optional<double>> firstFound(static_cast<std::size_t>(header->positionCount));
    firstFound.at(0) = 0;
    int ticks = 0;
    while (Player_Active() && ticks < tickLimit) {
      playOnePeriod();
      ++ticks;
      const int position = dialog.m_playback->module()->sngpos;
      EXPECT_EQ(dialog.m_positionSlider.GetPos(), std::min<int>(position, header->positionCount));
      if (position < header->positionCount && !firstFound.at(static_cast<std::size_t>(position))) {
        firstFound.at(static_cast<std::size_t>(position)) = secondsWritten(output);
      }
    }
    EXPECT_FALSE(Player_Active()) << "still playing after " << tickLimit << " s";
    EXPECT_GT(output.countOf(platform::WaveCall::Write), static_cast<std::size_t>(ticks));

    const double seconds = secondsWritten(output);
    const double tolerance = std::max(3.0, 0.05 * *expectedSeconds);
    EXPECT_NEAR(seconds, *expectedSeconds, tolerance)
        << "the length expected against the seconds of sound until the end";
    std::printf("%s: ended after %.1f s of sound (library's song time %.2f s), expected: %d s, xmp: %d s\n",
                path.filename().c_str(), seconds, dialog.m_playback->module()->sngtime / 1024.0, *expectedSeconds,
                *xmpLength);
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("xmp_seconds", std::to_string(*xmpLength));

    const std::optional<SongTiming> measured = measuredTiming(path);
    ASSERT_TRUE(measured) << "the measuring helper gives no length";
    const double measuredSeconds = static_cast<double>(measured->lengthUs) / 1e6;
    EXPECT_NEAR(measuredSeconds, seconds, std::max(1.0, 0.02 * seconds)) << "measured against the sound played";
    std::printf("%s: measured %.2f s against %.2f s played\n", path.filename().c_str(), measuredSeconds, seconds);
    ASSERT_EQ(measured->positionStartUs.size(), firstFound.size());
    for (std::size_t position = 0; position < firstFound.size(); ++position) {
      const double startSeconds = static_cast<double>(measured->positionStartUs[position]) / 1e6;
      if (!firstFound[position]) {
        EXPECT_EQ(measured->positionStartUs[position], -1) << "position " << position << " is never played";
        continue;
      }
      // Played in the period of sound before it was found, give or take the tolerance of the length.
      const double startTolerance = std::max(1.0, 0.02 * *firstFound[position]);
      EXPECT_GE(startSeconds, *firstFound[position] - 1.0 - startTolerance) << "position " << position;
      EXPECT_LE(startSeconds, *firstFound[position] + startTolerance) << "position " << position;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Tecnoballz, RealModule, ::testing::ValuesIn(musicFiles(tecnoballzMusic)),
                         [](const auto& testParam) { return testName(testParam.param); });
INSTANTIATE_TEST_SUITE_P(BomberClone, RealModule, ::testing::ValuesIn(musicFiles(bomberCloneMusic)),
                         [](const auto& testParam) { return testName(testParam.param); });

class LoopingRealModule : public PlayerFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  ~LoopingRealModule() override { PlaybackSettings.repeat = false; }
};

// With --repeat a song that jumps back plays on, as the library plays it, well past
// where it would have ended, and the play list stays on it.
TEST_P(LoopingRealModule, PlaysOnWithRepeat) {
  const std::optional<int> expectedSeconds = xmpSeconds(GetParam());
  ASSERT_TRUE(expectedSeconds) << "xmp gives no length: install xmp";
  PlaybackSettings.repeat = true;
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    addFile(dialog, GetParam());
    addFile(dialog, writeSong("follower.mod", {.songName = "Follower"}));
    dialog.m_list.SetCurSel(0);
    dialog.PlaySelected();
    // A minute past the end the watch would have found.
    const int ticks = *expectedSeconds + 60;
    for (int tick = 0; tick < ticks; ++tick) playOnePeriod();
    EXPECT_TRUE(Player_Active()) << "ended within " << ticks << " s";
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    EXPECT_GE(secondsWritten(output), ticks);
  });
}

INSTANTIATE_TEST_SUITE_P(Tecnoballz, LoopingRealModule, ::testing::ValuesIn(musicFilesThatJumpBack(tecnoballzMusic)),
                         [](const auto& testParam) { return testName(testParam.param); });

struct Example {
  const char* fileName;
  const char* songName;
};

void PrintTo(const Example& example, std::ostream* out) { *out << example.fileName; }

class ExampleModule : public PlayerFixture, public ::testing::WithParamInterface<Example> {};

// The demo modules a newcomer adds first: they load, show their names and play for
// about twenty seconds to their end.
TEST_P(ExampleModule, PlaysToItsEnd) {
  const char* source = std::getenv("LOOMTUNE_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::filesystem::path path = std::filesystem::path(source) / "examples" / GetParam().fileName;
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog& window) {
    addFile(dialog, path.string());
    dialog.PlaySelected();
    EXPECT_EQ(informationText(window),
              informationFor(
                  std::u16string(GetParam().songName, GetParam().songName + std::strlen(GetParam().songName)), 31));
    int seconds = 0;
    while (Player_Active() && seconds < 60) {
      playOnePeriod();
      ++seconds;
    }
    EXPECT_FALSE(Player_Active());
    EXPECT_GE(seconds, 15);
  });
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleModule,
                         ::testing::Values(Example{"loom-shuttle.mod", "Loom shuttle"},
                                           Example{"night-weave.mod", "Night weave"}),
                         [](const auto& testParam) {
                           std::string name = testParam.param.fileName;
                           name.resize(name.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace player_test
