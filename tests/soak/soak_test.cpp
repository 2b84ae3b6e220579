// The program playing a real module in real time through SDL's disk backend,
// with the add dialog open over the main window for part of the time: the
// playback thread goes on mixing while the dialog's own loop runs, and the
// audio layer must never run dry.
//
// The same test soaks longer and under load from bench/run-soak.sh, through
// LOOMTUNE_SOAK_SECONDS (20), LOOMTUNE_SOAK_BUFFER_MS and
// LOOMTUNE_SOAK_REFILL_PERCENT (the defaults) and LOOMTUNE_SOAK_BUSY_THREADS (0).
#include <gtest/gtest.h>
#include <mikmod.h>

#include <cstdio>
#include <string>

#include "settings/buffer_settings.h"
#include "soak/busy_threads.h"
#include "soak/soak_session.h"

namespace soak {
namespace {

// Jumps back to its start at its end, so it plays for as long as the soak lasts.
constexpr char songPath[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";

struct SoakPlan {
  int seconds = settingFromEnvironment("LOOMTUNE_SOAK_SECONDS", 20);
  int bufferMs = settingFromEnvironment("LOOMTUNE_SOAK_BUFFER_MS", defaultBufferMs);
  int refillPercent = settingFromEnvironment("LOOMTUNE_SOAK_REFILL_PERCENT", defaultRefillPercent);
  unsigned busyThreads = static_cast<unsigned>(settingFromEnvironment("LOOMTUNE_SOAK_BUSY_THREADS", 0));
  // The add dialog stays open over this stretch of the song.
  double dialogFrom() const { return seconds * 0.25; }
  double dialogUntil() const { return seconds * 0.65; }
};

class SoakTest : public SoakSession {
 protected:
  void playWithTheDialogOpenForAWhile(CMainDlg& dialog, QDialog& window, const SoakPlan& plan) {
    const BusyThreads load(plan.busyThreads);
    addAndPlay(dialog, window, songPath, plan.bufferMs, plan.refillPercent);
    ASSERT_TRUE(waitForSound(plan.dialogFrom())) << "the output stalled at " << soundSeconds() << " s";

    holdNextFileDialogOpen(plan.dialogUntil());
    tapCell(dialog, window, StripCell::Plus);
    EXPECT_TRUE(dialogHeldToTheEnd) << "the output stalled at " << soundSeconds() << " s while the dialog was open";
    EXPECT_EQ(dialog.m_list.GetCount(), 1) << "the cancelled dialog added an entry";

    EXPECT_TRUE(waitForSound(plan.seconds)) << "the output stalled at " << soundSeconds() << " s";
    const std::uint64_t underruns = audio.underrunCount();
    EXPECT_EQ(underruns, 0u);
    EXPECT_TRUE(Player_Active());
    // The last second before the dialog closed was mixed while its loop ran.
    const auto second = static_cast<std::uintmax_t>(bytesPerSecond);
    EXPECT_TRUE(holdsSound(dialogClosedAt > second ? dialogClosedAt - second : 0, dialogClosedAt))
        << "no music in the second before the dialog closed";
    EXPECT_TRUE(holdsSound(written() - second, written())) << "no music at the end";

    std::printf(
        "soak: %.1f s of sound at %d ms, %d %%, %u busy threads, add dialog open from %.1f to %.1f s: %llu underruns\n",
        soundSeconds(), plan.bufferMs, plan.refillPercent, plan.busyThreads, dialogOpenedAt / bytesPerSecond,
        dialogClosedAt / bytesPerSecond, static_cast<unsigned long long>(underruns));
    RecordProperty("underruns", std::to_string(underruns));
  }
};

TEST_F(SoakTest, PlaysWithoutRunningDryWhileAFileDialogIsOpenOverTheWindow) {
  ASSERT_FALSE(folder.path().empty());
  ASSERT_TRUE(std::filesystem::exists(songPath)) << "install tecnoballz-data";
  withMainWindow(
      [&](CMainDlg& dialog, QDialog& window) { playWithTheDialogOpenForAWhile(dialog, window, SoakPlan{}); });
}

}  // namespace
}  // namespace soak
