#include "support/library_session.h"

#include "driver/winwave_driver.h"
#include "support/module_writer.h"

namespace test_support {

void registerDriversAndLoaders() {
  static const bool registered = [] {
    MikMod_RegisterDriver(&WinWave_Driver);
    MikMod_RegisterDriver(&drv_nos);
    MikMod_RegisterAllLoaders();
    return true;
  }();
  (void)registered;
}

void restoreLibrarySettings() {
  md_device = 0;
  md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_SNDFX | DMODE_SOFT_MUSIC | DMODE_SURROUND;
  md_mixfreq = 44100;
  MikMod_errno = 0;
}

std::vector<std::uint8_t> endlessToneModule() {
  ModuleSpec module;
  module.songName = "Endless tone";
  module.samples.push_back({.name = "square", .waveform = Waveform::Square});
  Pattern pattern;
  for (auto& cell : pattern.rows[0]) cell = {.note = 13, .sample = 1};
  pattern.rows[rowsPerPattern - 1][0] = {.effect = effectPositionJump, .parameter = 0};
  module.patterns.push_back(pattern);
  module.orders.push_back(0);
  return protrackerFile(module);
}

MODULE* loadModule(const std::vector<std::uint8_t>& bytes) {
  return Player_LoadMem(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 64, 0);
}

}  // namespace test_support
