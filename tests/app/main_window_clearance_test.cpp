// The main window plays only what its clearance has cleared: a play of a
// file still being read waits for it, a refused file never reaches the
// library, and a file that broke the reader is told once in the window.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main_dlg.h"
#include "app/resource_ids.h"
#include "player/module_digest.h"
#include "support/headless_main_window.h"

using platform::HeadlessDialog;
using test_support::HeadlessProgramWindows;
using test_support::tapCell;

namespace {

// Both files must be on the machine: the add dialog picks them and digestOfFile reads them.
constexpr char firstSong[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";
constexpr char secondSong[] = "/usr/share/games/tecnoballz/musics/area2-game.mod";

// A file that cannot be opened raises no error here: the iterators meet the end at once and the
// digest is that of no bytes.
std::string digestOfFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return moduleDigest(bytes);
}

// Clears what the test says, with the digests it says.
class ScriptedClearance : public ModuleClearance {
 public:
  Readiness readyToPlay(const std::string& hostFileName) override {
    asked.push_back(hostFileName);
    const auto found = readiness.find(hostFileName);
    // A file the test gave no readiness counts as refused, so a test names each file it wants
    // treated otherwise.
    return found == readiness.end() ? Readiness::Refused : found->second;
  }
  bool cleared(const std::string& hostFileName, const std::string& digest) override {
    // Noted before the digests are compared, so a check that fails is in the list as well.
    checked.push_back(hostFileName);
    const auto found = digests.find(hostFileName);
    return found != digests.end() && found->second == digest;
  }
  void addObserver(ClearanceObserver& observer) override { observers.insert(&observer); }
  void removeObserver(ClearanceObserver& observer) override { observers.erase(&observer); }

  // Readiness and digest are both set before the observers are told, so a window that asks again
  // inside the call already finds the file cleared.
  void clear(const std::string& hostFileName) {
    readiness[hostFileName] = Readiness::Cleared;
    digests[hostFileName] = digestOfFile(hostFileName.c_str());
    // The loop walks a copy, since an observer may remove itself while it is told, which would
    // break the walk over the set itself.
    for (ClearanceObserver* observer : std::set<ClearanceObserver*>(observers))
      observer->clearanceDecided(hostFileName);
  }

  std::map<std::string, Readiness> readiness;
  std::map<std::string, std::string> digests;
  std::vector<std::string> asked;
  std::vector<std::string> checked;
  std::set<ClearanceObserver*> observers;
};

class MainWindowClearanceTest : public ::testing::Test {
 protected:
  // The main window with the clearance, the list holding both songs, the first selected.
  void withWindow(const std::function<void(CMainDlg&, HeadlessDialog&)>& body) {
    system.answerNextFileDialog(firstSong);
    system.answerNextFileDialog(secondSong);
    {
      CMainDlg dialog(nullptr);
      dialog.m_clearance = &clearance;
      system.onNextDialog([&](HeadlessDialog& window) {
        dialog.AddFile();
        dialog.AddFile();
        dialog.m_list.SetCurSel(0);
        body(dialog, window);
        // DoModal returns only once the window has ended, so a window the body leaves open is
        // ended here.
        if (!window.isEnded()) dialog.EndDialog(platform::IDOK);
      });
      dialog.DoModal();
    }
    // The dialog is destroyed by now while the clearance lives on, so an observer still in the set
    // would be a dangling pointer.
    EXPECT_TRUE(clearance.observers.empty()) << "the window still listens after it closed";
  }

  HeadlessProgramWindows system;
  ScriptedClearance clearance;
};

TEST_F(MainWindowClearanceTest, APlayOfAFileBeingReadWaitsForItAndThenPlays) {
  clearance.readiness[firstSong] = ModuleClearance::Readiness::Measuring;
  withWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    tapCell(dialog, window, StripCell::Play);
    EXPECT_FALSE(dialog.m_playback->playing()) << "played before it was read";
    // The digest of loaded bytes is what cleared() compares, so no entry here means the play
    // stopped at the readiness question.
    EXPECT_TRUE(clearance.checked.empty()) << "its bytes were loaded";
    // The window is told of each decision by file name, so it has to compare the name with the
    // play that waits.
    clearance.clear(secondSong);
    EXPECT_FALSE(dialog.m_playback->playing()) << "another file's end started it";
    clearance.clear(firstSong);
    EXPECT_TRUE(dialog.m_playback->playing());
    EXPECT_STREQ(dialog.m_playback->fileName(), firstSong);
    EXPECT_EQ(clearance.checked, std::vector<std::string>{firstSong}) << "the bytes loaded are those cleared";
  });
}

TEST_F(MainWindowClearanceTest, AWaitingPlayIsDroppedWhenTheSelectionMovesOn) {
  clearance.readiness[firstSong] = ModuleClearance::Readiness::Measuring;
  withWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    tapCell(dialog, window, StripCell::Play);
    // The selection leaves the first song between the request and the decision, so the decision
    // that follows must start nothing.
    dialog.m_list.SetCurSel(1);
    clearance.clear(firstSong);
    EXPECT_FALSE(dialog.m_playback->playing());
  });
}

struct Withheld {
  const char* name;
  ModuleClearance::Readiness readiness;
  // Null for a file that is not cleared; the digests then hold no entry for it.
  const char* digestOf;  // when cleared: the bytes it cleared are those of this file
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Withheld& withheld, std::ostream* out) { *out << withheld.name; }

class WithheldFile : public MainWindowClearanceTest, public ::testing::WithParamInterface<Withheld> {};

TEST_P(WithheldFile, NeverReachesTheLibrary) {
  clearance.readiness[firstSong] = GetParam().readiness;
  // With Cleared and the second song's digest, the first song passes readyToPlay but then fails
  // cleared(), as its own bytes give another digest.
  if (GetParam().digestOf) clearance.digests[firstSong] = digestOfFile(GetParam().digestOf);
  const bool cleared = GetParam().readiness == ModuleClearance::Readiness::Cleared;
  withWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    tapCell(dialog, window, StripCell::Play);
    EXPECT_FALSE(dialog.m_playback->playing());
    EXPECT_EQ(dialog.GetDlgItem(resource::informationText)->GetWindowText(), u"") << "a module was loaded";
    // Refused gives cleared false, so the list must be empty; the case with other bytes gives
    // true, so the list must hold the check that failed.
    EXPECT_EQ(clearance.checked.empty(), !cleared) << "the bytes of a file not cleared were taken for loading";
  });
}

// The names end up in the test names, where GoogleTest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, WithheldFile,
    ::testing::Values(Withheld{"refused", ModuleClearance::Readiness::Refused, nullptr},
                      Withheld{"holding_no_module_the_reader_plays", ModuleClearance::Readiness::NoModule, nullptr},
                      Withheld{"other_bytes_than_those_cleared", ModuleClearance::Readiness::Cleared, secondSong}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST_F(MainWindowClearanceTest, AFileThatBrokeTheReaderIsToldInTheWindowByItsEntry) {
  withWindow([&](CMainDlg&, HeadlessDialog&) {
    for (ClearanceObserver* observer : clearance.observers) observer->fileBrokeReader(secondSong);
  });
  ASSERT_EQ(system.messages.size(), 1u);
  // A search from the back limited to position 0 finds the text only at the very start, so words
  // may follow it in the message.
  EXPECT_EQ(system.messages.front().rfind(u"area2-game.mod broke the song reader, so it will not be played.", 0), 0u)
      << std::string(system.messages.front().begin(), system.messages.front().end());
}

}  // namespace
