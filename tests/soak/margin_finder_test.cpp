// How long the playback thread's run of a period may come late before the
// sound runs dry, at one buffer setting. The arithmetic predicts the slack:
// right after a run the five buffers are queued, the oldest perhaps all but
// played, so the next run may come 4 x bufferMs / 4 - period late at worst.
//
// A real module plays through the soak's paced device, and the test makes
// that worst case on purpose before every stall: when a run has filled the
// queue, the device moves on until the oldest buffer has a fifth of a
// millisecond left. Then the next run is held at the playback thread's gate
// from before it is due until the stall after it, and the stall grows in
// quarter milliseconds until the first underrun. Holding the window thread
// would not do: the playback thread mixes without it. Nor would SDL's disk
// backend: it takes 23 ms at a time, so where it stands in a buffer cannot be set.
//
// Set by bench/run-soak.sh: LOOMTUNE_SOAK_BUFFER_MS and
// LOOMTUNE_SOAK_REFILL_PERCENT (the defaults).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
  double queuedAtDueMs = 0;  // the slack that the held run had
  double runMs = 0;          // from the stall's end to the held run's last write
};

// Makes the worst phase before each stall, on the paced device: when a
// period's run has filled the queue, the oldest buffer is set to end a moment
// later. Then the next run is held at the playback thread's gate until the
// stall after its due time, so it mixes that late, and the stall lengthens in
// small steps until the first underrun. All of it on the playback thread.
class StallMaker final : public RunGate {
 public:
  static constexpr std::chrono::microseconds leftInOldest{200};
  static constexpr double stepMs = 0.25;
  static constexpr double firstBelowSlackMs = 3;
  static constexpr double lastAboveSlackMs = 10;
  static constexpr int mostMissedPhases = 20;

  StallMaker(const MarginPlan& plan, WatchedWaveOutput& watched, PacedWaveOutput& device, GatedWindowSystem& windows)
      : plan_(plan),
        watched_(watched),
        device_(device),
        windows_(windows),
        underrunsBefore_(device.underrunCount()),
        stallMs_(plan.predictedSlackMs() - firstBelowSlackMs) {
    watched_.setAfterWrite([this](const platform::WaveHeader& header) { afterWrite(header); });
    windows_.attach(this);
  }
  ~StallMaker() override {
    windows_.attach(nullptr);
    watched_.setAfterWrite(nullptr);
  }

  static int mostCycles() {
    return static_cast<int>((firstBelowSlackMs + lastAboveSlackMs) / stepMs) + 1 + mostMissedPhases;
  }
  // The rest is read once this holds: the playback thread no longer changes it.
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  bool foundGap() const { return gapFound_; }
  const Stall& gap() const { return current_; }
  double longestCleanStallMs() const { return longestClean_; }
  double longestRunMs() const { return longestRun_; }
  double leastQueuedAtDueMs() const { return leastQueued_; }
  double mostQueuedAtDueMs() const { return mostQueued_; }
  int missedPhases() const { return missed_; }

 private:
  enum class Waiting { ForAFullQueue, ToHold, ForTheHeldRun, Nothing };

  // The write that filled the queue was the run's last.
  void afterWrite(const platform::WaveHeader& header) {
    if (waiting_ != Waiting::ForAFullQueue || runCame_ == Clock::time_point{} ||
        device_.queuedBuffers() < WINWAVE_BUFFERS)
      return;
    bytesAfterOldest_ = std::uint64_t{WINWAVE_BUFFERS - 1} * header.bufferLength;
    device_.endOldestSoon(bytesAfterOldest_, leftInOldest);
    phaseRun_ = runCame_;
    due_ = runCame_ + std::chrono::milliseconds(plan_.periodMs());
    waiting_ = Waiting::ToHold;
  }

  void beforeRun(Clock::time_point came) override {
    runCame_ = came;
    if (waiting_ == Waiting::ToHold) hold(came);
  }

  void hold(Clock::time_point came) {
    const Clock::time_point release = due_ + std::chrono::duration_cast<Clock::duration>(Milliseconds(stallMs_));
    // The device did not move, or the run came later than the stall would make it.
    if (device_.oldestEndsAt() < phaseRun_ || came > release) return missedPhase();
    const double queuedAfterOldestMs = static_cast<double>(bytesAfterOldest_) / device_.bytesPerMillisecond();
    current_ = {stallMs_, queuedAfterOldestMs - Milliseconds(due_ - device_.oldestEndsAt()).count(), 0};
    std::this_thread::sleep_until(release);
    released_ = Clock::now();
    waiting_ = Waiting::ForTheHeldRun;
  }

