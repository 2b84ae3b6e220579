// Damaged and unusable module files in the play list: the player plays what
// loads, shows nothing of what does not, and moves on to the next entry.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mikmod.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/paths.h"
#include "platform/system/text.h"
#include "player/module_library.h"
#include "player/module_screening.h"
#include "player/playback.h"
#include "robustness/module_corpus.h"
#include "robustness/scramble.h"
#include "support/crafted_modules.h"
#include "support/playback_events.h"
#include "support/player_fixture.h"

namespace robustness {
namespace {

using platform::HeadlessDialog;
using player_test::informationFor;
using test_support::PlaybackEvents;
using test_support::ShortSong;
using ::testing::HasSubstr;

// A damaged module that loads plays for this many periods before the user skips it.
constexpr int periodsOfALoadedCopy = 3;

// Mixed to its end at the play, so the window moves on from its next loop.
ShortSong leadSong() { return {.songName = "Lead"}; }

// Plays for about twenty seconds.
ShortSong lastSong() { return {.songName = "Last", .sampleCount = 2, .positionCount = 40, .ticksPerRow = 6}; }

std::u16string shownInformation(const MODULE& module) {
  return informationFor(module.songname ? platform::decodeWindows1252(module.songname) : u"", module.numsmp);
}

class BadModuleFixture : public player_test::PlayerFixture {
 protected:
  // From the entry before `first`, which has just been mixed to its end,
  // plays every entry to the end of the list as a user would: one that did
  // not load is left to the window to move past, one that loaded plays a few
  // periods and is then skipped with the next button if it has not ended.
  // Each entry starts once, in turn, showing what it loaded. Answers how many loaded.
  int playThrough(CMainDlg& dialog, HeadlessDialog& window, const std::vector<std::string>& names, int first) {
    const int last = static_cast<int>(names.size()) - 1;
    std::vector<int> started;
    int loaded = 0;
    PlaybackEvents events(*dialog.m_playback, [&] {
      if (events.events.back().kind != PlaybackEvents::Kind::SongStarted) return;
      const int entry = dialog.m_list.GetCurSel();
      started.push_back(entry);
      SCOPED_TRACE(entry >= 0 && entry <= last ? names[static_cast<std::size_t>(entry)] : "no entry");
      if (const MODULE* module = dialog.m_playback->module()) {
        ++loaded;
        EXPECT_EQ(informationText(window), shownInformation(*module));
        EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), module->numpos);
        return;
      }
      EXPECT_EQ(informationText(window), u"") << "something is shown of a module that did not load";
      EXPECT_EQ(dialog.m_positionSlider.GetRangeMax(), 0);
      EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0);
    });
    for (int turn = 0; turn < 2 * last + 2 && dialog.m_list.GetCurSel() < last; ++turn) {
      const int entry = dialog.m_list.GetCurSel();
      for (int period = 0; period < periodsOfALoadedCopy && dialog.m_list.GetCurSel() == entry; ++period) {
        playOnePeriod();
      }
      if (dialog.m_list.GetCurSel() == entry) test_support::tapCell(dialog, window, StripCell::FastForward);
    }
    std::vector<int> inTurn;
    for (int entry = first; entry <= last; ++entry) inTurn.push_back(entry);
    EXPECT_EQ(started, inTurn) << "the entries did not start once each, in turn";
    return loaded;
  }

  void addAll(CMainDlg& dialog, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) addFile(dialog, path);
    ASSERT_EQ(dialog.m_list.GetCount(), static_cast<int>(paths.size()));
  }
};

// The seed module's name as a test name.
std::string testName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

class DamagedModules : public BadModuleFixture, public ::testing::WithParamInterface<std::string> {};

