#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/scripted_wave_output.h"
#include "support/headless_main_window.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace player_test {

// A real main window on the headless backend, playing through the real module
// library into a scripted waveform output, with modules written into a private
// folder. The library is shut down after each test, as a new run would find it.
class PlayerFixture : public ::testing::Test {
 protected:
  PlayerFixture();
  ~PlayerFixture() override;

  // Writes a module into the folder; answers its host path.
  std::string writeModule(const std::string& fileName, const std::vector<std::uint8_t>& bytes);
  std::string writeSong(const std::string& fileName, const test_support::ShortSong& song);

  // Adds a file to the play list through the add dialog, as the user does; it becomes the selection.
  void addFile(CMainDlg& dialog, const std::string& hostPath);

  void runMainWindow(const test_support::MainWindowBody& body);

  // As a new run of the program would find the library: shut down, with no module.
  void shutDownLibrary();

  // The device plays everything queued, then one playback period passes on the test clock.
  void playOnePeriod();

  std::u16string informationText(platform::HeadlessDialog& window) const;
  std::size_t deviceOpens() const;  // how often the library has been started on the device

  test_support::HeadlessProgramWindows windows;
  platform::ScriptedWaveOutput output;
  TemporaryFolder folder;
};

// The information text PlaySelected shows for a module.
std::u16string informationFor(const std::u16string& songName, int sampleCount);

}  // namespace player_test
