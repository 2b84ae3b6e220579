// The media player interface's player on a real main window (Qt widgets,
// offscreen) with real playback into a scripted device, called as the bus
// calls it: pausing, seeking by a song's timing, the volume, what can be
// asked as the list changes, and bursts of requests.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_app.h"
#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "desktop/hand_over_queue.h"
#include "desktop/mpris_adaptors.h"
#include "desktop/mpris_service.h"
#include "platform/audio/scripted_wave_output.h"
#include "platform/qt/qt_dialog_peer.h"
#include "platform/qt/qt_window_system.h"
#include "player/playback.h"
#include "support/fake_song_timings.h"
#include "support/library_shutdown.h"

namespace {

using desktop::MprisPlayerAdaptor;
using platform::ShownDialog;

constexpr char firstSong[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";
constexpr char secondSong[] = "/usr/share/games/tecnoballz/musics/area2-game.mod";
constexpr qlonglong second = 1'000'000;

// Positions 0 to 3 start 5 s apart, position 2 never comes; the song lasts 20 s.
SongTiming fourPositions() { return {.lengthUs = 20 * second, .positionStartUs = {0, 5 * second, -1, 15 * second}}; }

class MprisPlayerTest : public testing::Test {
 protected:
  MprisPlayerTest() {
    platform::installWindowSystem(&windows);
    platform::installWaveOutput(&output);
  }
  ~MprisPlayerTest() override {
    test_support::shutDownLibrary();
    platform::installWaveOutput(nullptr);
    platform::installWindowSystem(nullptr);
  }

  // Runs the main window with the media player beside it; body runs in its
  // loop. Every other dialog shown meanwhile is handed to over.
  void run(const std::function<void(CMainDlg&)>& body, const platform::QtWindowSystem::ShownHook& over = {}) {
    windows.setShownHook([&](const ShownDialog& shown) {
      if (shown.templateId != resource::mainDialog) {
        if (over) over(shown);
        return;
      }
      platform::DialogPeer* peer = shown.peer;
      QTimer::singleShot(0, &shown.dialog, [this, body, peer] {
        body(*app.m_pMainWnd);
        peer->end(platform::IDOK);
      });
    });
    app.InitInstance();
  }

  void add(CMainDlg& window, const char* hostPath) {
    std::u16string path;
    for (const char* c = hostPath; *c; ++c) path += *c == '/' ? u'\\' : static_cast<char16_t>(*c);
    window.m_list.SetCurSel(window.AppendEntry(path));
  }

  // The requests are carried out from the window's loop.
  void carriedOut() { QCoreApplication::processEvents(); }

  MprisPlayerAdaptor& player() { return *service.findChild<MprisPlayerAdaptor*>(); }
  qlonglong heard(CMainDlg& window) const { return window.m_playback->playedUs(); }
  // The playback thread writes a started song's first buffers on its own time:
  // they are given back as they come, until some sound has been heard.
  bool firstSoundHeard(CMainDlg& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heard(window) == 0 && std::chrono::steady_clock::now() < deadline) {
      if (!output.completeNext()) std::this_thread::yield();
    }
    return heard(window) > 0;
  }

  platform::QtWindowSystem windows{programResources()};
  platform::ScriptedWaveOutput output;
  CMainApp app;
  desktop::HandOverQueue handOvers{app};
  desktop::MprisService service{QDBusConnection(QStringLiteral("unconnected")), app, handOvers};
  test_support::FakeSongTimings timings;
};

TEST_F(MprisPlayerTest, WhatCanBeAskedFollowsTheList) {
  run([&](CMainDlg& window) {
    EXPECT_FALSE(player().canPlay()) << "an empty list has nothing to play";
    EXPECT_FALSE(player().canGoNext());
    EXPECT_FALSE(player().canGoPrevious());
    EXPECT_TRUE(player().canPause());
    EXPECT_TRUE(player().canControl());
    add(window, firstSong);
    EXPECT_TRUE(player().canPlay());
    EXPECT_FALSE(player().canGoNext()) << "one entry: nothing to go to";
    add(window, secondSong);
    EXPECT_FALSE(player().canGoNext()) << "the last is selected";
    EXPECT_TRUE(player().canGoPrevious());
    window.m_list.SetCurSel(0);
    EXPECT_TRUE(player().canGoNext());
    EXPECT_FALSE(player().canGoPrevious());
  });
}

TEST_F(MprisPlayerTest, PauseHoldsPlayGoesOnAndPlayWhilePlayingDoesNothing) {
  run([&](CMainDlg& window) {
    add(window, firstSong);
    player().Play();
    carriedOut();
    ASSERT_EQ(player().playbackStatus(), QStringLiteral("Playing"));
    ASSERT_TRUE(firstSoundHeard(window));
    const std::size_t opens = output.countOf(platform::WaveCall::Open);
    const qlonglong before = heard(window);

    player().Play();
    carriedOut();
    EXPECT_EQ(output.countOf(platform::WaveCall::Open), opens) << "play while playing restarted the song";
    EXPECT_EQ(heard(window), before);

    player().Pause();
    carriedOut();
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Paused"));
    EXPECT_FALSE(output.completeNext()) << "the sound is held";
    EXPECT_EQ(player().position(), before);

    player().Play();
    carriedOut();
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Playing"));
    EXPECT_EQ(output.countOf(platform::WaveCall::Open), opens) << "play after pause started again";
    EXPECT_TRUE(output.completeNext());
    EXPECT_GT(player().position(), before) << "it goes on from where it was held";

    player().PlayPause();
    carriedOut();
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Paused"));
    player().PlayPause();
    carriedOut();
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Playing"));
    player().Stop();
    carriedOut();
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Stopped"));
    EXPECT_EQ(player().position(), 0);
    player().PlayPause();
    carriedOut();
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Playing")) << "play-pause when stopped plays";
  });
}

TEST_F(MprisPlayerTest, TheVolumeIsTheLibrarysClampedToItsRange) {
  run([&](CMainDlg& window) {
    EXPECT_DOUBLE_EQ(player().volume(), 1.0);
    player().setVolume(0.5);
    EXPECT_EQ(window.m_playback->volume(), 64);
    EXPECT_DOUBLE_EQ(player().volume(), 0.5);
    player().setVolume(3.0);
    EXPECT_EQ(window.m_playback->volume(), 128);
    player().setVolume(-0.5);
    EXPECT_EQ(window.m_playback->volume(), 0);
    player().setVolume(1.0);
  });
}

TEST_F(MprisPlayerTest, WithoutATimingNothingSeeksAndNoLengthIsShown) {
  run([&](CMainDlg& window) {
    QSignalSpy seeked(&player(), &MprisPlayerAdaptor::Seeked);
    add(window, firstSong);
    window.PlaySelected();
    EXPECT_FALSE(player().canSeek());
    EXPECT_FALSE(player().metadata().contains(QStringLiteral("mpris:length")));
    player().Seek(5 * second);
    player().SetPosition(service.trackId(), 5 * second);
    carriedOut();
    EXPECT_EQ(window.m_positionSlider.GetPos(), 0);
    EXPECT_TRUE(seeked.isEmpty());
  });
}

TEST_F(MprisPlayerTest, SeeksGoToTheTimeAskedThroughThePositionStartingNearestAtOrBeforeIt) {
  run([&](CMainDlg& window) {
    window.m_songTimings = &timings;
    QSignalSpy seeked(&player(), &MprisPlayerAdaptor::Seeked);
    add(window, firstSong);
    add(window, secondSong);
    window.m_list.SetCurSel(0);
    window.PlaySelected();
    ASSERT_GE(window.m_playback->module()->numpos, 4);
    EXPECT_FALSE(player().canSeek()) << "the length is not measured yet";
    timings.makeKnown(firstSong, fourPositions());
    EXPECT_TRUE(player().canSeek());
    EXPECT_EQ(player().metadata().value(QStringLiteral("mpris:length")).toLongLong(), 20 * second);
    EXPECT_EQ(timings.observerCount(), 1u) << "the media player follows the timings";

    struct SeekCase {
      const char* asked;
      std::function<void()> call;
      int position;      // where the slider goes; -1: nowhere
      qlonglong timeUs;  // the played time told by Seeked: the time asked
    };
    const QString other = QStringLiteral("/org/loomtune/Loomtune/Song/999");
    // The playback thread tells the song's position on its own time, and the
    // slider shows it: its first news is waited for, and the requests ignored
    // come before any seek, after which news of the position sought may come late.
    window.m_positionSlider.SetPos(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_positionSlider.GetPos() == 0; }));
    const SeekCase cases[] = {
        {"another song's position is stale", [&] { player().SetPosition(QDBusObjectPath(other), 7 * second); }, -1, 0},
        {"a negative position is ignored", [&] { player().SetPosition(service.trackId(), -1); }, -1, 0},
        {"past the length is ignored", [&] { player().SetPosition(service.trackId(), 21 * second); }, -1, 0},
        {"set position inside position 1", [&] { player().SetPosition(service.trackId(), 7 * second); }, 1, 7 * second},
        {"a position never reached is passed over", [&] { player().SetPosition(service.trackId(), 12 * second); }, 1,
         12 * second},
        {"the last position", [&] { player().SetPosition(service.trackId(), 19 * second); }, 3, 19 * second},
        {"seek back beyond the start goes to it", [&] { player().Seek(-100 * second); }, 0, 0},
        {"seek forward", [&] { player().Seek(6 * second); }, 1, 6 * second},
    };
    for (const SeekCase& seek : cases) {
      SCOPED_TRACE(seek.asked);
      seeked.clear();
      window.m_positionSlider.SetPos(2);
      seek.call();
      carriedOut();
      if (seek.position < 0) {
        EXPECT_TRUE(seeked.isEmpty());
        EXPECT_EQ(window.m_positionSlider.GetPos(), 2);
        continue;
      }
      EXPECT_EQ(window.m_positionSlider.GetPos(), seek.position);
      ASSERT_EQ(seeked.size(), 1);
      EXPECT_EQ(seeked.at(0).at(0).toLongLong(), seek.timeUs);
      EXPECT_EQ(player().position(), seek.timeUs);
    }

    // The slider's own moves are seeks too: from the position's start when
    // the timing has one, else the time runs on.
    QWidget* slider = platform::QtWindowSystem::controlWidget(
        dynamic_cast<platform::QtDialogPeer&>(*window.peer()).dialog(), resource::positionSlider);
    seeked.clear();
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_FALSE(seeked.isEmpty());
    EXPECT_EQ(seeked.last().at(0).toLongLong(), 6 * second) << "position 2 never comes: the time runs on";
    seeked.clear();
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_FALSE(seeked.isEmpty());
    EXPECT_EQ(seeked.last().at(0).toLongLong(), 15 * second) << "position 3";

    seeked.clear();
    player().Seek(30 * second);
    carriedOut();
    EXPECT_EQ(window.m_list.GetCurSel(), 1) << "past the end is the next song";
    EXPECT_STREQ(window.m_playback->fileName(), secondSong);
    EXPECT_FALSE(player().canSeek()) << "its timing is not known";
    window.m_songTimings = nullptr;
  });
}

