// Sound that never waits on the window thread: on a real window (Qt,
// offscreen) playing through SDL's disk backend, the window thread is held for
// seconds, by the test itself and by the add dialog reading a folder of
// 100 000 files, while a song plays. The device never runs dry, and the
// position and the advance to the next entry catch up once the thread is back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "app/strip_cells.h"
#include "platform/audio/sdl_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/paths.h"
#include "support/headless_main_window.h"
#include "support/library_shutdown.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace {

constexpr int waitLimitMs = 20000;

void tap(QDialog& window, const CMainDlg& dialog, StripCell cell) {
  const platform::Point centre = test_support::cellCentre(dialog, cell);
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(centre.x, centre.y));
}

class HeldWindowTest : public ::testing::Test {
 protected:
  HeldWindowTest() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (folder.path() / "out.raw").c_str(), 1);
    platform::installWindowSystem(&windows);
    platform::installWaveOutput(&audio);
  }
  ~HeldWindowTest() override {
    test_support::shutDownLibrary();
    audio.shutdown();
    platform::installWaveOutput(nullptr);
    platform::installWindowSystem(nullptr);
  }

  // Positions of 480 ms each.
  void addSong(CMainDlg& dialog, const std::string& song, int positions) {
    const std::filesystem::path path = folder.path() / (song + ".mod");
    ASSERT_TRUE(test_support::writeFile(
        path, test_support::protrackerFile(test_support::shortSong(
                  {.songName = song, .sampleCount = 2, .positionCount = positions, .ticksPerRow = 6}))));
    const int index = dialog.m_list.AddString(std::u16string(song.begin(), song.end()) + u".mod");
    dialog.m_paths[index] = platform::programPath(path.string()).value();
  }

  // Plays the first entry and waits until its position moves.
  bool playFirst(QDialog& window, CMainDlg& dialog) {
    dialog.m_list.SetCurSel(0);
    tap(window, dialog, StripCell::Play);
    return QTest::qWaitFor([&] { return dialog.m_positionSlider.GetPos() >= 1; }, waitLimitMs);
  }

  TemporaryFolder folder;
  int argc = 1;
  char program[16] = "held_window";
  char* argv[1] = {program};
  QApplication application{argc, argv};
  platform::QtWindowSystem windows{programResources()};
  platform::SdlWaveOutput audio;
};

TEST_F(HeldWindowTest, AHeldWindowThreadLeavesNoDrySpellAndTheAdvanceCatchesUp) {
  CMainDlg dialog(nullptr);
  windows.onNextShown([&](const platform::ShownDialog& main) {
    addSong(dialog, "short", 6);  // 2.9 s
    addSong(dialog, "long", 40);
    ASSERT_TRUE(playFirst(main.dialog, dialog)) << "the first song did not play";

    // Past the first song's end: its end is mixed and told while the window
    // thread cannot hear of it.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0) << "the window thread moved while it was held";

    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.m_list.GetCurSel() == 1; }, waitLimitMs))
        << "the advance did not come once the window thread was back";
    EXPECT_EQ(dialog.GetDlgItem(resource::informationText)->GetWindowText(),
              u"Module name: long\nNumber of samples: 31");  // every ProTracker file has 31 sample slots
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.m_positionSlider.GetPos() >= 2; }, waitLimitMs))
        << "the slider does not follow the next song";
    EXPECT_EQ(audio.underrunCount(), 0u) << "the sound ran dry while the window thread was held";
    dialog.EndDialog(platform::IDOK);
  });
  dialog.DoModal();
}

int rowsShown(QFileDialog& dialog) {
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  return view ? view->model()->rowCount(view->rootIndex()) : 0;
}

// Empty files, as many as a big collection's folder holds.
bool fillFolder(const std::filesystem::path& folder, int count) {
  for (int k = 0; k < count; ++k) {
    const std::string name = (folder / ("tune-" + std::to_string(k) + ".mod")).string();
    const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) return false;
    ::close(file);
  }
  return true;
}

TEST_F(HeldWindowTest, TheAddDialogOnAHugeFolderLeavesNoDrySpell) {
  constexpr int fileCount = 100000;
  const std::filesystem::path huge = folder.path() / "huge";
  ASSERT_TRUE(std::filesystem::create_directory(huge));
  ASSERT_TRUE(fillFolder(huge, fileCount));

  CMainDlg dialog(nullptr);
  bool listed = false;
  windows.onNextShown([&](const platform::ShownDialog& main) {
    addSong(dialog, "playing", 40);
    ASSERT_TRUE(playFirst(main.dialog, dialog)) << "the song did not play";
    const int before = dialog.m_positionSlider.GetPos();

    windows.onNextShown([&](const platform::ShownDialog& shown) {
      auto& files = static_cast<QFileDialog&>(shown.dialog);
      files.setDirectory(QString::fromStdString(huge.string()));
      listed = QTest::qWaitFor([&] { return rowsShown(files) >= fileCount; }, 4 * waitLimitMs);
      files.reject();
    });
    tap(main.dialog, dialog, StripCell::Plus);
    EXPECT_TRUE(listed) << "the dialog did not list the folder";
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.m_positionSlider.GetPos() > before; }, waitLimitMs))
        << "the position stopped moving";
    EXPECT_EQ(audio.underrunCount(), 0u) << "the sound ran dry while the dialog read the folder";
    dialog.EndDialog(platform::IDOK);
  });
  dialog.DoModal();
}

}  // namespace