  void afterRun() override {
    if (waiting_ != Waiting::ForTheHeldRun) return;
    const Clock::time_point lastWrite = watched_.lastWriteTime();
    if (lastWrite < released_) return missedPhase();  // the held run mixed nothing
    current_.runMs = Milliseconds(lastWrite - released_).count();
    const bool dry = device_.underrunCount() != underrunsBefore_;
    // Another buffer ended before the run that was to fill the queue was done.
    if (!dry && current_.queuedAtDueMs > plan_.predictedSlackMs() + current_.runMs + 1) return missedPhase();
    longestRun_ = std::max(longestRun_, current_.runMs);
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
    finished_.store(true, std::memory_order_release);
  }

  const MarginPlan& plan_;
  WatchedWaveOutput& watched_;
  PacedWaveOutput& device_;
  GatedWindowSystem& windows_;
  const std::uint64_t underrunsBefore_;
  // The rest on the playback thread, once attached.
  Waiting waiting_ = Waiting::ForAFullQueue;
  Clock::time_point runCame_{};   // when the latest run came to the gate
  Clock::time_point phaseRun_{};  // the run that filled the queue
  Clock::time_point due_{};
  Clock::time_point released_{};
  std::uint64_t bytesAfterOldest_ = 0;
  double stallMs_;
  double longestClean_ = -1;
  double longestRun_ = 0;
  double leastQueued_ = 1e9;
  double mostQueued_ = 0;
  int missed_ = 0;
  Stall current_;
  bool gapFound_ = false;
  std::atomic<bool> finished_{false};
};

class MarginFinder : public SoakSession {
 protected:
  MarginFinder() : SoakSession(SoundDevice::Paced, PlaybackThread::Gated) {}
};

TEST_F(MarginFinder, AtTheWorstPhaseTheSoundRunsDryWithinAPeriodsCostOfTheSlack) {
  const MarginPlan plan;
  ASSERT_TRUE(std::filesystem::exists(songPath)) << "install tecnoballz-data";
  withMainWindow([&](CMainDlg& dialog, QDialog& window) {
    addAndPlay(dialog, window, songPath, plan.bufferMs, plan.refillPercent);
    ASSERT_TRUE(waitForSound(settleSeconds)) << "the output stalled at " << soundSeconds() << " s";
    ASSERT_EQ(audio.underrunCount(), 0u) << "the sound ran dry before any stall";
    const int limit = StallMaker::mostCycles() * (4 * plan.periodMs() + 2 * plan.predictedSlackMs() + 1000);
    StallMaker stalls(plan, watched, paced, windows);
    ASSERT_TRUE(waitUntil([&] { return stalls.finished(); }, limit)) << "the margin finder did not finish";
    ASSERT_LE(stalls.missedPhases(), StallMaker::mostMissedPhases) << "the worst phase could not be made";
    ASSERT_TRUE(stalls.foundGap()) << "no underrun up to a stall of "
                                   << plan.predictedSlackMs() + StallMaker::lastAboveSlackMs << " ms";
    const Stall& gap = stalls.gap();
    std::printf(
        "margin: %d ms, %d %%: predicted slack %d ms, first underrun at a stall of %.2f ms (that period's run had %.2f "
        "ms queued at its due time), none at %.2f ms and below, queued at held periods' due times %.2f to %.2f ms, one "
        "period's cost at most %.2f ms, %d phases missed\n",
        plan.bufferMs, plan.refillPercent, plan.predictedSlackMs(), gap.ms, gap.queuedAtDueMs,
        stalls.longestCleanStallMs(), stalls.leastQueuedAtDueMs(), stalls.mostQueuedAtDueMs(), stalls.longestRunMs(),
        stalls.missedPhases());
    // Each held run had the worst case's slack, give or take what the run
    // before took to fill the queue.
    EXPECT_GE(stalls.leastQueuedAtDueMs(), plan.predictedSlackMs());
    EXPECT_LE(stalls.mostQueuedAtDueMs(), plan.predictedSlackMs() + stalls.longestRunMs() + 1);
    // The sound runs dry once the stall passes that slack less the held
    // run's time to its first write; the step, the device's pulls and what
    // was left in the oldest buffer are the resolution.
    const double resolution = StallMaker::stepMs + Milliseconds(PacedWaveOutput::pullEvery).count() +
                              Milliseconds(StallMaker::leftInOldest).count();
    EXPECT_GE(gap.ms, plan.predictedSlackMs() - stalls.longestRunMs());
    EXPECT_LE(gap.ms, plan.predictedSlackMs() + stalls.longestRunMs() + resolution);
  });
}

}  // namespace
}  // namespace soak
