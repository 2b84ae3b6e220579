// How long the window thread may be held off before the sound runs dry, at
// one buffer setting. The arithmetic predicts the slack: right after a tick
// the five buffers are queued, the oldest perhaps all but played, so a tick
// may come 4 x bufferMs / 4 - period late at worst.
//
// A real module plays through the soak's paced device, and the test makes
// that worst case on purpose before every stall: when a tick has filled the
// queue, the device moves on until the oldest buffer has a fifth of a
// millisecond left. Then the window thread is held from just before the next
// tick is due until the stall after it, and the stall grows in quarter
// milliseconds until the first underrun. SDL's disk backend would not do:
// it takes 23 ms at a time, so where it stands in a buffer cannot be set.
//
// Set by bench/run-soak.sh: LOOMTUNE_SOAK_BUFFER_MS and
// LOOMTUNE_SOAK_REFILL_PERCENT (the defaults).
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "driver/winwave_state.h"
#include "settings/buffer_settings.h"
#include "soak/soak_session.h"

namespace soak {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr char songPath[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";
constexpr double settleSeconds = 3;

struct MarginPlan {
  int bufferMs = settingFromEnvironment("LOOMTUNE_SOAK_BUFFER_MS", defaultBufferMs);
  int refillPercent = settingFromEnvironment("LOOMTUNE_SOAK_REFILL_PERCENT", defaultRefillPercent);
  int periodMs() const { return bufferMs * refillPercent / 100; }
  int predictedSlackMs() const { return 4 * (bufferMs / 4) - periodMs(); }
};

struct Stall {
  double ms = 0;
  double queuedAtDueMs = 0;  // the slack that tick had
  double tickMs = 0;         // from the stall's end to the held tick's last write
};

// Makes the worst phase before each stall, on the paced device: when a tick
// has filled the queue, the oldest buffer is set to end a moment later. Then
// it holds the window thread from just before the next tick is due until the
// stall after it, and lengthens the stall in small steps until the first
// underrun.
class StallMaker {
 public:
  static constexpr std::chrono::microseconds leftInOldest{200};
  static constexpr double stepMs = 0.25;
  static constexpr double firstBelowSlackMs = 3;
  static constexpr double lastAboveSlackMs = 10;
  static constexpr int mostMissedPhases = 20;

  StallMaker(const MarginPlan& plan, WatchedWaveOutput& watched, PacedWaveOutput& device)
      : plan_(plan), watched_(watched), device_(device), stallMs_(plan.predictedSlackMs() - firstBelowSlackMs) {
    for (QTimer* timer : {&holdTimer_, &checkTimer_}) {
      timer->setTimerType(Qt::PreciseTimer);
      timer->setSingleShot(true);
    }
    QObject::connect(&holdTimer_, &QTimer::timeout, [this] { hold(); });
    QObject::connect(&checkTimer_, &QTimer::timeout, [this] { check(); });
    underrunsBefore_ = device_.underrunCount();
    watched_.afterWrite = [this](const platform::WaveHeader& header) { afterWrite(header); };
  }
  ~StallMaker() { watched_.afterWrite = nullptr; }

  static int mostCycles() {
    return static_cast<int>((firstBelowSlackMs + lastAboveSlackMs) / stepMs) + 1 + mostMissedPhases;
  }
  bool finished() const { return waiting_ == Waiting::Nothing; }
  bool foundGap() const { return gapFound_; }
  const Stall& gap() const { return current_; }
  double longestCleanStallMs() const { return longestClean_; }
  double longestTickMs() const { return longestTick_; }
  double leastQueuedAtDueMs() const { return leastQueued_; }
  double mostQueuedAtDueMs() const { return mostQueued_; }
  int missedPhases() const { return missed_; }

 private:
  using Clock = WatchedWaveOutput::Clock;
  enum class Waiting { ForAFullQueue, ToHold, ForTheHeldTick, Nothing };

  // The write that filled the queue was the tick's last.
  void afterWrite(const platform::WaveHeader& header) {
    if (waiting_ != Waiting::ForAFullQueue || device_.queuedBuffers() < WINWAVE_BUFFERS) return;
    const Clock::time_point now = Clock::now();
    bytesAfterOldest_ = std::uint64_t{WINWAVE_BUFFERS - 1} * header.bufferLength;
    device_.endOldestSoon(bytesAfterOldest_, leftInOldest);
    phaseTick_ = watched_.lastUpdateStart();
    due_ = phaseTick_ + std::chrono::milliseconds(plan_.periodMs());
    waiting_ = Waiting::ToHold;
    holdTimer_.start(std::chrono::duration_cast<std::chrono::milliseconds>(due_ - now) - std::chrono::milliseconds(20));
  }

  void hold() {
    if (watched_.lastUpdateStart() != phaseTick_ || device_.oldestEndsAt() < phaseTick_)
      return missedPhase();  // a tick came before the hold, or the device did not move
    const double queuedAfterOldestMs = static_cast<double>(bytesAfterOldest_) / device_.bytesPerMillisecond();
    current_ = {stallMs_, queuedAfterOldestMs - Milliseconds(due_ - device_.oldestEndsAt()).count(), 0};
    std::this_thread::sleep_until(due_ + std::chrono::duration_cast<Clock::duration>(Milliseconds(stallMs_)));
    released_ = Clock::now();
    waiting_ = Waiting::ForTheHeldTick;
    checkTimer_.start(5);
  }

  void check() {
    if (watched_.lastUpdateStart() < released_) return checkTimer_.start(5);
    current_.tickMs = Milliseconds(watched_.lastWriteTime() - released_).count();
    const bool dry = device_.underrunCount() != underrunsBefore_;
    // Another buffer ended before the tick that was to fill the queue was done.
    if (!dry && current_.queuedAtDueMs > plan_.predictedSlackMs() + current_.tickMs + 1) return missedPhase();
    longestTick_ = std::max(longestTick_, current_.tickMs);
    leastQueued_ = std::min(leastQueued_, current_.queuedAtDueMs);
    mostQueued_ = std::max(mostQueued_, current_.queuedAtDueMs);
    if (dry) return finish(true);
    longestClean_ = stallMs_;
    stallMs_ += stepMs;
    if (stallMs_ > plan_.predictedSlackMs() + lastAboveSlackMs) return finish(false);
    waiting_ = Waiting::ForAFullQueue;
  }

  void missedPhase() {
    waiting_ = Waiting::ForAFullQueue;
    if (++missed_ > mostMissedPhases) finish(false);
  }

  void finish(bool gap) {
    gapFound_ = gap;
    waiting_ = Waiting::Nothing;
  }

  const MarginPlan& plan_;
  WatchedWaveOutput& watched_;
  PacedWaveOutput& device_;
  QTimer holdTimer_;
  QTimer checkTimer_;
  std::uint64_t underrunsBefore_ = 0;
  Waiting waiting_ = Waiting::ForAFullQueue;
  Clock::time_point phaseTick_{};
  Clock::time_point due_{};
  Clock::time_point released_{};
  std::uint64_t bytesAfterOldest_ = 0;
  double stallMs_;
  double longestClean_ = -1;
  double longestTick_ = 0;
  double leastQueued_ = 1e9;
  double mostQueued_ = 0;
  int missed_ = 0;
  Stall current_;
  bool gapFound_ = false;
};

class MarginFinder : public SoakSession {
 protected:
  MarginFinder() : SoakSession(SoundDevice::Paced) {}
};

TEST_F(MarginFinder, AtTheWorstPhaseTheSoundRunsDryWithinATicksCostOfTheSlack) {
  const MarginPlan plan;
  ASSERT_TRUE(std::filesystem::exists(songPath)) << "install tecnoballz-data";
  withMainWindow([&](CMainDlg& dialog, QDialog& window) {
    addAndPlay(dialog, window, songPath, plan.bufferMs, plan.refillPercent);
    ASSERT_TRUE(waitForSound(settleSeconds)) << "the output stalled at " << soundSeconds() << " s";
    ASSERT_EQ(audio.underrunCount(), 0u) << "the sound ran dry before any stall";
    const int limit = StallMaker::mostCycles() * (4 * plan.periodMs() + 2 * plan.predictedSlackMs() + 1000);
    StallMaker stalls(plan, watched, paced);
    ASSERT_TRUE(waitUntil([&] { return stalls.finished(); }, limit)) << "the margin finder did not finish";
    ASSERT_LE(stalls.missedPhases(), StallMaker::mostMissedPhases) << "the worst phase could not be made";
    ASSERT_TRUE(stalls.foundGap()) << "no underrun up to a stall of "
                                   << plan.predictedSlackMs() + StallMaker::lastAboveSlackMs << " ms";
    const Stall& gap = stalls.gap();
    std::printf(
        "margin: %d ms, %d %%: predicted slack %d ms, first underrun at a stall of %.2f ms (that tick had %.2f ms "
        "queued at its due time), none at %.2f ms and below, queued at held ticks' due times %.2f to %.2f ms, longest "
        "tick %.2f ms, %d phases missed\n",
        plan.bufferMs, plan.refillPercent, plan.predictedSlackMs(), gap.ms, gap.queuedAtDueMs,
        stalls.longestCleanStallMs(), stalls.leastQueuedAtDueMs(), stalls.mostQueuedAtDueMs(), stalls.longestTickMs(),
        stalls.missedPhases());
    // Each held tick had the worst case's slack, give or take what the tick
    // before took to fill the queue.
    EXPECT_GE(stalls.leastQueuedAtDueMs(), plan.predictedSlackMs());
    EXPECT_LE(stalls.mostQueuedAtDueMs(), plan.predictedSlackMs() + stalls.longestTickMs() + 1);
    // The sound runs dry once the stall passes that slack less the held
    // tick's time to its first write; the step, the device's pulls and what
    // was left in the oldest buffer are the resolution.
    const double resolution = StallMaker::stepMs + Milliseconds(PacedWaveOutput::pullEvery).count() +
                              Milliseconds(StallMaker::leftInOldest).count();
    EXPECT_GE(gap.ms, plan.predictedSlackMs() - stalls.longestTickMs());
    EXPECT_LE(gap.ms, plan.predictedSlackMs() + stalls.longestTickMs() + resolution);
  });
}

}  // namespace
}  // namespace soak