// Between a song that ends at once and one that plays on: every damaged copy
// of the seed module is either played and skipped or passed over, and the
// last song plays. The copies of one seed are the same in every run.
TEST_P(DamagedModules, ArePlayedOrPassedOverAndTheNextGoodEntryPlays) {
  const Bytes seed = seedModule(GetParam());
  ASSERT_FALSE(seed.empty()) << "cannot read " << GetParam();
  const std::vector<DamagedModule> copies = damagedCopies(seed, seedFor(GetParam()));
  ASSERT_LT(copies.size() + 2, static_cast<std::size_t>(CMainDlg::playListCapacity));

  std::vector<std::string> names = {"lead"};
  std::vector<std::string> paths = {writeSong("lead.mod", leadSong())};
  for (const DamagedModule& copy : copies) {
    names.push_back(GetParam() + " " + copy.name);
    paths.push_back(writeModule(copy.name + ".mod", copy.bytes));
  }
  names.push_back("last");
  paths.push_back(writeSong("last.mod", lastSong()));

  runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    addAll(dialog, paths);
    dialog.m_list.SetCurSel(0);
    test_support::tapCell(dialog, window, StripCell::Play);
    ASSERT_NE(dialog.m_playback->module(), nullptr);
    ASSERT_FALSE(Player_Active()) << "the lead song was not mixed to its end at the play";

    const int loaded = playThrough(dialog, window, names, 1);
    RecordProperty("copies", static_cast<int>(copies.size()));
    RecordProperty("copiesThatLoaded", loaded - 1);
    EXPECT_EQ(dialog.m_list.GetCurSel(), static_cast<int>(paths.size()) - 1);
    EXPECT_TRUE(Player_Active()) << "the last song does not play";
    EXPECT_EQ(informationText(window), informationFor(u"Last", 31));
    EXPECT_TRUE(windows.messages.empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Seeds, DamagedModules, ::testing::ValuesIn(seedModuleNames()), testName);

// A play list file that names files no module can come from.
class UnusableFiles : public BadModuleFixture {
 protected:
  std::string writePlayList(const std::vector<std::string>& hostPaths) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& hostPath : hostPaths) {
      const std::string record = platform::encodeUtf8(platform::programPath(hostPath).value());
      bytes.push_back(static_cast<std::uint8_t>(record.size()));
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return writeModule("list.mpl", bytes);
  }

  // Loads the list through the open button and plays it from its first entry on.
  void loadAndPlayThrough(const std::vector<std::string>& names, const std::vector<std::string>& hostPaths) {
    const std::string list = writePlayList(hostPaths);
    runMainWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
      windows.answerNextFileDialog(list);
      test_support::tapCell(dialog, window, StripCell::Open);
      ASSERT_EQ(dialog.m_list.GetCount(), static_cast<int>(hostPaths.size()));
      ASSERT_EQ(dialog.m_list.GetCurSel(), 0);
      test_support::tapCell(dialog, window, StripCell::Play);
      ASSERT_NE(dialog.m_playback->module(), nullptr);
      ASSERT_FALSE(Player_Active()) << "the lead song was not mixed to its end at the play";

      playThrough(dialog, window, names, 1);
      EXPECT_EQ(dialog.m_list.GetCurSel(), static_cast<int>(hostPaths.size()) - 1);
      EXPECT_TRUE(Player_Active()) << "the last song does not play";
      EXPECT_EQ(informationText(window), informationFor(u"Last", 31));
      EXPECT_TRUE(windows.messages.empty());
    });
  }
};

TEST_F(UnusableFiles, EmptyMissingDirectoriesAndPathsThroughAFileArePassedOver) {
  const std::string lead = writeSong("lead.mod", leadSong());
  const std::string empty = writeModule("empty.mod", {});
  const std::string oneByte = writeModule("one-byte.mod", {0x4D});
  const std::filesystem::path directory = folder.path() / "folder.mod";
  std::filesystem::create_directory(directory);
  const std::string last = writeSong("last.mod", lastSong());
  loadAndPlayThrough({"lead", "empty", "one byte", "missing", "directory", "under a regular file",
                      "a folder ending in a separator", "the root folder", "last"},
                     {lead, empty, oneByte, (folder.path() / "missing.mod").string(), directory.string(),
                      lead + "/inner.mod", (folder.path() / "").string(), "/", last});
}

// Opens and closes the writing end of a FIFO whenever a reader waits on it, so
// that a player stuck opening it goes on (and the test fails) instead of
// hanging. Nothing waits on it while the player leaves it alone.
class FifoWriter {
 public:
  explicit FifoWriter(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}
  ~FifoWriter() {
    stop_ = true;
    thread_.join();
  }
  bool readerWaited() const { return readerWaited_; }

