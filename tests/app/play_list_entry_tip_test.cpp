// The play list tells of each entry that comes into it, and each entry's
// tooltip is its song's length once measured, staying with the entry as the
// list is edited.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "platform/system/paths.h"
#include "support/headless_main_window.h"

namespace {

using platform::HeadlessDialog;
using test_support::HeadlessProgramWindows;
using test_support::withMainWindow;

// Observers and timings use host paths like this one, while the list stores program paths, so the
// tests convert with programPath where they hand entries to the dialog.
const std::string music = "/usr/share/games/tecnoballz/musics/";

// Plays two parts: it answers length queries from a fixed map and records the host path of each
// entry the dialog reports.
class KnownTimings final : public SongTimings, public PlayListEntryObserver {
 public:
  std::optional<SongTiming> timingOf(const std::string& hostFileName) const override {
    const auto known = lengthsUs.find(hostFileName);
    // No value means the song hasn't been measured, which the dialog shows as an empty tip.
    if (known == lengthsUs.end()) return std::nullopt;
    return SongTiming{.lengthUs = known->second, .positionStartUs = {0}};
  }
  void addObserver(SongTimingObserver&) override {}
  void removeObserver(SongTimingObserver&) override {}
  void entryAdded(const std::string& hostFileName) override { added.push_back(hostFileName); }

  std::map<std::string, std::int64_t> lengthsUs;
  std::vector<std::string> added;
};

std::u16string programPath(const std::string& hostPath) { return platform::programPath(hostPath).value(); }

// Asks the window for the tip of each row, as hovering would, so the result follows the current
// row order.
std::vector<std::u16string> tipsOf(CMainDlg& dialog, HeadlessDialog& window) {
  std::vector<std::u16string> tips;
  for (int i = 0; i < dialog.m_list.GetCount(); ++i) tips.push_back(window.entryTip(resource::playList, i));
  return tips;
}

TEST(PlayListEntries, EveryWayInTellsOfTheEntry) {
  HeadlessProgramWindows system;
  KnownTimings timings;
  system.answerNextFileDialog(music + "area1-game.mod");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    // Set before the first add, as only entries that come in afterwards are recorded.
    dialog.m_entryObserver = &timings;
    dialog.AddFile();
    // The second path names no existing file and is not reported, so three entries are expected
    // from the four paths.
    dialog.AppendFiles(
        {.paths = {programPath(music + "area2-game.mod"), programPath("/nowhere/gone.mod")}, .refusedNames = {}});
    window.dropFiles(resource::playList, {.paths = {programPath(music + "high-score.mod")}, .refusedNames = {}});
  });
  EXPECT_EQ(timings.added,
            (std::vector<std::string>{music + "area1-game.mod", music + "area2-game.mod", music + "high-score.mod"}));
}

TEST(PlayListEntries, TipIsTheMeasuredLengthAndStaysWithItsEntry) {
  HeadlessProgramWindows system;
  KnownTimings timings;
  // 84,172,698 microseconds are 84 whole seconds, shown as 1:24, and 7,000,000 are shown as 0:07.
  // The file area2-game.mod is left out on purpose, to have a row without a length.
  timings.lengthsUs = {{music + "area1-game.mod", 84'172'698}, {music + "high-score.mod", 7'000'000}};
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    for (const char* name : {"area1-game.mod", "area2-game.mod", "high-score.mod"}) {
      dialog.AppendEntry(programPath(music + name));
    }
    EXPECT_EQ(tipsOf(dialog, window), (std::vector<std::u16string>{u"", u"", u""})) << "nothing measured yet";
    // The entries are already in the list, so the tips have to appear without adding them again.
    dialog.m_songTimings = &timings;
    EXPECT_EQ(tipsOf(dialog, window), (std::vector<std::u16string>{u"1:24", u"", u"0:07"}));
    dialog.m_list.SetCurSel(0);
    dialog.MoveDown();
    EXPECT_EQ(tipsOf(dialog, window), (std::vector<std::u16string>{u"", u"1:24", u"0:07"}));
    // The move took the selection along to row 1, so this removes the entry with 1:24 and the
    // others keep their tips.
    dialog.RemoveSelected();
    EXPECT_EQ(tipsOf(dialog, window), (std::vector<std::u16string>{u"", u"0:07"}));
    // Two rows are left, 0 and 1, so row 2 is the first one past the end.
    EXPECT_EQ(window.entryTip(resource::playList, 2), u"") << "past the last entry";
    EXPECT_EQ(window.entryTip(resource::positionSlider, 1), u"") << "not the list";
  });
}

}  // namespace
