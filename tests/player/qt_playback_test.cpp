// Pressing play on a real window plays through SDL into its disk backend's file.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/audio/sdl_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/paths.h"
#include "support/headless_main_window.h"
#include "support/library_shutdown.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace {

constexpr int waitLimitMs = 20000;

// Loud enough that mixed music, not the backend's silence, was written.
bool holdsSound(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), {}};
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto sample =
        static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (sample > 2000 || sample < -2000) return true;
  }
  return false;
}

class QtPlaybackTest : public ::testing::Test {
 protected:
  QtPlaybackTest() {
    audioFile = folder.path() / "out.raw";
    // SDL reads these when it starts, at the first device count.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
  }

  ~QtPlaybackTest() override {
    test_support::shutDownLibrary();
    audio.shutdown();
    platform::installWaveOutput(nullptr);
    platform::installWindowSystem(nullptr);
  }

  TemporaryFolder folder;
  std::filesystem::path audioFile;
  int argc = 1;
  char name[16] = "qt_playback";
  char* argv[1] = {name};
  QApplication application{argc, argv};
  platform::QtWindowSystem windows{programResources()};
  platform::SdlWaveOutput audio;
};

TEST_F(QtPlaybackTest, PlayOnARealWindowPlaysTheSongAndTheSliderFollowsIt) {
  ASSERT_FALSE(folder.path().empty());
  platform::installWindowSystem(&windows);
  platform::installWaveOutput(&audio);
  // 20 positions of about a quarter of a second.
  const std::filesystem::path song = folder.path() / "tune.mod";
  ASSERT_TRUE(test_support::writeFile(
      song, test_support::protrackerFile(test_support::shortSong(
                {.songName = "Real window", .sampleCount = 2, .positionCount = 20, .ticksPerRow = 3}))));
  const std::u16string programPath = platform::programPath(song.string()).value();

  CMainDlg dialog(nullptr);
  bool ran = false;
  windows.onNextShown([&](const platform::ShownDialog& shown) {
    ran = true;
    dialog.m_list.AddString(u"tune.mod");
    dialog.m_paths[0] = programPath;
    dialog.m_list.SetCurSel(0);

    const platform::Point play = test_support::cellCentre(dialog, StripCell::Play);
    QTest::mouseClick(&shown.dialog, Qt::LeftButton, Qt::NoModifier, QPoint(play.x, play.y));

    const bool followed = QTest::qWaitFor([&] { return dialog.m_positionSlider.GetPos() >= 3; }, waitLimitMs);
    EXPECT_TRUE(followed) << "the slider stayed at " << dialog.m_positionSlider.GetPos();
    EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 20);
    EXPECT_EQ(dialog.GetDlgItem(resource::informationText)->GetWindowText(),
              u"Module name: Real window\nNumber of samples: 31");
    EXPECT_TRUE(dialog.m_playback->playing());  // under the library's lock: the playback thread mixes meanwhile
    EXPECT_TRUE(QTest::qWaitFor([&] { return holdsSound(audioFile); }, waitLimitMs)) << "the audio file is silent";
    dialog.EndDialog(platform::IDOK);
  });
  dialog.DoModal();
  EXPECT_TRUE(ran) << "the main window was not shown";
}

}  // namespace