 private:
  void run() {
    while (!stop_) {
      // Without a reader the open fails at once (ENXIO).
      const int descriptor = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (descriptor >= 0) {
        readerWaited_ = true;
        ::close(descriptor);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string path_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> readerWaited_ = false;
  std::thread thread_;
};

TEST_F(UnusableFiles, FifosAndDevicesArePassedOverWithoutWaiting) {
  const std::string lead = writeSong("lead.mod", leadSong());
  const std::string fifo = (folder.path() / "fifo.mod").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string last = writeSong("last.mod", lastSong());
  FifoWriter writer(fifo);
  ::testing::internal::CaptureStderr();
  loadAndPlayThrough({"lead", "fifo", "/dev/null", "/dev/zero", "last"}, {lead, fifo, "/dev/null", "/dev/zero", last});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(writer.readerWaited()) << "the player waited for a writer on " << fifo;
  for (const std::string& device : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
    EXPECT_THAT(said, HasSubstr("loomtune: not playing " + device + ": it is not a regular file\n"));
  }
}

test_support::CraftedModule craftedModule(const std::string& name) {
  for (const test_support::CraftedModule& module : test_support::craftedModules()) {
    if (module.name == name) return module;
  }
  ADD_FAILURE() << "no crafted module " << name;
  return {};
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The largest resident size the process has had, in bytes.
std::size_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// A module's bytes at the start of 2 GiB that take no room on the disk: read
// whole, it would hold the window thread for seconds and take 2 GiB.
TEST_F(UnusableFiles, AFileTooLargeForAModuleIsPassedOverUnread) {
  const std::string lead = writeSong("lead.mod", leadSong());
  const std::string large = writeSong("large.mod", lastSong());
  std::filesystem::resize_file(large, std::uintmax_t{2} << 30);
  const std::string last = writeSong("last.mod", lastSong());
  const std::size_t peakBefore = peakResidentBytes();
  ::testing::internal::CaptureStderr();
  loadAndPlayThrough({"lead", "large", "last"}, {lead, large, last});
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("loomtune: not playing " + large + ": it is larger than the 128 MiB a module file may have\n"));
  EXPECT_LT(peakResidentBytes() - peakBefore, moduleFileLimit);
}

// A crafted Oktalyzer file whose track count wraps makes the library write
// past a heap block: given twice, it broke the heap for the second load.
TEST_F(UnusableFiles, ACraftedFileGivenTwiceIsRefusedBothTimes) {
  const std::string lead = writeSong("lead.mod", leadSong());
  const test_support::CraftedModule crafted = craftedModule("okt-track-count-wrapping");
  const std::string path = writeModule(crafted.name + crafted.extension, crafted.crafted);
  const std::string last = writeSong("last.mod", lastSong());
  ::testing::internal::CaptureStderr();
  loadAndPlayThrough({"lead", "crafted", "crafted again", "last"}, {lead, path, path, last});
  const std::string said = ::testing::internal::GetCapturedStderr();
  // A library with the fix reads the file itself, and the song after it still plays.
  if (!test_support::faultyIn(crafted, MikMod_GetVersion())) return;
  EXPECT_EQ(occurrences(said, "loomtune: not playing " + path + ": " + moduleRefusal(crafted.crafted) + "\n"), 2)
      << said;
}

// Root reads a file whatever its mode says; a path through a regular file
// (the first case of this group) is one that nobody can read.
TEST_F(UnusableFiles, AFileWithoutReadPermissionIsPassedOver) {
  if (geteuid() == 0) {
    // The fixture shuts the library down afterwards, which needs it started.
    runMainWindow([](CMainDlg&, HeadlessDialog&) {});
    GTEST_SKIP() << "running as root, which reads files of mode 000";
  }
  const std::string lead = writeSong("lead.mod", leadSong());
  const std::string locked = writeSong("locked.mod", lastSong());
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  const std::string last = writeSong("last.mod", lastSong());
  loadAndPlayThrough({"lead", "locked", "last"}, {lead, locked, last});
}

}  // namespace
}  // namespace robustness
