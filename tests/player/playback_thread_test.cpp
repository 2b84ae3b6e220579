// The playback owner's thread mixing through SDL's dummy device while the
// window thread (the test's own) plays, follows, seeks, stops and asks what
// plays, all at once, under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/sdl_wave_output.h"
#include "platform/window/backend.h"
#include "player/playback.h"
#include "settings/buffer_settings.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace {

// A window system of nothing but the window thread's queue, which the test runs.
class PostedTasks final : public platform::WindowSystem {
 public:
  PostedTasks() : WindowSystem(platform::ResourceTable{}) {}

  std::unique_ptr<platform::DialogPeer> createDialog(const platform::DialogTemplate&, platform::DialogEvents&,
                                                     platform::DialogPeer*) override {
    return nullptr;
  }
  int messageBox(const std::u16string&, const std::u16string&) override { return 1; }
  std::optional<std::u16string> chooseFile(const platform::FileChooserRequest&) override { return std::nullopt; }
  std::uint32_t milliseconds() override { return 0; }
  void post(std::function<void()> task) override {
    const std::lock_guard<std::mutex> hold(lock_);
    tasks_.push_back(std::move(task));
  }

  void runPosted() {
    std::deque<std::function<void()>> due;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      due.swap(tasks_);
    }
    for (const auto& task : due) task();
  }

 private:
  std::mutex lock_;
  std::deque<std::function<void()>> tasks_;
};

// Follows each song with the other, as the window's advance does.
class Advancing final : public PlaybackObserver {
 public:
  std::function<void()> follow;
  int ended = 0;
  int moves = 0;

  void songEnded() override {
    ++ended;
    follow();
  }
  void positionMoved(int) override { ++moves; }
};

// Writes a short song of four positions into its own folder.
class ShortSongFile {
 public:
  ShortSongFile() : path_((folder_.path() / "short.mod").string()) {
    EXPECT_TRUE(test_support::writeFile(
        path_, test_support::protrackerFile(test_support::shortSong({.positionCount = 4, .ticksPerRow = 2}))));
  }
  const char* path() const { return path_.c_str(); }

 private:
  TemporaryFolder folder_;
  std::string path_;
};

// The window system and SDL's dummy device, installed for the test.
class PlaybackThreadTest : public testing::Test {
 protected:
  PlaybackThreadTest() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::installWindowSystem(&windows);
    platform::installWaveOutput(&audio);
  }
  ~PlaybackThreadTest() override {
    audio.shutdown();
    platform::installWaveOutput(nullptr);
    platform::installWindowSystem(nullptr);
  }

  PostedTasks windows;
  platform::SdlWaveOutput audio;
  ShortSongFile song;
};

// The playback thread mixes every 100 ms.
constexpr LibrarySettings quickMixing{.buffer = {500, 20}, .sound = defaultSoundSettings};

TEST_F(PlaybackThreadTest, MixesWhileTheWindowThreadPlaysSeeksAndStops) {
  Advancing window;
  {
    Playback playback(window, quickMixing, false);
    window.follow = [&] { playback.follow(song.path(), u"short.mod", quickMixing); };
    playback.play(song.path(), u"short.mod", quickMixing);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
      windows.runPosted();
      EXPECT_FALSE(playback.summary().fileName.empty());
      (void)playback.playing();
      // Now and then, so that songs still reach their ends between.
      if (round % 300 == 100) playback.seek(round % 3);
      if (round % 1000 == 999) playback.stopAndRewind();
      if (round % 1000 == 0) playback.play(song.path(), u"short.mod", quickMixing);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_GT(window.ended, 0) << "no song was mixed to its end";
  EXPECT_GT(window.moves, 0) << "no position reached the window thread";
}

// The options dialog's track bars store into BufferSettings on the window
// thread at every step of a drag; songs mixed to their ends meanwhile wait
// for the next one at the pace of the settings they were started with.
TEST_F(PlaybackThreadTest, TheThreadReadsOnlyTheSettingsItWasStartedWith) {
  BufferSettings = quickMixing.buffer;
  Advancing window;
  {
    Playback playback(window, quickMixing, false);
    window.follow = [&] { playback.follow(song.path(), u"short.mod", quickMixing); };
    playback.play(song.path(), u"short.mod", quickMixing);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int round = 0; window.ended < 3 && std::chrono::steady_clock::now() < deadline; ++round) {
      windows.runPosted();
      BufferSettings.bufferMs = minimumBufferMs + round % (maximumBufferMs - minimumBufferMs);
      BufferSettings.refillPercent = minimumRefillPercent + round % (maximumRefillPercent - minimumRefillPercent);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(playback.mixingPeriod(), static_cast<unsigned>(PlaybackTimerPeriod(quickMixing.buffer)));
  }
  EXPECT_GE(window.ended, 3) << "too few songs were mixed to their ends";
  BufferSettings = {defaultBufferMs, defaultRefillPercent};
}

}  // namespace
