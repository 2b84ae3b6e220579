// What a user meets on a busy machine, while a real module plays at the
// default settings with every core kept busy: the add dialog open on a folder
// of 20 000 files, and a play list of 50 entries loaded from a slow disk, over
// and over for the length of the soak. The goal is no underrun at all.
//
// Set by bench/run-soak.sh: LOOMTUNE_SOAK_SLOW_SOURCE, a plain folder, and
// LOOMTUNE_SOAK_SLOW_FOLDER, the same folder shown through a slow file system;
// LOOMTUNE_SOAK_SECONDS (600), LOOMTUNE_SOAK_BUSY_THREADS (0),
// LOOMTUNE_SOAK_BUFFER_MS and LOOMTUNE_SOAK_REFILL_PERCENT (the defaults).
#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/system/paths.h"
#include "playlist/play_list_record.h"
#include "settings/buffer_settings.h"
#include "soak/busy_threads.h"
#include "soak/soak_session.h"

namespace soak {
namespace {

constexpr char songPath[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";
constexpr int hugeFolderFiles = 20000;
constexpr int playListEntries = 50;
constexpr double secondsPerRound = 60;
constexpr double dialogSecondsPerRound = 20;

std::filesystem::path folderFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::filesystem::path(text) : std::filesystem::path();
}

struct RealisticPlan {
  int seconds = settingFromEnvironment("LOOMTUNE_SOAK_SECONDS", 600);
  int bufferMs = settingFromEnvironment("LOOMTUNE_SOAK_BUFFER_MS", defaultBufferMs);
  int refillPercent = settingFromEnvironment("LOOMTUNE_SOAK_REFILL_PERCENT", defaultRefillPercent);
  unsigned busyThreads = static_cast<unsigned>(settingFromEnvironment("LOOMTUNE_SOAK_BUSY_THREADS", 0));
  std::filesystem::path slowSource = folderFromEnvironment("LOOMTUNE_SOAK_SLOW_SOURCE");
  std::filesystem::path slowFolder = folderFromEnvironment("LOOMTUNE_SOAK_SLOW_FOLDER");
};

// Names as a large module collection has them, most of them for the add
// dialog's patterns and some not; the files are empty.
bool writeHugeFolder(const std::filesystem::path& folder) {
  const char* endings[] = {".mod", ".xm", ".s3m", ".it", ".med", ".txt", ".MOD"};
  std::filesystem::create_directory(folder);
  for (int i = 0; i < hugeFolderFiles; ++i) {
    const std::filesystem::path file = folder / ("tune " + std::to_string(i) + endings[i % 7]);
    if (!std::ofstream(file)) return false;
  }
  return true;
}

// Copies of the song on the slow disk and the play list of all of them,
// written through the plain folder, their paths those of the slow one.
bool writeSlowPlayList(const RealisticPlan& plan) {
  std::ofstream list(plan.slowSource / "fifty.mpl", std::ios::binary);
  for (int i = 0; i < playListEntries; ++i) {
    const std::string name = "song " + std::to_string(i + 1) + ".mod";
    std::error_code error;
    std::filesystem::copy_file(songPath, plan.slowSource / name, std::filesystem::copy_options::overwrite_existing,
                               error);
    const auto path = platform::programPath((plan.slowFolder / name).string());
    PlayListRecordBuffer record;
    const auto size = path ? encodePlayListRecord(*path, record) : std::nullopt;
    if (error || !size) return false;
    list.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(*size));
  }
  return static_cast<bool>(list.flush());
}

class RealisticLoad : public SoakSession {
 protected:
  // The longest time between two periods' runs while the add dialog was open, and
  // while the play list loaded (from the open button's release to the end).
  double longestWithTheAddDialogMs = 0;
  double longestWhileLoadingMs = 0;

  void noteLongest(double& longest) { longest = std::max(longest, watched.takeLongestUpdateInterval().count()); }

