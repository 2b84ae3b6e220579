// The add dialog on real Qt widgets (offscreen) shows a folder whose files never
// answer a read while a song plays through SDL: the dialog looks at names and
// file status only, so the window thread never waits in a read and the sound
// keeps going.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mikmod.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/strip_cells.h"
#include "platform/audio/sdl_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/paths.h"
#include "settings/buffer_settings.h"
#include "support/blocking_file.h"
#include "support/file_dialog_rows.h"
#include "support/forwarding_wave_output.h"
#include "support/headless_main_window.h"
#include "support/library_shutdown.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"
#include "support/test_pictures.h"

namespace {

using platform::WaveFormat;
using platform::WaveHeader;
using platform::WaveOutCallback;
using platform::WaveOutHandle;
using platform::WaveResult;

constexpr int waitLimitMs = 20000;
constexpr int writesWhileOpen = 10;  // about a second and a half of sound at the settings below

// The real SDL output, counting the buffers the driver hands it (from the playback thread).
class CountingWaveOutput final : public test_support::ForwardingWaveOutput {
 public:
  using ForwardingWaveOutput::ForwardingWaveOutput;
  int writes() const { return writes_.load(); }

  WaveResult write(WaveOutHandle device, WaveHeader* header, std::uint32_t size) noexcept override {
    ++writes_;
    return ForwardingWaveOutput::write(device, header, size);
  }

 private:
  std::atomic<int> writes_ = 0;
};

// Lets the blocking file's reads go after a long while, so that a window thread
// stuck in one ends the test with a failure instead of hanging it.
class ReadWatchdog {
 public:
  explicit ReadWatchdog(test_support::BlockingFile& file)
      : thread_([this, &file] {
          std::unique_lock lock(mutex_);
          if (!ended_changed_.wait_for(lock, std::chrono::seconds(30), [this] { return ended_; })) {
            fired_ = true;
            file.release();
          }
        }) {}
  ~ReadWatchdog() { end(); }
  ReadWatchdog(const ReadWatchdog&) = delete;
  ReadWatchdog& operator=(const ReadWatchdog&) = delete;

  // Whether it had to let a read go; ends the watch.
  bool fired() {
    end();
    return fired_;
  }

 private:
  void end() {
    {
      const std::lock_guard lock(mutex_);
      ended_ = true;
    }
    ended_changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  std::mutex mutex_;
  std::condition_variable ended_changed_;
  bool ended_ = false;
  bool fired_ = false;
  std::thread thread_;
};

void tap(QDialog& window, const CMainDlg& dialog, StripCell cell) {
  const platform::Point centre = test_support::cellCentre(dialog, cell);
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(centre.x, centre.y));
}

class AddDialogBlockingFilesTest : public ::testing::Test {
 protected:
  AddDialogBlockingFilesTest() {
    platform::installWindowSystem(&windows);
    platform::installWaveOutput(&output);
  }
  ~AddDialogBlockingFilesTest() override {
    test_support::shutDownLibrary();
    audio.shutdown();
    platform::installWaveOutput(nullptr);
    platform::installWindowSystem(nullptr);
  }

  bool writeSong(const std::filesystem::path& path, const char* name) {
    return test_support::writeFile(path, test_support::protrackerFile(test_support::shortSong(
                                             {.songName = name, .positionCount = 40, .ticksPerRow = 3})));
  }

  TemporaryFolder folder;
  platform::QtWindowSystem windows{programResources()};
  platform::SdlWaveOutput audio;
  CountingWaveOutput output{audio};
};

TEST_F(AddDialogBlockingFilesTest, KeepsTheWindowFreeAndTheSoundGoing) {
  const std::filesystem::path playing = folder.path() / "playing.mod";
  const std::filesystem::path strange = folder.path() / "strange";
  const std::filesystem::path picked = strange / "picked.mod";
  const std::filesystem::path fifo = strange / "pipe";
  const std::filesystem::path notes = strange / "notes";  // no suffix: its type is only in its bytes
  ASSERT_TRUE(std::filesystem::create_directory(strange));
  ASSERT_TRUE(writeSong(playing, "Playing"));
  ASSERT_TRUE(writeSong(picked, "Picked"));
  writeFileBytes(notes, "plain text");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // A writer that stays: a reader of the FIFO would wait for bytes that never come.
  const int fifoWriter = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifoWriter, 0);
  test_support::BlockingFile blocking(strange / "kmsg");
  if (!blocking.failure().empty()) {
    std::cout << "No file that blocks on read (" << blocking.failure() << "); the FIFO and the opened files remain\n";
  }
  const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(opens, 0);
  ASSERT_GE(inotify_add_watch(opens, notes.c_str(), IN_OPEN | IN_ACCESS), 0);
  ReadWatchdog watchdog(blocking);

  CMainDlg dialog(nullptr);
  bool listed = false;
  bool soundGoing = false;
  windows.onNextShown([&](const platform::ShownDialog& main) {
    BufferSettings = {500, 20};  // a mix every 100 ms, each writing about one buffer
    dialog.m_list.AddString(u"playing.mod");
    dialog.m_paths[0] = platform::programPath(playing.string()).value();
    dialog.m_list.SetCurSel(0);
    tap(main.dialog, dialog, StripCell::Play);
    if (!QTest::qWaitFor([&] { return output.writes() > 0; }, waitLimitMs)) {
      ADD_FAILURE() << "the song did not start";
      dialog.EndDialog(platform::IDOK);
      return;
    }

    windows.onNextShown([&](const platform::ShownDialog& shown) {
      auto& files = static_cast<QFileDialog&>(shown.dialog);
      files.setViewMode(QFileDialog::List);
      files.setDirectory(QString::fromStdString(strange.string()));
      // The dialog's filter hides the other files; the model looks at them all the same.
      listed = QTest::qWaitFor([&] { return test_support::shownFileNames(files).contains("picked.mod"); }, waitLimitMs);
      files.grab();  // every row drawn with its icon
      files.setViewMode(QFileDialog::Detail);
      EXPECT_TRUE(test_support::saveTestPicture(files, QStringLiteral("add-dialog-with-files-that-block.png")));
      const int before = output.writes();
      soundGoing = QTest::qWaitFor([&] { return output.writes() >= before + writesWhileOpen; }, waitLimitMs);
      files.setViewMode(QFileDialog::List);
      auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!name) {
        ADD_FAILURE() << "the dialog has no name box";
        files.reject();
        return;
      }
      name->setText(QStringLiteral("picked.mod"));  // typed, as a user picks it
      static_cast<QDialog&>(files).accept();        // as the Open button does
    });
    tap(main.dialog, dialog, StripCell::Plus);
    EXPECT_EQ(dialog.m_list.GetCount(), 2);
    EXPECT_EQ(dialog.m_list.GetText(1), u"picked.mod") << "the dialog still picks files";
    dialog.EndDialog(platform::IDOK);
  });
  dialog.DoModal();

  EXPECT_FALSE(watchdog.fired()) << "the window thread waited in a read of the blocking file";
  EXPECT_TRUE(listed) << "the dialog did not list the folder";
  EXPECT_TRUE(soundGoing) << "the sound stopped while the dialog was open";
  EXPECT_EQ(blocking.readsAsked(), 0) << "the dialog read the blocking file";
  char events[4096];
  EXPECT_LE(read(opens, events, sizeof events), 0) << "the dialog opened a file to read it";
  close(opens);
  close(fifoWriter);
}

}  // namespace
