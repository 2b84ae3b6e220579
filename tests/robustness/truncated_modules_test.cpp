// XM and IT files cut short at each structure boundary and inside their
// sample data, loaded as the player loads a module and played through the
// real module library at every song position: each is refused or plays, and
// none takes the library outside its memory (which the sanitized build sees).
#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "driver/winwave_driver.h"
#include "platform/audio/scripted_wave_output.h"
#include "player/module_library.h"
#include "robustness/module_corpus.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace robustness {
namespace {

// Three seconds of sound at each position, in the player's buffers of 200 ms.
constexpr int bufferMs = 200;
constexpr int updatesPerPosition = 3;

// The library as the player starts it, on the scripted device.
class LibraryPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::installWaveOutput(&output);
    RegisterDriversAndLoaders();
    md_mode |= DMODE_SOFT_MUSIC;
    WinWave_SetBufferLength(bufferMs);
    ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
  }

  void TearDown() override {
    MikMod_Exit();
    platform::installWaveOutput(nullptr);
  }

  // Loads the file as the player does and, when it loads, plays a little of
  // every song position. False when it does not load.
  bool loadAndPlayEveryPosition(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder.hostPath(fileName);
    EXPECT_TRUE(test_support::writeFile(path, bytes));
    MODULE* module = LoadModule(path.c_str());
    if (module == nullptr) return false;
    Player_Start(module);
    for (int position = 0; position < module->numpos; ++position) {
      Player_SetPosition(static_cast<UWORD>(position));
      for (int update = 0; update < updatesPerPosition && Player_Active(); ++update) {
        output.completeAll();
        MikMod_Update();
      }
    }
    Player_Stop();
    Player_Free(module);
    return true;
  }

  platform::ScriptedWaveOutput output;
  TemporaryFolder folder;
};

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

class TruncatedModules : public LibraryPlayback, public ::testing::WithParamInterface<std::string> {};

TEST_P(TruncatedModules, AreRefusedOrPlayAtEveryPosition) {
  const Bytes seed = seedModule(GetParam());
  ASSERT_FALSE(seed.empty()) << "cannot read " << GetParam();
  ASSERT_TRUE(loadAndPlayEveryPosition(GetParam(), seed)) << "the whole module does not load";
  const std::vector<DamagedModule> copies = truncatedCopies(seed);
  ASSERT_FALSE(copies.empty());

  int loaded = 0;
  for (const DamagedModule& copy : copies) {
    SCOPED_TRACE(GetParam() + " " + copy.name);
    if (loadAndPlayEveryPosition(copy.name + "-" + GetParam(), copy.bytes)) ++loaded;
  }
  RecordProperty("copies", static_cast<int>(copies.size()));
  RecordProperty("copiesThatLoaded", loaded);
  EXPECT_GT(loaded, 0) << "no cut-short copy loads: nothing was played";
}

INSTANTIATE_TEST_SUITE_P(Seeds, TruncatedModules, ::testing::ValuesIn(truncationSeedNames()), testName);

// A whole, well-formed XM: a note of an instrument without samples follows a
// note whose volume envelope is held, on the same channel.
TEST_F(LibraryPlayback, AnEmptyInstrumentAfterAHeldEnvelopePlays) {
  test_support::ModuleSpec song{.songName = "Held, then empty", .samples = {}, .patterns = {}, .orders = {0}};
  song.samples = {{.name = "held",
                   .lengthBytes = 2000,
                   .loopStartBytes = 1000,
                   .bits = 16,
                   .volumeEnvelope = {.points = {{0, 64}, {10, 64}, {20, 32}}, .sustainPoint = 1}},
                  {.name = "empty", .lengthBytes = 0}};
  test_support::Pattern pattern;
  pattern.rows[0][0] = {.note = 13, .sample = 1};
  pattern.rows[4][0] = {.note = 25, .sample = 2};
  song.patterns = {pattern};

  EXPECT_TRUE(loadAndPlayEveryPosition("held-then-empty.xm", test_support::fastTrackerFile(song)));
}

}  // namespace
}  // namespace robustness
