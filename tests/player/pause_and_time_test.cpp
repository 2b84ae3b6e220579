// The pause that holds the sound, the time of the sound heard, seeks that
// carry a time, and the library's volume, on the real library into a scripted device.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/resource_ids.h"
#include "platform/headless/headless_controls.h"
#include "player/playback.h"
#include "settings/buffer_settings.h"
#include "support/fake_song_timings.h"
#include "support/player_fixture.h"

namespace player_test {
namespace {

using platform::HeadlessDialog;
using platform::WaveCall;

// 40 positions of half a second each.
test_support::ShortSong longSong(const std::string& name) {
  return {.songName = name, .sampleCount = 2, .positionCount = 40, .rowsPerPosition = 4, .ticksPerRow = 6};
}

// The time of one of the driver's buffers: a quarter of the buffer setting, 16-bit stereo at 44100 Hz.
std::int64_t bufferUs() {
  const std::int64_t bytes = std::int64_t{44100} * 4 * (BufferSettings.bufferMs / 4) / 1000;
  return bytes * 1000000 / (44100 * 4);
}

// Heard beside the window: pauses and seeks as told.
class HeldAndSought : public PlaybackObserver {
 public:
  explicit HeldAndSought(Playback& playback) : playback_(playback) { playback_.addObserver(*this); }
  ~HeldAndSought() override { playback_.removeObserver(*this); }
  void pauseChanged(bool paused) override { pauses.push_back(paused); }
  void seeked(std::int64_t us) override { seeks.push_back(us); }
  std::vector<bool> pauses;
  std::vector<std::int64_t> seeks;

 private:
  Playback& playback_;
};

using PauseAndTimeTest = PlayerFixture;

TEST_F(PauseAndTimeTest, PauseHoldsTheSoundWhereItIsAndResumeGoesOnFromThere) {
  const std::string song = writeSong("long.mod", longSong("Long"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    Playback& playback = *dialog.m_playback;
    HeldAndSought told(playback);
    playback.pause();
    EXPECT_TRUE(told.pauses.empty()) << "nothing plays: nothing to hold";

    addFile(dialog, song);
    dialog.PlaySelected();
    playOnePeriod();
    playOnePeriod();
    playback.pause();
    ASSERT_TRUE(playback.paused());
    EXPECT_TRUE(playback.summary().paused);
    EXPECT_TRUE(output.isPaused());
    const std::size_t queued = output.queuedBuffers();
    const std::size_t writes = output.countOf(WaveCall::Write);
    const int position = playback.module()->sngpos;
    const std::int64_t heard = playback.playedUs();
    EXPECT_GT(heard, 0);

    for (int period = 0; period < 5; ++period) playOnePeriod();
    EXPECT_EQ(output.queuedBuffers(), queued) << "what was queued stays";
    EXPECT_EQ(output.countOf(WaveCall::Write), writes) << "nothing is mixed while held";
    EXPECT_EQ(playback.module()->sngpos, position);
    EXPECT_EQ(playback.playedUs(), heard) << "the time stands still";
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), position) << "the window's slider stays";

    playback.resume();
    EXPECT_FALSE(output.isPaused());
    EXPECT_FALSE(playback.summary().paused);
    ASSERT_TRUE(output.completeNext());
    EXPECT_EQ(playback.playedUs(), heard + bufferUs()) << "the held sound is heard first";
    playOnePeriod();
    EXPECT_GT(output.countOf(WaveCall::Write), writes);
    EXPECT_GT(playback.module()->sngpos, position);
    EXPECT_EQ(told.pauses, (std::vector<bool>{true, false}));
  });
}

TEST_F(PauseAndTimeTest, AStartOrAStopLetsGoOfAPause) {
  const std::string song = writeSong("long.mod", longSong("Long"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addFile(dialog, song);
    dialog.PlaySelected();
    dialog.m_playback->pause();
    dialog.PlaySelected();
    EXPECT_FALSE(dialog.m_playback->paused());
    EXPECT_FALSE(output.isPaused());
    playOnePeriod();
    EXPECT_GT(dialog.m_playback->playedUs(), 0) << "the new start plays";

    dialog.m_playback->pause();
    dialog.StopAndRewind();
    EXPECT_FALSE(dialog.m_playback->paused());
    EXPECT_EQ(dialog.m_playback->playedUs(), 0);
  });
}

