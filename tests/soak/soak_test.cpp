// The program playing a real module in real time through SDL's disk backend,
// with the add dialog open over the main window for part of the time: the
// timer must go on ticking inside the dialog's own loop, and the audio layer
// must never run dry. Waiting on real time is the point here; every wait is
// bounded and ends on a condition.
//
// The same test soaks longer and under load from bench/run-soak.sh, through
// LOOMTUNE_SOAK_SECONDS (20), LOOMTUNE_SOAK_BUFFER_MS and
// LOOMTUNE_SOAK_REFILL_PERCENT (the defaults) and LOOMTUNE_SOAK_BUSY_THREADS (0).
#include <gtest/gtest.h>
#include <mikmod.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "platform/audio/sdl_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "player/player_state.h"
#include "settings/buffer_settings.h"
#include "soak/busy_threads.h"
#include "support/headless_main_window.h"
#include "support/temporary_folder.h"

namespace {

using platform::ShownDialog;
using platform::ShownKind;

// Jumps back to its start at its end, so it plays for as long as the soak lasts.
constexpr char songPath[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";
constexpr double bytesPerSecond = 44100 * 4;

int settingFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

struct SoakPlan {
  int seconds = settingFromEnvironment("LOOMTUNE_SOAK_SECONDS", 20);
  int bufferMs = settingFromEnvironment("LOOMTUNE_SOAK_BUFFER_MS", defaultBufferMs);
  int refillPercent = settingFromEnvironment("LOOMTUNE_SOAK_REFILL_PERCENT", defaultRefillPercent);
  unsigned busyThreads = static_cast<unsigned>(settingFromEnvironment("LOOMTUNE_SOAK_BUSY_THREADS", 0));
  // The add dialog stays open over this stretch of the song.
  double dialogFrom() const { return seconds * 0.25; }
  double dialogUntil() const { return seconds * 0.65; }
};

// Time allowed for the sound to reach a point that is `ahead` seconds away:
// twice that and ten seconds more.
int limitMs(double ahead) { return static_cast<int>(ahead * 2000) + 10000; }

// Loud enough somewhere in [from, to) bytes that mixed music, not the
// backend's silence, was written there.
bool holdsSound(const std::filesystem::path& file, std::uintmax_t from, std::uintmax_t to) {
  std::ifstream stream(file, std::ios::binary);
  stream.seekg(static_cast<std::streamoff>(from & ~std::uintmax_t{1}));
  std::vector<char> bytes(static_cast<std::size_t>(to > from ? to - from : 0));
  stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const auto read = static_cast<std::size_t>(stream.gcount());
  for (std::size_t i = 0; i + 1 < read; i += 2) {
    const auto sample =
        static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (sample > 2000 || sample < -2000) return true;
  }
  return false;
}

// A real press and release at a client point, delivered to the widget under it.
void tap(QDialog& window, platform::Point point) {
  const QPoint client(point.x, point.y);
  QWidget* target = window.childAt(client);
  if (target == nullptr) target = &window;
  const QPoint local = target->mapFrom(&window, client);
  QTest::mousePress(target, Qt::LeftButton, {}, local);
  QTest::mouseRelease(target, Qt::LeftButton, {}, local);
}

class SoakTest : public ::testing::Test {
 protected:
  SoakTest() {
    audioFile = folder.path() / "out.raw";
    // SDL reads these when it starts, at the main window's first device count.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
    platform::installWindowSystem(&windows);
    platform::installWaveOutput(&audio);
  }

  ~SoakTest() override {
    MikMod_DisableOutput();
    Player_Free(PlayerState.module);
    MikMod_Exit();
    PlayerState = PlayerStateRecord{};
    audio.shutdown();
    platform::installWaveOutput(nullptr);
    platform::installWindowSystem(nullptr);
  }

  // Bytes the disk backend has written since the device opened: it writes in
  // real time, the music and the silence around it.
  std::uintmax_t written() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(audioFile, error);
    return error ? 0 : size;
  }
  double soundSeconds() const { return static_cast<double>(written()) / bytesPerSecond; }

  bool waitForSound(double seconds) {
    return QTest::qWaitFor([&] { return soundSeconds() >= seconds; }, limitMs(seconds - soundSeconds()));
  }

  // The next file dialog picks the song.
  void answerWithSong() {
    windows.onNextShown([](const ShownDialog& shown) {
      ASSERT_EQ(shown.kind, ShownKind::FileDialog);
      auto& dialog = static_cast<QFileDialog&>(shown.dialog);
      dialog.selectFile(QString::fromUtf8(songPath));
      static_cast<QDialog&>(dialog).accept();  // as the Open button does
    });
  }

  // The next file dialog stays open, its own loop running, until the sound
  // reaches `until` seconds (or far later than that should take); then it is cancelled.
  void holdOpenUntil(double until) {
    windows.onNextShown([this, until](const ShownDialog& shown) {
      ASSERT_EQ(shown.kind, ShownKind::FileDialog);
      dialogOpenedAt = written();
      QDialog* dialog = &shown.dialog;
      auto* poll = new QTimer(dialog);
      const QDeadlineTimer deadline(limitMs(until - soundSeconds()));
      QObject::connect(poll, &QTimer::timeout, dialog, [this, dialog, until, deadline] {
        if (soundSeconds() < until && !deadline.hasExpired()) return;
        dialogHeldToTheEnd = soundSeconds() >= until;
        dialogClosedAt = written();
        dialog->reject();
      });
      poll->start(50);
    });
  }

  void playWithTheDialogOpenForAWhile(CMainDlg& dialog, QDialog& window, const SoakPlan& plan) {
    answerWithSong();
    tap(window, test_support::cellCentre(dialog, StripCell::Plus));
    ASSERT_EQ(dialog.m_list.GetCount(), 1) << "the add dialog did not add the song";

    BufferSettings.bufferMs = plan.bufferMs;
    BufferSettings.refillPercent = plan.refillPercent;
    const soak::BusyThreads load(plan.busyThreads);
    tap(window, test_support::cellCentre(dialog, StripCell::Play));
    ASSERT_TRUE(Player_Active()) << "play did not start the song";
    ASSERT_TRUE(waitForSound(plan.dialogFrom())) << "the output stalled at " << soundSeconds() << " s";

    holdOpenUntil(plan.dialogUntil());
    tap(window, test_support::cellCentre(dialog, StripCell::Plus));
    EXPECT_TRUE(dialogHeldToTheEnd) << "the output stalled at " << soundSeconds() << " s while the dialog was open";
    EXPECT_EQ(dialog.m_list.GetCount(), 1) << "the cancelled dialog added an entry";

    EXPECT_TRUE(waitForSound(plan.seconds)) << "the output stalled at " << soundSeconds() << " s";
    const std::uint64_t underruns = audio.underrunCount();
    EXPECT_EQ(underruns, 0u);
    EXPECT_TRUE(Player_Active());
    // The last second before the dialog closed was refilled by ticks inside its loop.
    const auto second = static_cast<std::uintmax_t>(bytesPerSecond);
    EXPECT_TRUE(holdsSound(audioFile, dialogClosedAt > second ? dialogClosedAt - second : 0, dialogClosedAt))
        << "no music in the second before the dialog closed";
    EXPECT_TRUE(holdsSound(audioFile, written() - second, written())) << "no music at the end";

    std::printf(
        "soak: %.1f s of sound at %d ms, %d %%, %u busy threads, add dialog open from %.1f to %.1f s: %llu underruns\n",
        soundSeconds(), plan.bufferMs, plan.refillPercent, plan.busyThreads, dialogOpenedAt / bytesPerSecond,
        dialogClosedAt / bytesPerSecond, static_cast<unsigned long long>(underruns));
    RecordProperty("underruns", std::to_string(underruns));
  }

  TemporaryFolder folder;
  std::filesystem::path audioFile;
  platform::QtWindowSystem windows{programResources()};
  platform::SdlWaveOutput audio;
  std::uintmax_t dialogOpenedAt = 0;
  std::uintmax_t dialogClosedAt = 0;
  bool dialogHeldToTheEnd = false;
};

TEST_F(SoakTest, PlaysWithoutRunningDryWhileAFileDialogIsOpenOverTheWindow) {
  ASSERT_FALSE(folder.path().empty());
  ASSERT_TRUE(std::filesystem::exists(songPath)) << "install tecnoballz-data";
  CMainDlg dialog(nullptr);
  bool ran = false;
  windows.onNextShown([&](const ShownDialog& shown) {
    ran = true;
    playWithTheDialogOpenForAWhile(dialog, shown.dialog, SoakPlan{});
    if (shown.dialog.isVisible()) dialog.EndDialog(platform::IDOK);
  });
  dialog.DoModal();
  EXPECT_TRUE(ran) << "the main window was not shown";
}

}  // namespace
