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

TEST(PlaybackThread, MixesWhileTheWindowThreadPlaysSeeksAndStops) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TemporaryFolder folder;
  const std::string song = (folder.path() / "short.mod").string();
  ASSERT_TRUE(test_support::writeFile(
      song, test_support::protrackerFile(test_support::shortSong({.positionCount = 4, .ticksPerRow = 2}))));

  PostedTasks windows;
  platform::installWindowSystem(&windows);
  platform::SdlWaveOutput audio;
  platform::installWaveOutput(&audio);
  BufferSettings = {500, 20};  // the playback thread mixes every 100 ms
  Advancing window;
  {
    Playback playback(window);
    window.follow = [&] { playback.follow(song.c_str(), u"short.mod"); };
    playback.play(song.c_str(), u"short.mod");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
      windows.runPosted();
      EXPECT_FALSE(playback.summary().fileName.empty());
      (void)playback.playing();
      // Now and then, so that songs still reach their ends between.
      if (round % 300 == 100) playback.seek(round % 3);
      if (round % 1000 == 999) playback.stopAndRewind();
      if (round % 1000 == 0) playback.play(song.c_str(), u"short.mod");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_GT(window.ended, 0) << "no song was mixed to its end";
  EXPECT_GT(window.moves, 0) << "no position reached the window thread";
  audio.shutdown();
  platform::installWaveOutput(nullptr);
  platform::installWindowSystem(nullptr);
}

}  // namespace
