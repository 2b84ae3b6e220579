#include <gtest/gtest.h>
#include <mikmod.h>

#include "platform/system/text.h"
#include "player/playback.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

using platform::HeadlessDialog;

std::u16string failureMessage(int error) {
  return u"Can't open the sound output:\n" + platform::decodeWindows1252(MikMod_strerror(error));
}

test_support::ShortSong song(const std::string& name) {
  return {.songName = name, .sampleCount = 2, .positionCount = 40, .ticksPerRow = 6};
}

class LibraryStartFailureTest : public PlayerFixture {
 protected:
  // After a start that failed: nothing mixing, no module, the slider at its start.
  static void expectRestsStopped(const CMainDlg& dialog, HeadlessDialog&) {
    EXPECT_EQ(dialog.m_playback->mixingPeriod(), 0u);
    EXPECT_EQ(dialog.m_playback->module(), nullptr);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
  }

  // After a play that failed: resting stopped, and no song shown.
  void expectShowsNoSong(const CMainDlg& dialog, HeadlessDialog& window) const {
    expectRestsStopped(dialog, window);
    EXPECT_EQ(informationText(window), u"");
    EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 0);
  }
};

TEST_F(LibraryStartFailureTest, AFailedStartAtOpeningSaysNothingAndTheFirstPlayTriesAgainAndReports) {
  const std::string path = writeSong("tune.mod", song("Tune"));
  output.refuseOpen(platform::MMSYSERR_NODRIVER);
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    EXPECT_TRUE(windows.messages.empty());
    addFile(dialog, path);
    // Mixing would go on while the message box is open.
    windows.setModalDuration(10000);
    const std::size_t opens = deviceOpens();

    test_support::tapCell(dialog, window, StripCell::Play);

    EXPECT_EQ(deviceOpens(), opens + 1) << "play did not try the device again";
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(windows.messages[0], failureMessage(MMERR_OPENING_AUDIO));
    expectShowsNoSong(dialog, window);
    windows.advance(10000);
    EXPECT_EQ(windows.messages.size(), 1u);

    output.refuseOpen(platform::MMSYSERR_NOERROR);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Tune", 31));
    EXPECT_EQ(windows.messages.size(), 1u);
  });
}

// The driver's own error numbers have no text in the library; it gives them its own.
TEST_F(LibraryStartFailureTest, ARefusedOpenIsReportedWithTheTextOfItsError) {
  struct Case {
    platform::WaveResult refusal;
    std::u16string reason;
  };
  const Case cases[] = {
      {platform::MMSYSERR_INVALHANDLE, u"Invalid device handle"},
      {platform::MMSYSERR_ALLOCATED, u"The resource is already allocated"},
      {platform::MMSYSERR_BADDEVICEID, u"Invalid device identifier"},
      {platform::WAVERR_BADFORMAT, u"Unsupported output format"},
      {platform::MMSYSERR_ERROR, u"Unknown error"},
      {platform::MMSYSERR_NODRIVER, u"Could not open sound device"},
      {platform::MMSYSERR_NOMEM, u"Out of memory"},
  };
  const std::string path = writeSong("tune.mod", song("Tune"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, path);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "refusal " << c.refusal);
      output.refuseOpen(c.refusal);
      windows.messages.clear();

      test_support::tapCell(dialog, window, StripCell::Play);

      ASSERT_EQ(windows.messages.size(), 1u);
      EXPECT_EQ(windows.messages[0], u"Can't open the sound output:\n" + c.reason);
    }
  });
}

// The first song has been mixed to its end when the device goes; the advance
// hands the second to the library, whose mixing finds the device lost: the
// player stops as pause does.
TEST_F(LibraryStartFailureTest, ADeviceGoneBetweenSongsIsReportedOnceAndThePlayerRestsStopped) {
  const std::string first = writeSong("first.mod", {.songName = "First"});
  const std::string second = writeSong("second.mod", song("Second"));
  const std::string third = writeSong("third.mod", song("Third"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, first);
    addFile(dialog, second);
    addFile(dialog, third);
    dialog.m_list.SetCurSel(0);
    dialog.PlaySelected();
    ASSERT_FALSE(Player_Active());
    ASSERT_EQ(dialog.m_list.GetCurSel(), 0);
    output.loseDevice();
    output.setDeviceCount(0);
    windows.setModalDuration(10000);

    playOnePeriod();  // the advance to the second entry

    ASSERT_EQ(windows.messages.size(), 1u) << "one box for each entry";
    EXPECT_EQ(windows.messages[0], failureMessage(MMERR_OPENING_AUDIO));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    expectRestsStopped(dialog, window);  // as pause leaves it, with no device to load into
    windows.advance(10000);
    EXPECT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);

    output.setDeviceCount(1);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Second", 31));
  });
}

// A player started before the sound server plays through the library's
// no-sound driver, without a word, until the output appears; then the next
// song start plays through it.
TEST_F(LibraryStartFailureTest, NoOutputAtOpeningPlaysSilentlySaidOnceUntilTheOutputAppears) {
  const std::string path = writeSong("tune.mod", song("Tune"));
  output.setDeviceCount(0);
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, path);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_TRUE(Player_Active());
    EXPECT_EQ(informationText(window), informationFor(u"Tune", 31));
    EXPECT_EQ(deviceOpens(), 0u);
    const std::vector<std::u16string> toldOnce{
        u"Can't open the sound output:\nNo sound device was found, so songs play without sound."};
    EXPECT_EQ(windows.messages, toldOnce);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_EQ(deviceOpens(), 0u);
    EXPECT_EQ(windows.messages, toldOnce) << "told again";

    output.setDeviceCount(1);
    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_EQ(deviceOpens(), 1u) << "the output that appeared was not used";
    playOnePeriod();
    EXPECT_GT(output.countOf(platform::WaveCall::Write), 0u);
    EXPECT_EQ(windows.messages, toldOnce);
  });
}

TEST_F(LibraryStartFailureTest, PauseWithNoDeviceRestsStoppedSilentlyAndPlayReports) {
  const std::string path = writeSong("tune.mod", song("Tune"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addFile(dialog, path);
    dialog.PlaySelected();
    playOnePeriod();
    output.setDeviceCount(0);

    test_support::tapCell(dialog, window, StripCell::Pause);
    EXPECT_TRUE(windows.messages.empty());
    expectRestsStopped(dialog, window);

    test_support::tapCell(dialog, window, StripCell::Play);
    EXPECT_EQ(windows.messages.size(), 1u);
    EXPECT_FALSE(Player_Active());
  });
}

}  // namespace
}  // namespace player_test