TEST_F(PauseAndTimeTest, ThePlayedTimeIsTheSoundTheDeviceGaveBackNotWhatWasMixed) {
  const std::string song = writeSong("long.mod", longSong("Long"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addFile(dialog, song);
    EXPECT_EQ(dialog.m_playback->playedUs(), 0);
    dialog.PlaySelected();
    ASSERT_GT(output.queuedBuffers(), 1u) << "the first buffers are mixed at once";
    EXPECT_EQ(dialog.m_playback->playedUs(), 0) << "none of them is heard yet";
    for (std::int64_t buffers = 1; buffers <= 3; ++buffers) {
      ASSERT_TRUE(output.completeNext());
      EXPECT_EQ(dialog.m_playback->playedUs(), buffers * bufferUs());
    }
  });
}

TEST_F(PauseAndTimeTest, ASeekWithItsStartCountsTheTimeFromThereOnceTheSoundBeforeItIsHeard) {
  const std::string song = writeSong("long.mod", longSong("Long"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    Playback& playback = *dialog.m_playback;
    HeldAndSought told(playback);
    playback.seek(5);
    EXPECT_TRUE(told.seeks.empty()) << "nothing plays: no seek";

    addFile(dialog, song);
    dialog.PlaySelected();
    ASSERT_TRUE(output.completeNext());
    const std::int64_t before = playback.playedUs();

    playback.seek(20, 10'000'000);
    ASSERT_EQ(told.seeks, std::vector<std::int64_t>{10'000'000});
    EXPECT_EQ(playback.playedUs(), 10'000'000);
    output.completeAll();
    EXPECT_EQ(playback.playedUs(), 10'000'000) << "what was queued before the seek does not count";
    windows.advance(static_cast<unsigned>(PlaybackTimerPeriod(BufferSettings)));
    EXPECT_GE(playback.module()->sngpos, 20);
    ASSERT_TRUE(output.completeNext());
    EXPECT_EQ(playback.playedUs(), 10'000'000 + bufferUs());

    playback.seek(30);
    EXPECT_EQ(told.seeks.back(), 10'000'000 + bufferUs()) << "without a start the time runs on";
    EXPECT_GT(told.seeks.back(), before);
  });
}

TEST_F(PauseAndTimeTest, TheVolumeIsClampedAndKeptAcrossSongsAndRestarts) {
  const std::string song = writeSong("long.mod", longSong("Long"));
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    Playback& playback = *dialog.m_playback;
    EXPECT_EQ(playback.volume(), 128);
    playback.setVolume(64);
    addFile(dialog, song);
    dialog.PlaySelected();
    dialog.StopAndRewind();
    dialog.PlaySelected();
    EXPECT_EQ(playback.volume(), 64);
    EXPECT_EQ(md_volume, 64);
    playback.setVolume(500);
    EXPECT_EQ(playback.volume(), 128);
    playback.setVolume(-3);
    EXPECT_EQ(playback.volume(), 0);
    playback.setVolume(128);
  });
}

TEST_F(PauseAndTimeTest, TheSliderTooltipShowsTheTimeHeardAndTheLengthOnceKnown) {
  const std::string song = writeSong("long.mod", longSong("Long"));
  test_support::FakeSongTimings timings;
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    auto& slider = static_cast<platform::HeadlessTrackBar&>(*window.control(resource::positionSlider));
    EXPECT_EQ(slider.toolTip(), u"") << "nothing plays: no tooltip";
    addFile(dialog, song);
    dialog.PlaySelected();
    EXPECT_EQ(slider.toolTip(), u"0:00 / ?") << "without a timing the length is not known";

    dialog.m_songTimings = &timings;
    timings.makeKnown(song, {.lengthUs = 245'400'000, .positionStartUs = {0}});
    dialog.m_playback->seek(0, 83'000'000);
    EXPECT_EQ(slider.toolTip(), u"1:23 / 4:05");
    dialog.m_playback->pause();
    EXPECT_EQ(slider.toolTip(), u"1:23 / 4:05") << "paused, the song still plays";
    dialog.StopAndRewind();
    EXPECT_EQ(slider.toolTip(), u"");
    dialog.m_songTimings = nullptr;
  });
}

}  // namespace
}  // namespace player_test
