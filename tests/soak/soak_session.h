#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/main_dlg.h"
#include "app/strip_cells.h"
#include "platform/audio/sdl_wave_output.h"
#include "soak/gated_window_system.h"
#include "soak/paced_wave_output.h"
#include "soak/watched_wave_output.h"
#include "support/temporary_folder.h"

// The program playing real modules in real time through SDL's disk backend (or
// the soak's own paced device), in a real main window on Qt's widgets, driven as a user would. Waiting on real
// time is the point of a soak; every wait is bounded and ends on a condition.
namespace soak {

inline constexpr double bytesPerSecond = 44100 * 4;

// An integer from the environment, or the fallback when it is not set.
int settingFromEnvironment(const char* name, int fallback);

// Time allowed for the sound to reach a point that is `ahead` seconds away:
// twice that and ten seconds more.
int limitMs(double ahead);

enum class SoundDevice { SdlDisk, Paced };
// The program's own playback thread, or one whose runs a test may hold.
enum class PlaybackThread { TheProgramsOwn, Gated };

class SoakSession : public ::testing::Test {
 protected:
  explicit SoakSession(SoundDevice device = SoundDevice::SdlDisk,
                       PlaybackThread thread = PlaybackThread::TheProgramsOwn);
  ~SoakSession() override;

  // Bytes the device has written to audioFile since it last opened: it
  // writes in real time, the music and the silence around it.
  std::uintmax_t written() const;
  double soundSeconds() const;
  bool waitForSound(double seconds);
  // Runs the window thread's events until `done` holds, at most `limitMs`; the
  // loop waits for its events as the program's own does.
  static bool waitUntil(const std::function<bool()>& done, int limitMs);

  // Loud enough somewhere in [from, to) bytes of the recording that mixed
  // music, not the backend's silence, was written there.
  bool holdsSound(std::uintmax_t from, std::uintmax_t to) const;

  // A real press and release on a strip cell of the main window.
  void tapCell(CMainDlg& dialog, QDialog& window, StripCell cell);

  // The next file dialog opens `path` (a file: selected and accepted, as the
  // Open button does).
  void answerNextFileDialogWith(const std::filesystem::path& path);

  // The next file dialog is shown on `shownFolder` (its own choice when empty) and stays open, its own loop
  // running, until the sound reaches `until` seconds (or far later than that
  // should take); then it is cancelled, dialogHeldToTheEnd saying whether it
  // stayed open to then.
  void holdNextFileDialogOpen(double until, const std::filesystem::path& shownFolder = {});

  // Adds `module` through the add dialog and plays it at these settings.
  void addAndPlay(CMainDlg& dialog, QDialog& window, const std::filesystem::path& module, int bufferMs,
                  int refillPercent);

  // Runs body(main window, its QDialog) inside the main window's modal loop.
  void withMainWindow(const std::function<void(CMainDlg&, QDialog&)>& body);

  TemporaryFolder folder;
  std::filesystem::path audioFile = folder.path() / "out.raw";
  GatedWindowSystem windows;
  platform::SdlWaveOutput sdl;
  PacedWaveOutput paced{audioFile};
  platform::WaveOutputFront& audio;  // the one of the two that plays
  WatchedWaveOutput watched{audio};
  std::uintmax_t dialogOpenedAt = 0;
  std::uintmax_t dialogClosedAt = 0;
  bool dialogHeldToTheEnd = false;
  int fileDialogsShown = 0;
};

}  // namespace soak