  // The add dialog held open on the huge folder, then the play list loaded
  // from the slow disk through the open dialog.
  void oneRound(CMainDlg& dialog, QDialog& window, const RealisticPlan& plan, const std::filesystem::path& huge) {
    if (dialog.m_list.GetCount() >= playListEntries) {
      dialog.m_list.SetCurSel(0);
      tapCell(dialog, window, StripCell::Minus);  // a full list's add button only says so
    }
    holdNextFileDialogOpen(soundSeconds() + dialogSecondsPerRound, huge);
    const int shownBefore = fileDialogsShown;
    watched.takeLongestUpdateInterval();
    tapCell(dialog, window, StripCell::Plus);
    noteLongest(longestWithTheAddDialogMs);
    EXPECT_EQ(fileDialogsShown, shownBefore + 1) << "the add dialog did not open";
    EXPECT_TRUE(dialogHeldToTheEnd) << "the output stalled at " << soundSeconds() << " s with the add dialog open";

    answerNextFileDialogWith(plan.slowFolder / "fifty.mpl");
    tapCell(dialog, window, StripCell::Open);
    // The run after the load shows how late it came.
    const double loadedAt = soundSeconds();
    waitForSound(loadedAt + 1);
    noteLongest(longestWhileLoadingMs);
    EXPECT_EQ(dialog.m_list.GetCount(), playListEntries) << "the play list did not load from the slow disk";
  }
};

TEST_F(RealisticLoad, PlaysWithoutRunningDryWhileTheUserBrowsesAHugeFolderAndLoadsFromASlowDisk) {
  const RealisticPlan plan;
  ASSERT_TRUE(std::filesystem::exists(songPath)) << "install tecnoballz-data";
  ASSERT_FALSE(plan.slowSource.empty() || plan.slowFolder.empty())
      << "set LOOMTUNE_SOAK_SLOW_SOURCE and LOOMTUNE_SOAK_SLOW_FOLDER (bench/run-soak.sh does)";
  ASSERT_TRUE(writeSlowPlayList(plan)) << "cannot write the play list into " << plan.slowSource;
  const std::filesystem::path huge = folder.path() / "huge folder";
  ASSERT_TRUE(writeHugeFolder(huge)) << "cannot write " << huge;

  int rounds = 0;
  withMainWindow([&](CMainDlg& dialog, QDialog& window) {
    const BusyThreads load(plan.busyThreads);
    addAndPlay(dialog, window, songPath, plan.bufferMs, plan.refillPercent);
    while (soundSeconds() + secondsPerRound <= plan.seconds && !HasFailure()) {
      const double roundEnd = soundSeconds() + secondsPerRound;
      oneRound(dialog, window, plan, huge);
      ++rounds;
      ASSERT_TRUE(waitForSound(roundEnd)) << "the output stalled at " << soundSeconds() << " s";
    }
    ASSERT_TRUE(waitForSound(plan.seconds)) << "the output stalled at " << soundSeconds() << " s";
    EXPECT_TRUE(Player_Active());
    const auto second = static_cast<std::uintmax_t>(bytesPerSecond);
    EXPECT_TRUE(holdsSound(written() - second, written())) << "no music at the end";
  });
  const std::uint64_t underruns = audio.underrunCount();
  EXPECT_EQ(underruns, 0u);
  EXPECT_GT(rounds, 0) << "the soak is shorter than one round of " << secondsPerRound << " s";
  std::printf(
      "realistic: %.1f s of sound at %d ms, %d %%, %u busy threads, %d rounds of the add dialog on %d files and a "
      "%d-entry play list from the slow disk, longest time between two periods' runs %.0f ms with the add dialog open, "
      "%.0f ms "
      "while loading: %llu underruns\n",
      soundSeconds(), plan.bufferMs, plan.refillPercent, plan.busyThreads, rounds, hugeFolderFiles, playListEntries,
      longestWithTheAddDialogMs, longestWhileLoadingMs, static_cast<unsigned long long>(underruns));
}

}  // namespace
}  // namespace soak
