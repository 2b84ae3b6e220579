// Song lengths measured in the background by the real measuring helper, and
// kept in a cache of the test's own: each file measured once, the cache used
// by a later start and refreshed when a file changes, and files that give no
// length leaving no process behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/song_lengths.h"
#include "support/held_open_fifo.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace {

using desktop::SongLengths;

const std::string tecnoballzMusic = "/usr/share/games/tecnoballz/musics/";
constexpr int waitMs = 30'000;

class ToldFiles : public SongTimingObserver {
 public:
  void timingKnown(const std::string& hostFileName) override { told.push_back(hostFileName); }
  std::vector<std::string> told;
};

// The processes whose parent is this one.
std::vector<int> childProcesses() {
  std::vector<int> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    int parent = 0;
    // The name is in parentheses and may hold spaces: read up to its last one.
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    rest >> state >> parent;
    if (parent == getpid()) children.push_back(std::stoi(entry.path().filename().string()));
  }
  return children;
}

// A song of an hour and a half, 128 positions of 64 rows of 31 ticks, which
// takes the helper half a second of work.
test_support::ModuleSpec longSong() {
  return test_support::shortSong({.positionCount = 128, .rowsPerPosition = 64, .ticksPerRow = 31});
}

class SongLengthsTest : public ::testing::Test {
 protected:
  SongLengthsTest() {
    // Each run of the helper is written down, then the real helper runs.
    std::ofstream script(helper);
    script << "#!/bin/sh\necho \"$1\" >>'" << runsFile << "'\nexec '" LOOMTUNE_MEASURE_HELPER "' \"$@\"\n";
    script.close();
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
  }

  std::unique_ptr<SongLengths> start(int capMs = 60'000) {
    auto lengths = std::make_unique<SongLengths>(desktop::SongLengthsSetup{
        .helper = QString::fromStdString(helper), .cacheFile = QString::fromStdString(cacheFile), .capMs = capMs});
    lengths->addObserver(told);
    return lengths;
  }

