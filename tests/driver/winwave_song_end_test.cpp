// Where a song ends, the driver's mixing stops and the buffer it was filling
// waits for the next song, so that one song follows another inside a buffer;
// a held queue lets the library stop and start modules without a reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/scripted_driver_test.h"
#include "support/module_writer.h"

namespace audio_test {
namespace {

using platform::WaveCall;

constexpr std::uint32_t bytesPerFrame = 4;
constexpr std::uint32_t songEndFrames = 256;  // how often the driver looks for the end

// 4 positions of 4 rows of 2 ticks: 640 ms at 125 beats per minute.
constexpr std::uint32_t songFrames = 44100 * 640 / 1000;

std::vector<std::uint8_t> shortSongFile() {
  return test_support::protrackerFile(test_support::shortSong({.positionCount = 4, .ticksPerRow = 2}));
}

class WinWaveSongEndTest : public ScriptedDriverTest {
 protected:
  void SetUp() override {
    ScriptedDriverTest::SetUp();
    ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
    module = test_support::loadModule(shortSongFile());
    ASSERT_NE(module, nullptr);
    Player_Start(module);
    WinWave_FollowSong(module);
  }
  void TearDown() override {
    WinWave_FollowSong(nullptr);
    WinWave_HoldQueue(false);
    ScriptedDriverTest::TearDown();
  }

  // The device plays everything queued and the library mixes, until the song has ended.
  std::uint64_t playToTheEnd() {
    for (int update = 0; update < 100 && Player_Active(); ++update) {
      device.completeAll();
      MikMod_Update();
    }
    EXPECT_FALSE(Player_Active());
    return writtenBytes();
  }

  // Like playToTheEnd: the buffers written on the way.
  std::vector<char> writeToTheEnd() {
    std::vector<char> sound;
    std::size_t copied = writes().size();
    for (int update = 0; update < 100 && Player_Active(); ++update) {
      device.completeAll();
      MikMod_Update();
      const auto written = writes();
      for (; copied < written.size(); ++copied) {
        sound.insert(sound.end(), written[copied].header->data,
                     written[copied].header->data + written[copied].bufferLength);
      }
    }
    EXPECT_FALSE(Player_Active());
    return sound;
  }

  // What the song's end left mixed in the buffer that waits for the next song.
  static std::vector<char> waitingPart() {
    const SBYTE* part = WinWaveState.buffers[WinWaveState.nextBuffer];
    return {part, part + WinWaveState.pendingBytes};
  }

  // Starts the next song as a list moving on does: the ended song's tail stays queued.
  void follow(const std::vector<std::uint8_t>& file) {
    WinWave_HoldQueue(true);
    MODULE* next = test_support::loadModule(file);
    ASSERT_NE(next, nullptr);
    Player_Start(next);
    Player_Free(module);
    WinWave_HoldQueue(false);
    module = next;
    WinWave_FollowSong(next);
  }

