// The pause that holds the sound, the time of the sound heard, seeks that
// carry a time, and the library's volume, on the real library into a scripted device.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "platform/headless/headless_controls.h"
#include "player/playback.h"
#include "settings/buffer_settings.h"
#include "support/fake_song_timings.h"
#include "support/pcm_analysis.h"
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

// Sixteen rows of 120 ms on one pattern, each a note higher than the one
// before, played at eight positions of 1.92 s: the sound tells which row and
// how far into it it is.
constexpr std::int64_t rowUs = 6 * 20'000;
constexpr int rowsPerPosition = 16;

test_support::ModuleSpec risingSong() {
  test_support::ModuleSpec song = test_support::shortSong({.songName = "Rising",
                                                           .sampleCount = 1,
                                                           .positionCount = 8,
                                                           .rowsPerPosition = rowsPerPosition,
                                                           .ticksPerRow = 6});
  test_support::Pattern& pattern = song.patterns.front();
  for (int row = 0; row < rowsPerPosition; ++row)
    pattern.rows[static_cast<std::size_t>(row)][1] = {.note = 13 + row, .sample = 1};
  return song;
}

SongTiming risingTiming() {
  SongTiming timing{.lengthUs = 8 * rowsPerPosition * rowUs, .positionStartUs = {}};
  for (std::int64_t position = 0; position < 8; ++position) {
    timing.positionStartUs.push_back(position * rowsPerPosition * rowUs);
  }
  return timing;
}

class ExactSeekTest : public PlayerFixture {
 protected:
  ~ExactSeekTest() override { BufferSettings = kept_; }

  // Buffers of 205 ms, not a whole number of the library's 20-ms ticks: a
  // seek comes in the middle of a tick.
  static void useUnevenBuffers() { BufferSettings.bufferMs = 820; }

  // The sound written to the device from now until at least `frames` of it.
  std::vector<test_support::StereoFrame> recordWrites(std::size_t frames) {
    std::vector<test_support::StereoFrame> sound;
    for (int period = 0; period < 100 && sound.size() < frames; ++period) {
      playOnePeriod();
      // A buffer holds what was mixed into it until the next period mixes it again.
      for (const platform::RecordedWaveCall& write : output.callsOf(WaveCall::Write)) {
        const auto* first = reinterpret_cast<const test_support::StereoFrame*>(write.header->data);
        sound.insert(sound.end(), first, first + write.bufferLength / test_support::pcmBytesPerFrame);
      }
      output.clearCalls();
    }
    return sound;
  }

 private:
  const BufferSettingsRecord kept_ = BufferSettings;
};

// Where in `reference` the frames of `heard` fit best, searched within `window` frames either side of `around`.
std::size_t bestFit(const std::vector<test_support::StereoFrame>& reference,
                    const std::vector<test_support::StereoFrame>& heard, std::size_t around, std::size_t window,
                    double& misfit) {
  std::size_t best = around;
  misfit = -1;
  for (std::size_t at = around - window; at <= around + window; ++at) {
    double sum = 0;
    double power = 0;
    for (std::size_t frame = 0; frame < heard.size(); ++frame) {
      const double difference = reference[at + frame].left - heard[frame].left;
      sum += difference * difference;
      const double level = heard[frame].left;
      power += level * level;
    }
    const double share = sum / std::max(power, 1.0);
    if (misfit < 0 || share < misfit) {
      misfit = share;
      best = at;
    }
  }
  return best;
}

// The media controls' seek goes to the time asked, not to the start of its
// position: the sound after it is the song's sound at that time, and the
// played time and the seek told say that time.
TEST_F(ExactSeekTest, TheSoundAndTheTimeAfterASeekAreTheSongsAtTheTimeAsked) {
  const std::string song = writeModule("rising.mod", test_support::protrackerFile(risingSong()));
  constexpr std::int64_t askedUs = 3 * rowsPerPosition * rowUs + 300'000;  // 6.06 s: 2.5 rows into position 3
  const std::size_t askedFrame = static_cast<std::size_t>(askedUs * test_support::pcmFrameRate / 1'000'000);
  const std::size_t heardFrames = test_support::millisecondsToFrames(200);
  const std::size_t window = test_support::millisecondsToFrames(100);

  std::vector<test_support::StereoFrame> fromTheStart;
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    addFile(dialog, song);
    output.clearCalls();
    dialog.PlaySelected();
    fromTheStart = recordWrites(askedFrame + window + heardFrames);
  });
  shutDownLibrary();
  ASSERT_GE(fromTheStart.size(), askedFrame + window + heardFrames);

  test_support::FakeSongTimings timings;
  timings.makeKnown(song, risingTiming());
  runMainWindow([&](CMainDlg& dialog, HeadlessDialog&) {
    dialog.m_songTimings = &timings;
    Playback& playback = *dialog.m_playback;
    HeldAndSought told(playback);
    useUnevenBuffers();
    addFile(dialog, song);
    dialog.PlaySelected();
    playOnePeriod();
    output.completeAll();
    output.clearCalls();

    ASSERT_TRUE(dialog.SeekToTime(askedUs));
    EXPECT_EQ(told.seeks, std::vector<std::int64_t>{askedUs});
    EXPECT_EQ(playback.playedUs(), askedUs);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 3) << "the slider shows the position";
    std::vector<test_support::StereoFrame> heard = recordWrites(heardFrames);
    ASSERT_GE(heard.size(), heardFrames);
    heard.resize(heardFrames);
    double misfit = 0;
    const std::size_t fit = bestFit(fromTheStart, heard, askedFrame, window, misfit);
    // The seek came in the middle of the library's tick: none of the rest of
    // that tick, the old position's sound, is heard before the time asked.
    EXPECT_LE(fit > askedFrame ? fit - askedFrame : askedFrame - fit, 1u)
        << "heard the song at " << test_support::framesToMilliseconds(fit) << " ms";
    EXPECT_LT(misfit, 0.05) << "the sound after the seek is not the song's";
    ASSERT_TRUE(output.completeNext());
    EXPECT_GT(playback.playedUs(), askedUs);
    dialog.m_songTimings = nullptr;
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
