#include "support/oktalyzer_announcing.h"

#include <cstring>

#include "player/module_screening.h"

namespace test_support {

std::vector<std::uint8_t> oktalyzerAnnouncing(std::uint16_t patterns) {
  std::vector<std::uint8_t> file;
  const auto text = [&](const char* bytes) { file.insert(file.end(), bytes, bytes + std::strlen(bytes)); };
  const auto big = [&](std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  const auto chunk = [&](const char* name, std::uint32_t length) {
    text(name);
    big(length, 4);
  };
  text("OKTASONG");
  chunk("CMOD", 8);
  for (int pair = 0; pair < 4; ++pair) big(1, 2);  // each channel doubled: 8 in all
  chunk("SAMP", 36 * 32);
  for (int sample = 0; sample < 36; ++sample) {
    file.insert(file.end(), 20, 0);  // name
    big(sample == 0 ? 32 : 0, 4);    // length
    big(0, 2);                       // repeat start
    big(0, 2);                       // repeat length
    file.push_back(0);
    file.push_back(64);  // volume
    big(0, 2);           // 8-bit
  }
  chunk("SPEE", 2);
  big(6, 2);
  chunk("SLEN", 2);
  big(patterns, 2);
  chunk("PLEN", 2);
  big(1, 2);
  chunk("PATT", 128);
  file.insert(file.end(), 128, 0);
  constexpr int rows = 4;
  for (int body = 0; body < 4; ++body) {
    chunk("PBOD", 2 + rows * 8 * 4);
    big(rows, 2);
    file.insert(file.end(), rows * 8 * 4, 0);
  }
  chunk("SBOD", 32);
  file.insert(file.end(), 32, 0);
  return file;
}

std::string trackCountFixedInInstalledLibrary() {
  if (MikMod_GetVersion() < firstFixedLibraryVersion) return {};
  return "the installed libmikmod has the fix of Oktalyzer's track count, and no file is known to fault it";
}

}  // namespace test_support