  std::uint64_t writtenBytes() const {
    std::uint64_t bytes = 0;
    for (const auto& write : writes()) bytes += write.bufferLength;
    return bytes;
  }
};

TEST_F(WinWaveSongEndTest, MixingStopsWhereTheSongEndsAndThePartBufferWaits) {
  const std::uint64_t written = playToTheEnd();

  for (const auto& write : writes())
    EXPECT_EQ(write.bufferLength, WinWaveState.bufferBytes) << "a short buffer went out";
  const std::uint64_t mixed = written + WinWaveState.pendingBytes;
  EXPECT_GT(WinWaveState.pendingBytes, 0u);
  EXPECT_NEAR(static_cast<double>(mixed), double{songFrames} * bytesPerFrame, double{songEndFrames} * bytesPerFrame)
      << "the mixing did not stop where the song ends";

  device.completeAll();
  MikMod_Update();
  EXPECT_EQ(writtenBytes(), written) << "mixed on past the end";
}

TEST_F(WinWaveSongEndTest, TheNextSongFillsTheBufferTheEndLeftWithoutAReset) {
  playToTheEnd();
  const std::size_t before = writes().size();
  WinWave_HoldQueue(true);
  MODULE* next = test_support::loadModule(shortSongFile());  // loading stops the output too
  ASSERT_NE(next, nullptr);
  Player_Start(next);  // stops the ended module
  Player_Free(module);
  WinWave_HoldQueue(false);
  module = next;
  WinWave_FollowSong(next);
  MikMod_Update();

  EXPECT_EQ(device.countOf(WaveCall::Reset), 0u) << "the ended song's queued tail was thrown away";
  ASSERT_GT(writes().size(), before);
  EXPECT_EQ(writes()[before].bufferLength, WinWaveState.bufferBytes) << "the seam's buffer went out short";
}

// The song's looped wave rings on past its last row, and what of that is
// mixed, up to where the end is found, must not depend on where in a buffer
// the song started: a list's last song would otherwise lose up to a few
// milliseconds of it, and end in a click. The songs before it end at
// different places in their buffers.
TEST_F(WinWaveSongEndTest, ASongBehindAnotherSoundsAsItDoesAlone) {
  const std::vector<std::uint8_t> last =
      test_support::protrackerFile(test_support::shortSong({.positionCount = 1, .ticksPerRow = 4}));
  follow(last);
  std::vector<char> alone = writeToTheEnd();
  const std::vector<char> aloneEnd = waitingPart();
  alone.insert(alone.end(), aloneEnd.begin(), aloneEnd.end());
  ASSERT_FALSE(alone.empty());

  const test_support::ShortSong before[] = {
      {.positionCount = 1}, {.positionCount = 2, .ticksPerRow = 2}, {.positionCount = 4}, {.positionCount = 5}};
  for (const test_support::ShortSong& first : before) {
    SCOPED_TRACE(std::to_string(first.positionCount) + " positions of " + std::to_string(first.ticksPerRow) +
                 " ticks a row before");
    // A new start of the library, as the window's play makes one; a module
    // freed only after it would keep its samples.
    Player_Free(module);
    module = nullptr;
    MikMod_Exit();
    ASSERT_EQ(MikMod_Init(""), 0);
    follow(test_support::protrackerFile(test_support::shortSong(first)));
    std::vector<char> stream = writeToTheEnd();
    const std::size_t firstBytes = stream.size() + WinWaveState.pendingBytes;
    follow(last);
    const std::vector<char> rest = writeToTheEnd();
    const std::vector<char> end = waitingPart();
    stream.insert(stream.end(), rest.begin(), rest.end());
    stream.insert(stream.end(), end.begin(), end.end());
    ASSERT_GT(stream.size(), firstBytes);
    const std::vector<char> behind(stream.begin() + static_cast<long>(firstBytes), stream.end());
    EXPECT_EQ(behind.size(), alone.size()) << "frames: " << behind.size() / bytesPerFrame << " behind the other, "
                                           << alone.size() / bytesPerFrame << " alone";
    EXPECT_TRUE(behind == alone) << "the song sounds different behind another";
  }
}

TEST_F(WinWaveSongEndTest, StoppingTheModuleResetsTheDeviceUnlessTheQueueIsHeld) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "not held");
    MikMod_Update();
    device.clearCalls();
    WinWave_HoldQueue(held);
    Player_Stop();
    WinWave_HoldQueue(false);
    EXPECT_EQ(device.countOf(WaveCall::Reset), held ? 0u : 1u);
    Player_Start(module);
  }
}

TEST_F(WinWaveSongEndTest, PaddingWritesTheSongsTailThenSilenceUpToTheCount) {
  playToTheEnd();
  device.completeAll();
  const std::size_t before = writes().size();

  WinWave_PadWithSilence(2);

  ASSERT_EQ(writes().size(), before + 2);
  EXPECT_EQ(writes()[before].bufferLength, WinWaveState.bufferBytes);
  EXPECT_EQ(WinWaveState.pendingBytes, 0u) << "the tail was not written";
  EXPECT_EQ(WinWaveState.queuedCount.load(), 2);
  WinWave_PadWithSilence(2);
  EXPECT_EQ(writes().size(), before + 2) << "padded past the count";
}

}  // namespace
}  // namespace audio_test