  std::vector<std::string> runs() const {
    std::ifstream file(runsFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  bool waitUntilTold(std::size_t count) {
    return QTest::qWaitFor([&] { return told.told.size() >= count; }, waitMs);
  }
  static bool waitUntilIdle(const SongLengths& lengths) {
    return QTest::qWaitFor([&] { return !lengths.measuring() && childProcesses().empty(); }, waitMs);
  }

  std::string copyOf(const std::string& source, const std::string& name) {
    const std::string copy = folder.hostPath(name);
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
  }

  TemporaryFolder folder;
  const std::string helper = folder.hostPath("counting-helper");
  const std::string runsFile = folder.hostPath("runs");
  const std::string cacheFile = folder.hostPath("cache/loomtune/song-lengths.json");
  ToldFiles told;
};

double seconds(const std::optional<SongTiming>& timing) { return static_cast<double>(timing->lengthUs) / 1e6; }

TEST_F(SongLengthsTest, MeasuresEachFileOnceAndALaterStartFindsItInTheCache) {
  const std::string first = tecnoballzMusic + "area1-game.mod";
  const std::string second = tecnoballzMusic + "high-score.mod";
  ASSERT_TRUE(std::filesystem::exists(first)) << "install tecnoballz-data";
  {
    auto lengths = start();
    for (const std::string& entry : {first, second, first}) lengths->entryAdded(entry);
    EXPECT_FALSE(lengths->timingOf(first)) << "known before it was measured";
    ASSERT_TRUE(waitUntilTold(2));
    ASSERT_TRUE(waitUntilIdle(*lengths));
    EXPECT_EQ(told.told, (std::vector<std::string>{first, second}));
    EXPECT_NEAR(seconds(lengths->timingOf(first)), 84.2, 1.0);
    EXPECT_NEAR(seconds(lengths->timingOf(second)), 69.0, 1.0);
    EXPECT_EQ(lengths->timingOf(first)->positionStartUs.front(), 0);
  }
  EXPECT_EQ(runs(), (std::vector<std::string>{first, second}));
  ASSERT_TRUE(std::filesystem::exists(cacheFile));

  told.told.clear();
  auto later = start();
  EXPECT_NEAR(seconds(later->timingOf(first)), 84.2, 1.0) << "known from the cache before any entry";
  later->entryAdded(second);
  EXPECT_EQ(told.told, (std::vector<std::string>{second})) << "told at once";
  QTest::qWait(100);
  EXPECT_FALSE(later->measuring());
  EXPECT_EQ(runs().size(), 2u) << "the helper ran again";
}

TEST_F(SongLengthsTest, MeasuresAgainOnceTheFileHasChanged) {
  const std::string song = copyOf(tecnoballzMusic + "area1-game.mod", "song.mod");
  auto lengths = start();
  lengths->entryAdded(song);
  ASSERT_TRUE(waitUntilTold(1));
  EXPECT_NEAR(seconds(lengths->timingOf(song)), 84.2, 1.0);

  copyOf(tecnoballzMusic + "high-score.mod", "song.mod");
  EXPECT_FALSE(lengths->timingOf(song)) << "the length of what the file held before";
  lengths->entryAdded(song);
  ASSERT_TRUE(waitUntilTold(2));
  EXPECT_NEAR(seconds(lengths->timingOf(song)), 69.0, 1.0);
  ASSERT_TRUE(waitUntilIdle(*lengths));
  lengths.reset();
  EXPECT_NEAR(seconds(start()->timingOf(song)), 69.0, 1.0) << "the cache keeps the new length";
  EXPECT_EQ(runs().size(), 2u);
}

struct NoLength {
  const char* name;
  std::vector<std::uint8_t> bytes;
  int capMs;
};

void PrintTo(const NoLength& file, std::ostream* out) { *out << file.name; }

class SongWithoutLength : public SongLengthsTest, public ::testing::WithParamInterface<NoLength> {};

// Neither gives a length nor leaves a process; the entry after it is measured,
// and the file is not measured again in the same run.
TEST_P(SongWithoutLength, GivesNoLengthAndLeavesNoProcess) {
  const std::string file = folder.hostPath("song.mod");
  ASSERT_TRUE(test_support::writeFile(file, GetParam().bytes));
  const std::string next = tecnoballzMusic + "high-score.mod";
  auto lengths = start(GetParam().capMs);
  lengths->entryAdded(file);
  lengths->entryAdded(next);
  ASSERT_TRUE(waitUntilTold(1));
  ASSERT_TRUE(waitUntilIdle(*lengths)) << "a helper is left running";
  EXPECT_EQ(told.told, (std::vector<std::string>{next}));
  EXPECT_FALSE(lengths->timingOf(file));
  lengths->entryAdded(file);
  QTest::qWait(100);
  EXPECT_FALSE(lengths->measuring());
  EXPECT_EQ(runs(), (std::vector<std::string>{file, next}));
}

INSTANTIATE_TEST_SUITE_P(Files, SongWithoutLength,
                         ::testing::Values(NoLength{"not_a_module", std::vector<std::uint8_t>(4000, 'x'), 60'000},
                                           NoLength{"longer_than_the_cap", test_support::protrackerFile(longSong()),
                                                    100}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

TEST_F(SongLengthsTest, IgnoresADamagedCache) {
  const std::string song = tecnoballzMusic + "high-score.mod";
  const std::vector<std::string> damaged = {
      "\x01\x02not json", "{\"songs\": 5}", "[1, 2]",
      "{\"songs\": [{\"path\": \"" + song + "\", \"size\": \"big\", \"modifiedNs\": 1, \"lengthUs\": 5}]}",
      "{\"songs\": [{\"path\": \"" + song + "\", \"size\": 1, \"modif"};
  for (const std::string& content : damaged) {
    std::filesystem::create_directories(std::filesystem::path(cacheFile).parent_path());
    std::ofstream(cacheFile, std::ios::trunc) << content;
    told.told.clear();
    auto lengths = start();
    EXPECT_FALSE(lengths->timingOf(song)) << content;
    lengths->entryAdded(song);
    ASSERT_TRUE(waitUntilTold(1)) << content;
    ASSERT_TRUE(waitUntilIdle(*lengths));
    EXPECT_NEAR(seconds(start()->timingOf(song)), 69.0, 1.0) << "the cache written again, after " << content;
  }
}

// In the cache's place: what a start must neither wait on nor read without end.
enum class CachePlace { LinkToDevZero, HeldOpenFifo };

const char* nameOf(CachePlace place) { return place == CachePlace::LinkToDevZero ? "LinkToDevZero" : "HeldOpenFifo"; }
void PrintTo(CachePlace place, std::ostream* out) { *out << nameOf(place); }

class CacheNoRegularFile : public SongLengthsTest, public ::testing::WithParamInterface<CachePlace> {};

TEST_P(CacheNoRegularFile, IsPassedOverAndReplacedByTheNextSave) {
  const std::string song = tecnoballzMusic + "high-score.mod";
  std::filesystem::create_directories(std::filesystem::path(cacheFile).parent_path());
  std::optional<HeldOpenFifo> fifo;
  if (GetParam() == CachePlace::LinkToDevZero) {
    std::filesystem::create_symlink("/dev/zero", cacheFile);
  } else {
    fifo.emplace(cacheFile);
    ASSERT_TRUE(fifo->held());
  }
  const auto began = std::chrono::steady_clock::now();
  auto lengths = start();
  // The FIFO's writer lets go after a minute: a start that waited on it ends by then.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30)) << "the start waited on the cache";
  EXPECT_FALSE(lengths->timingOf(song));
  lengths->entryAdded(song);
  ASSERT_TRUE(waitUntilTold(1));
  ASSERT_TRUE(waitUntilIdle(*lengths));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(cacheFile)));
  EXPECT_NEAR(seconds(start()->timingOf(song)), 69.0, 1.0) << "the cache saved in its place is not read";
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/zero")) << "the save went through the link";
}

INSTANTIATE_TEST_SUITE_P(Places, CacheNoRegularFile,
                         ::testing::Values(CachePlace::LinkToDevZero, CachePlace::HeldOpenFifo), [](const auto& place) {
                           return place.param == CachePlace::LinkToDevZero ? "LinkToDevZero" : "HeldOpenFifo";
                         });

TEST_F(SongLengthsTest, EndingKillsTheMeasurementUnderWay) {
  const std::string file = folder.hostPath("long.mod");
  ASSERT_TRUE(test_support::writeFile(file, test_support::protrackerFile(longSong())));
  auto lengths = start();
  lengths->entryAdded(file);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lengths->measuring(); }, waitMs));
  lengths.reset();
  EXPECT_TRUE(childProcesses().empty());
}

TEST_F(SongLengthsTest, AMissingHelperGivesNoLengths) {
  const std::string song = tecnoballzMusic + "high-score.mod";
  SongLengths lengths({.helper = QString::fromStdString(folder.hostPath("no-such-helper")),
                       .cacheFile = QString::fromStdString(cacheFile)});
  lengths.addObserver(told);
  lengths.entryAdded(song);
  ASSERT_TRUE(waitUntilIdle(lengths));
  QTest::qWait(100);
  EXPECT_FALSE(lengths.timingOf(song));
  EXPECT_TRUE(told.told.empty());
}

}  // namespace
