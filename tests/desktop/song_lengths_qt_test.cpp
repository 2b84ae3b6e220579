// Song lengths measured in the background by the real measuring helper, and
// kept in a cache of the test's own: each file measured once, the cache used
// by a later start and refreshed when a file changes, and files that give no
// length leaving no process behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/song_lengths.h"
#include "player/module_digest.h"
#include "support/held_open_fifo.h"
#include "support/module_writer.h"
#include "support/oktalyzer_announcing.h"
#include "support/temporary_folder.h"

namespace {

using desktop::SongLengths;

const std::string tecnoballzMusic = "/usr/share/games/tecnoballz/musics/";
constexpr int waitMs = 30'000;

class ToldFiles : public SongTimingObserver, public ClearanceObserver {
 public:
  void timingKnown(const std::string& hostFileName) override { told.push_back(hostFileName); }
  void clearanceDecided(const std::string& hostFileName) override { decided.push_back(hostFileName); }
  void fileBrokeReader(const std::string& hostFileName) override { broke.push_back(hostFileName); }
  std::vector<std::string> told;
  std::vector<std::string> decided;
  std::vector<std::string> broke;
};

using Readiness = ModuleClearance::Readiness;

std::string digestOfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return moduleDigest(bytes);
}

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

// Each row of the long song played 16 times over: its measuring takes some
// seconds, far past a cap that a real song's measuring stays well within,
// even on a loaded machine.
test_support::ModuleSpec songPastTheCap() {
  test_support::ModuleSpec song = longSong();
  for (auto& row : song.patterns.at(0).rows)
    row.at(2) = {.effect = test_support::effectExtended, .parameter = test_support::extendedPatternDelay | 0xF};
  return song;
}

class SongLengthsTest : public ::testing::Test {
 protected:
  SongLengthsTest() {
    // Each run of the helper is written down by the file it is handed, then the real helper runs.
    std::ofstream script(helper);
    script << "#!/bin/sh\nreadlink /proc/$$/fd/0 >>'" << runsFile << "'\nexec '" LOOMTUNE_MEASURE_HELPER "'\n";
    script.close();
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
  }

  std::unique_ptr<SongLengths> start(int capMs = 60'000, const std::string& helperFile = {}) {
    auto lengths = std::make_unique<SongLengths>(
        desktop::SongLengthsSetup{.helper = QString::fromStdString(helperFile.empty() ? helper : helperFile),
                                  .cacheFile = QString::fromStdString(cacheFile),
                                  .capMs = capMs});
    lengths->addObserver(static_cast<SongTimingObserver&>(told));
    lengths->addObserver(static_cast<ClearanceObserver&>(told));
    return lengths;
  }

  bool waitUntilDecided(const std::string& file) {
    return QTest::qWaitFor([&] { return std::count(told.decided.begin(), told.decided.end(), file) > 0; }, waitMs);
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
  Readiness readiness;  // a song still mixing at the cap was read without harm that long: it plays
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
  EXPECT_EQ(lengths->readyToPlay(file), GetParam().readiness);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SongWithoutLength,
    ::testing::Values(NoLength{"not_a_module", std::vector<std::uint8_t>(4000, 'x'), 60'000, Readiness::NoModule},
                      NoLength{"longer_than_the_cap", test_support::protrackerFile(songPastTheCap()), 1000,
                               Readiness::Cleared}),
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

TEST_F(SongLengthsTest, APlayOfAFileNotReadYetReadsItAtOnceAheadOfTheQueue) {
  const std::string queued = folder.hostPath("long.mod");
  ASSERT_TRUE(test_support::writeFile(queued, test_support::protrackerFile(longSong())));
  const std::string played = copyOf(tecnoballzMusic + "area1-game.mod", "played.mod");
  auto lengths = start();
  lengths->entryAdded(queued);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lengths->measuring(); }, waitMs));
  EXPECT_EQ(lengths->readyToPlay(played), Readiness::Measuring);
  ASSERT_TRUE(waitUntilDecided(played));
  EXPECT_EQ(told.decided, std::vector<std::string>{played}) << "the queue went first";
  EXPECT_EQ(lengths->readyToPlay(played), Readiness::Cleared);
  EXPECT_TRUE(lengths->cleared(played, digestOfFile(played)));
  EXPECT_NEAR(seconds(lengths->timingOf(played)), 84.2, 1.0);
  ASSERT_TRUE(waitUntilDecided(queued)) << "the file put back was not read";
  EXPECT_EQ(lengths->readyToPlay(queued), Readiness::Cleared);
}

