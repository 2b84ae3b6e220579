#include "support/module_writer.h"

#include <array>
#include <fstream>

namespace test_support {

Pattern::Pattern(int channels, int rowCount)
    : rows(static_cast<std::size_t>(rowCount), std::vector<Cell>(static_cast<std::size_t>(channels))) {}

ModuleSpec shortSong(const ShortSong& song) {
  ModuleSpec module;
  module.songName = song.songName;
  const std::array<Waveform, 4> waves = {Waveform::Square, Waveform::Triangle, Waveform::Sawtooth, Waveform::Sine};
  for (int i = 0; i < song.sampleCount; ++i) {
    module.samples.push_back(
        {.name = "wave " + std::to_string(i + 1), .waveform = waves[static_cast<std::size_t>(i) % waves.size()]});
  }
  Pattern pattern;
  pattern.rows[0][0] = {.effect = effectSpeed, .parameter = song.ticksPerRow};
  if (song.sampleCount > 0) pattern.rows[0][1] = {.note = 13, .sample = 1};
  if (song.rowsPerPosition < rowsPerPattern) {
    pattern.rows[static_cast<std::size_t>(song.rowsPerPosition - 1)][3] = {.effect = effectPatternBreak};
  }
  module.patterns.push_back(pattern);
  module.orders.assign(static_cast<std::size_t>(song.positionCount), 0);
  return module;
}

std::filesystem::path utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace test_support
