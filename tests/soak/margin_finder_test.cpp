// How long the window thread may be held off before the sound runs dry, at
// one buffer setting: while a real module plays, the test holds the window
// thread from just before a tick is due until a given time after it, once a
// second (or once a period, when the period is longer), a few times at each
// stall, and lengthens the stall step by step until the first underrun. The
// arithmetic predicts the slack: right after a tick the five buffers are
// queued, the oldest perhaps all but played, so a tick may come
// 4 x bufferMs / 4 - period late at worst.
//
// Set by bench/run-soak.sh: LOOMTUNE_SOAK_BUFFER_MS and
// LOOMTUNE_SOAK_REFILL_PERCENT (the defaults); LOOMTUNE_MARGIN_STEP_MS (5).
#include <gtest/gtest.h>
#include <mikmod.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "settings/buffer_settings.h"
#include "soak/soak_session.h"

namespace soak {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr char songPath[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";
constexpr int stallsPerStep = 3;
constexpr double settleSeconds = 3;
// SDL pulls 1024 frames at a time: the queue runs dry up to one pull early.
constexpr double sdlPullMs = 1024 * 1000.0 / 44100;

struct MarginPlan {
  int bufferMs = settingFromEnvironment("LOOMTUNE_SOAK_BUFFER_MS", defaultBufferMs);
  int refillPercent = settingFromEnvironment("LOOMTUNE_SOAK_REFILL_PERCENT", defaultRefillPercent);
  int stepMs = std::max(1, settingFromEnvironment("LOOMTUNE_MARGIN_STEP_MS", 5));
  int bufferLengthMs() const { return bufferMs / 4; }
  int periodMs() const { return bufferMs * refillPercent / 100; }
  int predictedSlackMs() const { return 4 * bufferLengthMs() - periodMs(); }
  // Well below the prediction, and past it by more than a whole buffer, which
  // no phase of the device can make up.
  int firstStallMs() const { return std::max(0, predictedSlackMs() - 40); }
  int lastStallMs() const { return predictedSlackMs() + bufferLengthMs() + 50; }
  Milliseconds cycle() const { return Milliseconds(std::max(1000, periodMs())); }
};

struct Stall {
  int ms = 0;
  double queuedAtDueMs = 0;  // the slack that tick had
};

// Holds the window thread as planned, from its own timer on that thread.
class StallMaker {
 public:
  StallMaker(const MarginPlan& plan, WatchedWaveOutput& watched, platform::SdlWaveOutput& audio)
      : plan_(plan), watched_(watched), audio_(audio), stallMs_(plan.firstStallMs()) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { onTimer(); });
    underrunsBefore_ = audio_.underrunCount();
    timer_.start(0);
  }

  bool finished() const { return finished_; }
  bool foundGap() const { return gapFound_; }
  const Stall& gap() const { return gap_; }
  int longestCleanStallMs() const { return longestClean_; }
  double leastQueuedAtDueMs() const { return leastQueued_; }

 private:
  using Clock = WatchedWaveOutput::Clock;

  void onTimer() {
    if (audio_.underrunCount() != underrunsBefore_) return finish(true);
    const Clock::time_point now = Clock::now();
    Clock::time_point due = watched_.lastUpdateStart() + std::chrono::milliseconds(plan_.periodMs());
    while (due < now + std::chrono::milliseconds(2)) due += std::chrono::milliseconds(plan_.periodMs());
    // Come back just before the tick is due.
    if (due - now > std::chrono::milliseconds(25)) {
      timer_.start(std::chrono::duration_cast<std::chrono::milliseconds>(due - now) - std::chrono::milliseconds(20));
      return;
    }
    last_ = {stallMs_, watched_.queuedAt(due).count()};
    leastQueued_ = std::min(leastQueued_, last_.queuedAtDueMs);
    std::this_thread::sleep_until(due + std::chrono::milliseconds(stallMs_));
    if (++stallsAtThisLength_ == stallsPerStep) {
      longestClean_ = stallMs_;  // checked for underruns at the next cycle's start: see finish
      stallsAtThisLength_ = 0;
      stallMs_ += plan_.stepMs;
    }
    if (stallMs_ > plan_.lastStallMs()) return finish(false);
    timer_.start(std::chrono::duration_cast<std::chrono::milliseconds>(plan_.cycle()));
  }

  void finish(bool gap) {
    finished_ = true;
    gapFound_ = gap;
    if (!gap) return;
    gap_ = last_;
    // The step that ran dry was not clean after all.
    if (longestClean_ >= gap_.ms) longestClean_ = gap_.ms - plan_.stepMs;
  }

  const MarginPlan& plan_;
  WatchedWaveOutput& watched_;
  platform::SdlWaveOutput& audio_;
  QTimer timer_;
  std::uint64_t underrunsBefore_ = 0;
  int stallMs_;
  int stallsAtThisLength_ = 0;
  int longestClean_ = -1;
  double leastQueued_ = 1e9;
  Stall last_;
  Stall gap_;
  bool gapFound_ = false;
  bool finished_ = false;
};

class MarginFinder : public SoakSession {};

TEST_F(MarginFinder, TheSoundRunsDryOnlyOnceAStallPassesTheSlack) {
  const MarginPlan plan;
  ASSERT_TRUE(std::filesystem::exists(songPath)) << "install tecnoballz-data";
  withMainWindow([&](CMainDlg& dialog, QDialog& window) {
    addAndPlay(dialog, window, songPath, plan.bufferMs, plan.refillPercent);
    ASSERT_TRUE(waitForSound(settleSeconds)) << "the output stalled at " << soundSeconds() << " s";
    ASSERT_EQ(audio.underrunCount(), 0u) << "the sound ran dry before any stall";
    StallMaker stalls(plan, watched, audio);
    const double steps = (plan.lastStallMs() - plan.firstStallMs()) / plan.stepMs + 1.0;
    const int limit = static_cast<int>(steps * stallsPerStep * (plan.cycle().count() + 100) + 10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalls.finished(); }, limit)) << "the margin finder did not finish";
    ASSERT_TRUE(stalls.foundGap()) << "no underrun up to a stall of " << plan.lastStallMs() << " ms";
    const Stall& gap = stalls.gap();
    std::printf(
        "margin: %d ms, %d %%: predicted slack %d ms, first underrun at a stall of %d ms (that tick had %.0f ms queued "
        "at its due time), none at %d ms and below, least queued at a held tick's due time %.0f ms\n",
        plan.bufferMs, plan.refillPercent, plan.predictedSlackMs(), gap.ms, gap.queuedAtDueMs,
        stalls.longestCleanStallMs(), stalls.leastQueuedAtDueMs());
    // A shorter stall than the slack must never run dry, and the sound runs
    // dry when a stall outlasts what was queued; the device may pull its last
    // piece up to one SDL pull early.
    EXPECT_GE(gap.ms + sdlPullMs + plan.stepMs, plan.predictedSlackMs());
    EXPECT_GE(gap.ms + sdlPullMs + plan.stepMs, gap.queuedAtDueMs);
    EXPECT_GE(stalls.leastQueuedAtDueMs() + sdlPullMs, plan.predictedSlackMs());
  });
}

}  // namespace
}  // namespace soak
