// What a bad play list file gives is played like any other list: every entry
// that names no module is passed over in turn, and the player keeps working.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <string>
#include <vector>

#include "player/playback.h"
#include "player/player_state.h"
#include "robustness/play_list_corpus.h"
#include "robustness/scramble.h"
#include "support/player_fixture.h"

namespace robustness {
namespace {

using platform::HeadlessDialog;
using player_test::informationFor;

constexpr char16_t overCapacityMessage[] =
    u"A play list holds 50 entries: only the first 50 entries of the file were loaded.";

using BadPlayListPlayback = player_test::PlayerFixture;

TEST_F(BadPlayListPlayback, EveryEntryIsPassedOverAndAGoodListPlaysAfterwards) {
  const std::vector<PlayListFile> files = badPlayLists(seedFor("play lists"));
  const std::string song = writeSong("song.mod", {.songName = "Song"});
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    for (const PlayListFile& file : files) {
      SCOPED_TRACE(file.name);
      const ExpectedLoad expected = expectedLoad(file.bytes, CMainDlg::playListCapacity);
      windows.messages.clear();
      windows.answerNextFileDialog(writeModule(file.name, file.bytes));
      test_support::tapCell(dialog, window, StripCell::Open);
      ASSERT_EQ(dialog.m_list.GetCount(), static_cast<int>(expected.characters.size()));
      EXPECT_EQ(windows.messages.size(), expected.overCapacity ? 1u : 0u);
      if (dialog.m_list.GetCount() == 0) continue;

      const std::size_t opens = deviceOpens();
      dialog.m_list.SetCurSel(0);
      test_support::tapCell(dialog, window, StripCell::Play);
      for (int entry = 0; entry < dialog.m_list.GetCount(); ++entry) {
        ASSERT_EQ(dialog.m_list.GetCurSel(), entry);
        EXPECT_EQ(dialog.m_playback->module(), nullptr) << "entry " << entry << " loaded a module";
        EXPECT_EQ(informationText(window), u"");
        EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 0);
        playOnePeriod();
      }
      EXPECT_EQ(dialog.m_list.GetCurSel(), dialog.m_list.GetCount() - 1) << "the advance went past the last entry";
      EXPECT_EQ(deviceOpens(), opens + static_cast<std::size_t>(dialog.m_list.GetCount())) << "an entry was not tried";
      EXPECT_EQ(windows.messages.size(), expected.overCapacity ? 1u : 0u);
      test_support::tapCell(dialog, window, StripCell::Pause);
      EXPECT_FALSE((dialog.m_playback->mixingPeriod() != 0));
    }

    windows.messages.clear();
    windows.answerNextFileDialog(writeModule("good.mpl", {}));
    test_support::tapCell(dialog, window, StripCell::Open);
    addFile(dialog, song);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Song", 31));
    EXPECT_TRUE(windows.messages.empty());
  });
}

}  // namespace
}  // namespace robustness
