#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "player/player_state.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

const std::filesystem::path musicFolder = "/usr/share/games/tecnoballz/musics";

// Each tick mixes a second of the song; a song of this program's kind ends within minutes.
constexpr int tickLimit = 900;

using Bytes = std::vector<unsigned char>;

// What the file's own header says.
struct ModuleHeader {
  std::string name;
  int sampleCount = 0;
  int positionCount = 0;
  bool jumpsBack = false;  // a position jump to the same or an earlier position: the song never ends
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

std::vector<std::string> musicFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(musicFolder, error)) {
    if (entry.path().extension() == ".mod") files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class RealModule : public PlayerFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(RealModule, PlaysWithTheNameAndSampleCountOfItsHeader) {
  const std::filesystem::path path = musicFolder / GetParam();
  const std::optional<ModuleHeader> header = headerOf(path);
  ASSERT_TRUE(header) << "neither a ProTracker nor an Extended Module file";
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog& window) {
    addFile(dialog, path.string());
    dialog.PlaySelected();
    ASSERT_NE(PlayerState.module, nullptr);
    EXPECT_EQ(informationText(window),
              informationFor(std::u16string(header->name.begin(), header->name.end()), header->sampleCount));
    EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), header->positionCount);

    int ticks = 0;
    while (Player_Active() && ticks < tickLimit) {
      playOnePeriod();
      ++ticks;
      EXPECT_EQ(dialog.m_positionSlider.GetPos(), std::min<int>(PlayerState.module->sngpos, header->positionCount));
    }
    if (header->jumpsBack) {
      EXPECT_TRUE(Player_Active()) << "a song that jumps back ended after " << ticks << " s";
      EXPECT_LT(PlayerState.module->sngpos, header->positionCount);
    } else {
      EXPECT_FALSE(Player_Active()) << "still playing after " << tickLimit << " s";
      EXPECT_GE(ticks, 5) << "ended early";
    }
    EXPECT_GT(output.countOf(platform::WaveCall::Write), static_cast<std::size_t>(ticks));
  });
}

INSTANTIATE_TEST_SUITE_P(Tecnoballz, RealModule, ::testing::ValuesIn(musicFiles()), [](const auto& testParam) {
  std::string name = testParam.param.substr(0, testParam.param.size() - 4);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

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
