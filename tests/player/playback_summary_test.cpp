// What the desktop's media controls learn of playback: the summary of what
// plays, and being told each time it may have changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/playback.h"
#include "player/playback_observer.h"
#include "support/playback_events.h"
#include "support/player_fixture.h"

namespace {

// Keeps the summary as it stood at each telling that the media controls
// follow: a song started or ended, playback stopped.
class RecordingObserver {
 public:
  explicit RecordingObserver(Playback& playback) : playback_(playback), events_(playback, [this] { noteSummary(); }) {}

  std::vector<PlaybackSummary> told;

 private:
  void noteSummary() {
    using Kind = test_support::PlaybackEvents::Kind;
    const Kind kind = events_.events.back().kind;
    if (kind == Kind::SongStarted || kind == Kind::SongEnded || kind == Kind::Stopped)
      told.push_back(playback_.summary());
  }

  Playback& playback_;
  test_support::PlaybackEvents events_;
};

class PlaybackSummaryTest : public player_test::PlayerFixture {
 protected:
  // Plays the file, alone in the list, and answers the summary when the playing was told.
  PlaybackSummary toldOnPlaying(const std::string& hostPath) {
    PlaybackSummary told;
    runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
      RecordingObserver observer(*dialog.m_playback);
      addFile(dialog, hostPath);
      dialog.PlaySelected();
      EXPECT_EQ(observer.told.size(), 1u);
      if (!observer.told.empty()) told = observer.told.back();
    });
    return told;
  }
};

TEST_F(PlaybackSummaryTest, BeforeTheFirstSongNothingPlays) {
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    const PlaybackSummary summary = dialog.m_playback->summary();
    EXPECT_FALSE(summary.playing);
    EXPECT_EQ(summary.fileName, "");
    EXPECT_EQ(summary.title, u"");
  });
}

struct TitleCase {
  const char* fileName;
  std::string songName;
  std::u16string title;
};

TEST_F(PlaybackSummaryTest, TheTitleIsTheSongsNameOrElseTheFilesName) {
  const TitleCase cases[] = {
      {"named.mod", "First song", u"First song"},
      {"padded.mod", "  Padded   ", u"Padded"},
      {"blank.mod", "    ", u"blank.mod"},
      {"nameless.mod", "", u"nameless.mod"},
  };
  for (const TitleCase& titleCase : cases) {
    SCOPED_TRACE(titleCase.fileName);
    const std::string path = writeSong(titleCase.fileName, {.songName = titleCase.songName, .positionCount = 20});
    const PlaybackSummary summary = toldOnPlaying(path);
    EXPECT_TRUE(summary.playing);
    EXPECT_EQ(summary.fileName, path);
    EXPECT_EQ(summary.title, titleCase.title);
    shutDownLibrary();
  }
}

TEST_F(PlaybackSummaryTest, AFileWithoutAModuleIsTitledByItsNameAndDoesNotPlay) {
  const std::string path = writeModule("broken.xm", {1, 2, 3, 4});
  const PlaybackSummary summary = toldOnPlaying(path);
  EXPECT_FALSE(summary.playing);
  EXPECT_EQ(summary.fileName, path);
  EXPECT_EQ(summary.title, u"broken.xm");
}

TEST_F(PlaybackSummaryTest, StoppingAndTheSongsOwnEndAreTold) {
  const std::string path = writeSong("short.mod", {.songName = "Short", .positionCount = 2});
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    RecordingObserver observer(*dialog.m_playback);
    addFile(dialog, path);
    dialog.PlaySelected();
    dialog.StopAndRewind();
    ASSERT_EQ(observer.told.size(), 2u);
    EXPECT_FALSE(observer.told.back().playing);
    EXPECT_EQ(observer.told.back().title, u"Short") << "a stopped song keeps its name";

    dialog.PlaySelected();
    observer.told.clear();
    for (int period = 0; period < 20 && (observer.told.empty() || observer.told.back().playing); ++period)
      playOnePeriod();
    ASSERT_FALSE(observer.told.empty()) << "the end of the song was not told";
    EXPECT_FALSE(observer.told.back().playing);
    EXPECT_EQ(observer.told.back().fileName, path);
  });
}

}  // namespace
