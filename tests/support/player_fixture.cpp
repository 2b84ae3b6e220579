#include "support/player_fixture.h"

#include <mikmod.h>

#include <cstdlib>

#include "app/resource_ids.h"
#include "player/playback.h"
#include "settings/buffer_settings.h"
#include "support/library_shutdown.h"

namespace player_test {

PlayerFixture::PlayerFixture() { platform::installWaveOutput(&output); }

PlayerFixture::~PlayerFixture() {
  shutDownLibrary();
  platform::installWaveOutput(nullptr);
}

void PlayerFixture::shutDownLibrary() { test_support::shutDownLibrary(); }

std::string PlayerFixture::writeModule(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path = folder.path() / test_support::utf8Path(fileName);
  EXPECT_TRUE(test_support::writeFile(path, bytes)) << fileName;
  return path.string();
}

std::string PlayerFixture::writeSong(const std::string& fileName, const test_support::ShortSong& song) {
  return writeModule(fileName, test_support::protrackerFile(test_support::shortSong(song)));
}

void PlayerFixture::addFile(CMainDlg& dialog, const std::string& hostPath) {
  windows.answerNextFileDialog(hostPath);
  dialog.AddFile();
}

void PlayerFixture::runMainWindow(const test_support::MainWindowBody& body) {
  test_support::withMainWindow(windows, body);
}

void PlayerFixture::playOnePeriod() {
  output.completeAll();
  windows.advance(static_cast<unsigned>(PlaybackTimerPeriod(BufferSettings)));
}

std::u16string PlayerFixture::informationText(platform::HeadlessDialog& window) const {
  return window.control(resource::informationText)->text();
}

std::size_t PlayerFixture::deviceOpens() const { return output.countOf(platform::WaveCall::Open); }

std::u16string informationFor(const std::u16string& songName, int sampleCount) {
  const std::string digits = std::to_string(sampleCount);
  return u"Module name: " + songName + u"\nNumber of samples: " + std::u16string(digits.begin(), digits.end());
}

}  // namespace player_test