// Changed with a new time of change, and changed behind the same size and time.
TEST_F(SongLengthsTest, AFileChangedAfterItWasReadIsReadAgainBeforeItPlays) {
  const std::string song = copyOf(tecnoballzMusic + "area1-game.mod", "song.mod");
  const std::string before = digestOfFile(song);
  auto lengths = start();
  ASSERT_EQ(lengths->readyToPlay(song), Readiness::Measuring);
  ASSERT_TRUE(waitUntilDecided(song));
  ASSERT_EQ(lengths->readyToPlay(song), Readiness::Cleared);

  copyOf(tecnoballzMusic + "high-score.mod", "song.mod");
  EXPECT_FALSE(lengths->cleared(song, digestOfFile(song)));
  EXPECT_EQ(lengths->readyToPlay(song), Readiness::Measuring);
  told.decided.clear();
  ASSERT_TRUE(waitUntilDecided(song));
  EXPECT_TRUE(lengths->cleared(song, digestOfFile(song)));
  EXPECT_FALSE(lengths->cleared(song, before));
  EXPECT_EQ(lengths->readyToPlay(song), Readiness::Measuring) << "other bytes than those read still count";

  told.decided.clear();
  ASSERT_TRUE(waitUntilDecided(song));
  const auto stamp = std::filesystem::last_write_time(song);
  std::vector<char> bytes(std::filesystem::file_size(song));
  std::ifstream(song, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes[bytes.size() / 2] ^= 1;
  std::ofstream(song, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::filesystem::last_write_time(song, stamp);
  EXPECT_EQ(lengths->readyToPlay(song), Readiness::Cleared) << "the size and time alone are the same";
  EXPECT_FALSE(lengths->cleared(song, digestOfFile(song)));
  EXPECT_EQ(lengths->readyToPlay(song), Readiness::Measuring);
  told.decided.clear();
  ASSERT_TRUE(waitUntilDecided(song));
  EXPECT_TRUE(lengths->cleared(song, digestOfFile(song)));
}

struct ReaderCase {
  const char* name;
  std::uint16_t announcedPatterns;
  bool breaksTheReader;
};

void PrintTo(const ReaderCase& file, std::ostream* out) { *out << file.name; }

class FileForTheReader : public SongLengthsTest, public ::testing::WithParamInterface<ReaderCase> {};

// Through the helper without the screening, which would refuse the file
// before the library sees it: the library itself faults on it, the glibc's
// checks end the helper, and the file is refused for the run, told once.
TEST_P(FileForTheReader, IsRefusedForTheRunWhenItBreaksTheReader) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator stands in for glibc's, and its red zones see no write of the uninstrumented library.
  if (GetParam().breaksTheReader) GTEST_SKIP() << "glibc's heap checks are not in the address sanitizer's builds";
#endif
  if (const std::string fixed = test_support::trackCountFixedInInstalledLibrary();
      GetParam().breaksTheReader && !fixed.empty())
    GTEST_SKIP() << fixed;
  const std::string file = folder.hostPath("song.okt");
  ASSERT_TRUE(test_support::writeFile(file, test_support::oktalyzerAnnouncing(GetParam().announcedPatterns)));
  auto lengths = start(60'000, LOOMTUNE_UNSCREENED_MEASURE_HELPER);
  lengths->entryAdded(file);
  ASSERT_TRUE(waitUntilDecided(file));
  ASSERT_TRUE(waitUntilIdle(*lengths));
  const bool broke = GetParam().breaksTheReader;
  EXPECT_EQ(told.broke, broke ? std::vector<std::string>{file} : std::vector<std::string>{});
  EXPECT_EQ(lengths->readyToPlay(file), broke ? Readiness::Refused : Readiness::Cleared);
  EXPECT_EQ(lengths->cleared(file, digestOfFile(file)), !broke);
  lengths->entryAdded(file);
  QTest::qWait(100);
  EXPECT_FALSE(lengths->measuring()) << "read again";
  EXPECT_EQ(told.broke.size(), broke ? 1u : 0u) << "told again";
}

INSTANTIATE_TEST_SUITE_P(Oktalyzer, FileForTheReader,
                         ::testing::Values(ReaderCase{"well_formed", 4, false},
                                           ReaderCase{"track_count_overflowing", 8193, true}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

TEST_F(SongLengthsTest, AMissingHelperGivesNoLengths) {
  const std::string song = tecnoballzMusic + "high-score.mod";
  SongLengths lengths({.helper = QString::fromStdString(folder.hostPath("no-such-helper")),
                       .cacheFile = QString::fromStdString(cacheFile)});
  lengths.addObserver(static_cast<SongTimingObserver&>(told));
  lengths.entryAdded(song);
  ASSERT_TRUE(waitUntilIdle(lengths));
  QTest::qWait(100);
  EXPECT_FALSE(lengths.timingOf(song));
  EXPECT_TRUE(told.told.empty());
  EXPECT_EQ(lengths.readyToPlay(song), Readiness::Refused) << "a file no helper has read";
}

}  // namespace
