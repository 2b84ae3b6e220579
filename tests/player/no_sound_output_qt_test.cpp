// With no sound device, a real window (Qt, offscreen) says so once in its
// window when a song starts, and ALSA's complaints stay off the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/strip_cells.h"
#include "platform/audio/sdl_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/paths.h"
#include "support/headless_main_window.h"
#include "support/library_shutdown.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace {

using platform::ShownKind;

constexpr int waitLimitMs = 20000;

// Standard error goes to a file for as long as this lives.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::filesystem::path& file) : file_(file) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    std::FILE* target = std::fopen(file.c_str(), "w");
    dup2(fileno(target), STDERR_FILENO);
    std::fclose(target);
  }
  ~CapturedStandardError() { restore(); }
  std::string text() {
    restore();
    std::ifstream stream(file_);
    return {std::istreambuf_iterator<char>(stream), {}};
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::filesystem::path file_;
  int saved_ = -1;
};

struct NoDevice {
  const char* name;
  const char* sdlBackend;
  const char* alsaCard;  // ALSA's card to look for; none when null
};

class NoSoundOutputTest : public ::testing::TestWithParam<NoDevice> {
 protected:
  NoSoundOutputTest() {
    setenv("SDL_AUDIODRIVER", GetParam().sdlBackend, 1);
    if (GetParam().alsaCard) setenv("ALSA_CARD", GetParam().alsaCard, 1);
    platform::installWindowSystem(&windows);
    platform::installWaveOutput(&audio);
  }
  ~NoSoundOutputTest() override {
    test_support::shutDownLibrary();
    audio.shutdown();
    platform::installWaveOutput(nullptr);
    platform::installWindowSystem(nullptr);
    unsetenv("ALSA_CARD");
  }

  TemporaryFolder folder;
  int argc = 1;
  char program[16] = "no_sound";
  char* argv[1] = {program};
  QApplication application{argc, argv};
  platform::QtWindowSystem windows{programResources()};
  platform::SdlWaveOutput audio;
};

// SDL3 under SDL2's interface lists ALSA's default device even without its
// card: a device that fails to open, which each play tries again and tells of.
TEST_P(NoSoundOutputTest, TheFirstSongSaysSoOnceAndTheTerminalStaysQuiet) {
  const bool listed = audio.deviceCount() > 0;
  audio.shutdown();
  const std::filesystem::path song = folder.path() / "tune.mod";
  ASSERT_TRUE(test_support::writeFile(song, test_support::protrackerFile(test_support::shortSong({}))));
  std::vector<QString> messages;
  windows.setShownHook([&](const platform::ShownDialog& shown) {
    if (shown.kind == ShownKind::MessageBox) messages.push_back(static_cast<QMessageBox&>(shown.dialog).text());
    shown.dialog.accept();
  });

  CapturedStandardError terminal(folder.path() / "stderr.txt");
  CMainDlg dialog(nullptr);
  windows.onNextShown([&](const platform::ShownDialog& main) {
    dialog.m_list.AddString(u"tune.mod");
    dialog.m_paths[0] = platform::programPath(song.string()).value();
    dialog.m_list.SetCurSel(0);
    for (int play = 0; play < 2; ++play) {
      const platform::Point centre = test_support::cellCentre(dialog, StripCell::Play);
      QTest::mouseClick(&main.dialog, Qt::LeftButton, Qt::NoModifier, QPoint(centre.x, centre.y));
      EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.m_playback->summary().fileName.empty(); }, waitLimitMs));
    }
    dialog.EndDialog(platform::IDOK);
  });
  dialog.DoModal();
  const std::string printed = terminal.text();

  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
  if (listed) {
    ASSERT_EQ(messages.size(), 2u) << "told " << messages.size() << " times";
    for (const QString& message : messages) EXPECT_TRUE(message.startsWith("Can't open the sound output:\n"));
    return;
  }
  ASSERT_EQ(messages.size(), 1u) << "told " << messages.size() << " times";
  EXPECT_EQ(messages.front(),
            QStringLiteral("Can't open the sound output:\nNo sound device was found, so songs play without sound."));
}

INSTANTIATE_TEST_SUITE_P(Devices, NoSoundOutputTest,
                         ::testing::Values(NoDevice{"AlsaWithoutItsCard", "alsa", "99"},
                                           NoDevice{"NoBackendAtAll", "no-such-backend", nullptr}),
                         [](const ::testing::TestParamInfo<NoDevice>& device) {
                           return std::string(device.param.name);
                         });

}  // namespace