TEST_F(MprisPlayerTest, ABurstOfRequestsEndsInTheLastOne) {
  run([&](CMainDlg& window) {
    add(window, firstSong);
    add(window, secondSong);
    add(window, firstSong);
    window.m_list.SetCurSel(0);
    const std::size_t opens = output.countOf(platform::WaveCall::Open);
    for (int call = 0; call < 1000; ++call) player().Next();
    player().Previous();
    for (int call = 0; call < 1000; ++call) player().Next();
    carriedOut();
    EXPECT_EQ(window.m_list.GetCurSel(), 1) << "one next, the last asked";
    EXPECT_EQ(output.countOf(platform::WaveCall::Open), opens + 1) << "one song started";
  });
}

// A few turns of the loop that runs: a request not held back is carried out within them.
void turnTheLoop() {
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
}

struct HeldRequest {
  const char* name;
  void (MprisPlayerAdaptor::*ask)();
  int startsAt;  // the entry that plays once the dialog is closed
};

void PrintTo(const HeldRequest& request, std::ostream* out) { *out << request.name; }

class MprisUnderTheOptions : public MprisPlayerTest, public testing::WithParamInterface<HeldRequest> {};

// The request comes while "Song Options" is open, and the About box opened
// over it and closed again; nothing starts, nor does the selection move,
// until the options are closed.
TEST_P(MprisUnderTheOptions, WaitsUntilTheDialogCloses) {
  const char* const songs[] = {firstSong, secondSong, firstSong};
  std::vector<std::string> seenUnder;
  auto look = [&](CMainDlg& window, const char* where) {
    turnTheLoop();
    EXPECT_FALSE(window.m_playback->playing()) << "a song started under " << where;
    EXPECT_EQ(window.m_list.GetCurSel(), 1) << "the selection moved under " << where;
    seenUnder.emplace_back(where);
  };
  run(
      [&](CMainDlg& window) {
        for (const char* song : songs) add(window, song);
        window.m_list.SetCurSel(1);
        window.OpenOptions();
        turnTheLoop();
        EXPECT_TRUE(window.m_playback->playing()) << "the request was lost";
        EXPECT_EQ(window.m_list.GetCurSel(), GetParam().startsAt);
        EXPECT_STREQ(window.m_playback->fileName(), songs[GetParam().startsAt]);
      },
      [&](const ShownDialog& shown) {
        QDialog& dialog = shown.dialog;
        CMainDlg& window = *app.m_pMainWnd;
        if (shown.templateId == resource::aboutDialog) {
          QTimer::singleShot(0, &dialog, [&dialog, &window, look] {
            look(window, "the About box");
            dialog.accept();
          });
          return;
        }
        ASSERT_EQ(shown.templateId, resource::optionsDialog);
        QTimer::singleShot(0, &dialog, [this, &dialog, &window, look] {
          (player().*GetParam().ask)();
          look(window, "the options");
          for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("about")) button->click();
          }
          look(window, "the options after the About box");
          dialog.accept();
        });
      });
  EXPECT_EQ(seenUnder, (std::vector<std::string>{"the options", "the About box", "the options after the About box"}));
}

INSTANTIATE_TEST_SUITE_P(StartingRequests, MprisUnderTheOptions,
                         testing::Values(HeldRequest{"Play", &MprisPlayerAdaptor::Play, 1},
                                         HeldRequest{"PlayPause", &MprisPlayerAdaptor::PlayPause, 1},
                                         HeldRequest{"Next", &MprisPlayerAdaptor::Next, 2},
                                         HeldRequest{"Previous", &MprisPlayerAdaptor::Previous, 0}),
                         [](const testing::TestParamInfo<HeldRequest>& request) {
                           return std::string(request.param.name);
                         });

}  // namespace
