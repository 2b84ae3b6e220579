/*
 * Drives the editing and adding of play list entries through a headless main window and checks
 * that each name in the list box stays paired with the path stored at the same index. The editing
 * cases apply a table of steps both to the dialog and to a small model kept beside it, then
 * compare the two. The adding tests queue their file dialog answers before the code that asks for
 * them runs, and afterwards read the recorded requests and message boxes. Answers are used up in
 * the order they were queued, so that order decides which file each add receives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/text.h"
#include "player/playback.h"
#include "playlist/display_name.h"
#include "support/headless_main_window.h"

using platform::HeadlessDialog;
using test_support::HeadlessProgramWindows;
using test_support::tapCell;
using test_support::withMainWindow;

namespace {

// A list row as the tests see it: the shown name with its full path. The defaulted equality lets
// whole lists be compared in one expectation.
struct Entry {
  std::u16string name;
  std::u16string path;
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this overload by the argument's type and uses it to print entries when a
// comparison fails.
void PrintTo(const Entry& entry, std::ostream* out) {
  *out << platform::encodeUtf8(entry.name) << " <" << platform::encodeUtf8(entry.path) << ">";
}

// Pairs row i of the list box with path slot i. Only the first GetCount() slots are read, as the
// ones after them belong to no row.
std::vector<Entry> entriesOf(const CMainDlg& dialog) {
  std::vector<Entry> entries;
  for (int i = 0; i < dialog.m_list.GetCount(); ++i) entries.push_back({dialog.m_list.GetText(i), dialog.m_paths[i]});
  return entries;
}

// ---------------------------------------------------------------- display names

struct NameCase {
  const char16_t* path;
  const char16_t* name;
};

// Only a backslash separates folders here: a path without one is its own name, even when it holds
// forward slashes, and a path ending in one has an empty name. So "\mods\a/b.xm" gives "a/b.xm".
TEST(DisplayNameTest, IsTheTextAfterTheLastBackslash) {
  const NameCase cases[] = {
      {u"\\My Documents\\songs\\tune.xm", u"tune.xm"},
      {u"tune.xm", u"tune.xm"},
      {u"\\My Documents\\songs\\", u""},
      {u"\\", u""},
      {u"", u""},
      {u"/home/ann/tune.xm", u"/home/ann/tune.xm"},
      {u"\\mods\\a/b.xm", u"a/b.xm"},
      {u"\\mods\\Grüße ♪.mod", u"Grüße ♪.mod"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(DisplayName(c.path), c.name) << platform::encodeUtf8(c.path);
}

// ---------------------------------------------------------------- remove and move

enum class Edit { Remove, Up, Down };

// One list, the row selected at the start, the steps to apply and the names and selection they
// have to leave.
struct EditCase {
  const char* testName;
  std::vector<std::u16string> names;
  int selected;  // -1: nothing selected
  std::vector<Edit> edits;
  std::vector<std::u16string> expectedNames;
  int expectedSelection;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.testName; }

// After a removal the selection keeps its index, which is now the next entry: taking row 1 out of
// X, Y, Z leaves X, Z with row 1 selected. If the last row goes, nothing is selected (-1). A move
// carries the selection along, and a move past either end or without a selection changes nothing,
// as the third step of UpAllTheWay shows.
const EditCase editCases[] = {
    {"RemoveOnEmptyList", {}, -1, {Edit::Remove}, {}, -1},
    {"RemoveWithNoSelection", {u"X", u"Y", u"Z"}, -1, {Edit::Remove}, {u"X", u"Y", u"Z"}, -1},
    {"RemoveTheOnlyEntry", {u"X"}, 0, {Edit::Remove}, {}, -1},
    {"RemoveTheLastOfSeveral", {u"X", u"Y", u"Z"}, 2, {Edit::Remove}, {u"X", u"Y"}, -1},
    {"RemoveTheMiddleSelectsTheNext", {u"X", u"Y", u"Z"}, 1, {Edit::Remove}, {u"X", u"Z"}, 1},
    {"RemoveTheFirst", {u"X", u"Y", u"Z"}, 0, {Edit::Remove}, {u"Y", u"Z"}, 0},
    {"RemoveTwice", {u"X", u"Y", u"Z"}, 0, {Edit::Remove, Edit::Remove}, {u"Z"}, 0},
    {"UpAtTheTop", {u"X", u"Y", u"Z"}, 0, {Edit::Up}, {u"X", u"Y", u"Z"}, 0},
    {"UpFromTheBottom", {u"X", u"Y", u"Z"}, 2, {Edit::Up}, {u"X", u"Z", u"Y"}, 1},
    {"UpWithNoSelection", {u"X", u"Y", u"Z"}, -1, {Edit::Up}, {u"X", u"Y", u"Z"}, -1},
    {"UpOnEmptyList", {}, -1, {Edit::Up}, {}, -1},
    {"DownAtTheBottom", {u"X", u"Y", u"Z"}, 2, {Edit::Down}, {u"X", u"Y", u"Z"}, 2},
    {"DownFromTheTop", {u"X", u"Y", u"Z"}, 0, {Edit::Down}, {u"Y", u"X", u"Z"}, 1},
    {"DownWithNoSelection", {u"X", u"Y", u"Z"}, -1, {Edit::Down}, {u"X", u"Y", u"Z"}, -1},
    {"DownOnTheOnlyEntry", {u"X"}, 0, {Edit::Down}, {u"X"}, 0},
    {"UpThenDownRestores", {u"X", u"Y", u"Z"}, 1, {Edit::Up, Edit::Down}, {u"X", u"Y", u"Z"}, 1},
    {"DownThenUpRestores", {u"X", u"Y", u"Z"}, 1, {Edit::Down, Edit::Up}, {u"X", u"Y", u"Z"}, 1},
    {"UpAllTheWay", {u"X", u"Y", u"Z"}, 2, {Edit::Up, Edit::Up, Edit::Up}, {u"Z", u"X", u"Y"}, 0},
    // Entries with the same name keep their own paths (checked through the paths below).
    {"MoveAmongEqualNames", {u"A", u"A", u"B"}, 2, {Edit::Up}, {u"A", u"B", u"A"}, 1},
};

// Each case runs in a main window of its own.
class PlayListEditTest : public ::testing::TestWithParam<EditCase> {
 protected:
  HeadlessProgramWindows system;
};

// Runs the steps on the dialog and on a model of name and path pairs, so that a path left behind
// by its name shows up as a difference.
TEST_P(PlayListEditTest, KeepsNamesAndPathsInStep) {
  const EditCase& c = GetParam();
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    // Distinct paths for equal names: the folder tells them apart.
    std::vector<Entry> expected;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      // The folder grows by one x for each row: \songs\A, \songsx\A, \songsxx\B. Entries with
      // equal names therefore still have different paths.
      const std::u16string path = u"\\songs" + std::u16string(i, u'x') + u"\\" + c.names[i];
      const int index = dialog.m_list.AddString(c.names[i]);
      dialog.m_paths[index] = path;
      expected.push_back({c.names[i], path});
    }
    // With -1 no row is tapped, which leaves the list as it opened, without a selection.
    if (c.selected >= 0) window.tapListEntry(1032, c.selected);

    // Does one step on the dialog and the same step on the model. The model's selection is tracked
    // here and not read back from the dialog, so an error in the dialog can't leak into what is
    // expected.
    auto apply = [&](Edit edit, std::vector<Entry>& model, int& selection) {
      switch (edit) {
        case Edit::Remove:
          dialog.RemoveSelected();
          if (selection >= 0) {
            model.erase(model.begin() + selection);
            // After the erase the same index names the following entry. Removing row 2 of 3 leaves
            // a size of 2, and 2 >= 2 means there is no following entry.
            if (selection >= static_cast<int>(model.size())) selection = -1;
          }
          break;
        case Edit::Up:
          dialog.MoveUp();
          // The comma joins the swap and the decrement into one statement, so both depend on the
          // condition. At row 0 neither happens.
          if (selection > 0) std::swap(model[selection], model[selection - 1]), --selection;
          break;
        case Edit::Down:
          dialog.MoveDown();
          // For row 2 of 3 the test is 3 < 3, so the bottom entry stays. The check for a selection
          // comes first because -1 + 1 would pass as row 0.
          if (selection >= 0 && selection + 1 < static_cast<int>(model.size())) {
            std::swap(model[selection], model[selection + 1]);
            ++selection;
          }
          break;
      }
    };
    int selection = c.selected;
    for (Edit edit : c.edits) apply(edit, expected, selection);

    std::vector<std::u16string> names;
    for (const Entry& entry : entriesOf(dialog)) names.push_back(entry.name);
    // The table gives the names and selection in plain values, which also checks the model's own
    // rules. The names alone would miss two equal names with their paths swapped, which the
    // comparison of whole entries finds.
    EXPECT_EQ(names, c.expectedNames);
    EXPECT_EQ(dialog.m_list.GetCurSel(), c.expectedSelection);
    EXPECT_EQ(entriesOf(dialog), expected) << "paths moved apart from their names";
  });
}

INSTANTIATE_TEST_SUITE_P(RemoveAndMove, PlayListEditTest, ::testing::ValuesIn(editCases),
                         [](const ::testing::TestParamInfo<EditCase>& testParam) {
                           // GoogleTest makes this part of the test's name, so each testName has
                           // to be unique and hold only letters, digits and underscores.
                           return std::string(testParam.param.testName);
                         });

// ---------------------------------------------------------------- adding

class AddFileTest : public ::testing::Test {
 protected:
  // Holds the queued answers and records file requests and messages. GoogleTest builds a new
  // fixture for each test, so none of these carry over to the next.
  HeadlessProgramWindows system;
};

// Taps the strip's cell, where most tests here call AddFile directly, so the way from the tap to
// the file dialog is covered too.
TEST_F(AddFileTest, AsksForOneModuleFileOwnedByTheMainWindow) {
  system.answerNextFileDialog("/My Documents/songs/tune.xm");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    tapCell(dialog, window, StripCell::Plus);
    ASSERT_EQ(system.fileRequests.size(), 1u);
    const platform::FileChooserRequest& request = system.fileRequests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.owner, dialog.peer());
    EXPECT_EQ(request.title, u"Open MOD or similar file");
    ASSERT_EQ(request.filters.size(), 3u);
    EXPECT_EQ(request.filters[0], (platform::FileFilter{u"MOD-type files", u"*.mod;*.med;*.s3m;*.stm;*.xm"}));
    EXPECT_EQ(request.filters[1].description, u"All module files");
    EXPECT_EQ(request.filters[2], (platform::FileFilter{u"All files (*)", u"*.*"}));
    EXPECT_EQ(request.maxPathLength, 259u);
    EXPECT_TRUE(request.initialName.empty());

    // The answer is a host path with forward slashes; the stored path has backslashes, and the
    // name is what follows the last of them.
    EXPECT_EQ(entriesOf(dialog), (std::vector<Entry>{{u"tune.xm", u"\\My Documents\\songs\\tune.xm"}}));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    EXPECT_TRUE(system.messages.empty());
  });
}

// Every loader the library registers, by the extension its files carry.
TEST_F(AddFileTest, TheSecondFilterOffersEveryFormatTheLibraryReads) {
  system.answerNextFileDialog("/mods/tune.it");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog&) {
    dialog.AddFile();
    ASSERT_EQ(system.fileRequests.size(), 1u);
    // The added semicolon ends the last pattern like the others, so searching for "*.it;" finds
    // the whole extension and not the start of a longer one, wherever it stands in the list.
    const std::u16string patterns = system.fileRequests[0].filters.at(1).patterns + u';';
    for (const std::u16string_view extension : {u"669", u"amf", u"apun", u"far", u"gdm", u"it", u"med", u"mod", u"mtm",
                                                u"okt", u"s3m", u"stm", u"stx", u"ult", u"umx", u"uni", u"xm"}) {
      const std::u16string pattern = u"*." + std::u16string(extension) + u';';
      EXPECT_NE(patterns.find(pattern), std::u16string::npos) << std::string(extension.begin(), extension.end());
    }
    // Loaders with published faults that no check can catch are not registered.
    for (const std::u16string_view extension : {u"dsm", u"imf"}) {
      EXPECT_EQ(patterns.find(u"*." + std::u16string(extension) + u';'), std::u16string::npos);
    }
    EXPECT_EQ(patterns.find(u"*.mod;*.mod;"), std::u16string::npos) << "each extension once";
  });
}

// The new entry goes to the end, whatever is selected: with row 0 tapped, the third file still
// lands at row 2, and the selection moves there.
TEST_F(AddFileTest, AppendsAfterTheSelectionAndSelectsTheNewEntry) {
  system.answerNextFileDialog("/mods/one.mod");
  system.answerNextFileDialog("/mods/two.s3m");
  system.answerNextFileDialog("/mods/three.xm");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.AddFile();
    dialog.AddFile();
    window.tapListEntry(1032, 0);
    dialog.AddFile();
    EXPECT_EQ(entriesOf(dialog), (std::vector<Entry>{{u"one.mod", u"\\mods\\one.mod"},
                                                     {u"two.s3m", u"\\mods\\two.s3m"},
                                                     {u"three.xm", u"\\mods\\three.xm"}}));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 2);
  });
}

TEST_F(AddFileTest, APathEndingInABackslashShowsAnEmptyName) {
  system.answerNextFileDialog("/mods/");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog&) {
    dialog.AddFile();
    EXPECT_EQ(entriesOf(dialog), (std::vector<Entry>{{u"", u"\\mods\\"}}));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
  });
}

TEST_F(AddFileTest, CancelChangesNothingAndSaysNothing) {
  system.answerNextFileDialog("/mods/one.mod");
  system.answerNextFileDialog("/mods/two.mod");
  // An empty optional stands for a cancelled dialog. The request count of 3 below shows that the
  // dialog was really asked and that the add didn't stop earlier.
  system.answerNextFileDialog(std::nullopt);
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.AddFile();
    dialog.AddFile();
    window.tapListEntry(1032, 0);
    const std::vector<Entry> before = entriesOf(dialog);
    dialog.AddFile();
    EXPECT_EQ(system.fileRequests.size(), 3u);
    EXPECT_EQ(entriesOf(dialog), before);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    EXPECT_TRUE(system.messages.empty());
  });
}

// Adding doesn't look for duplicates: the second add makes a row of its own and selects it.
TEST_F(AddFileTest, TheSameFileTwiceMakesTwoEntries) {
  system.answerNextFileDialog("/mods/tune.xm");
  system.answerNextFileDialog("/mods/tune.xm");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog&) {
    dialog.AddFile();
    dialog.AddFile();
    EXPECT_EQ(entriesOf(dialog),
              (std::vector<Entry>{{u"tune.xm", u"\\mods\\tune.xm"}, {u"tune.xm", u"\\mods\\tune.xm"}}));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
  });
}

TEST_F(AddFileTest, AFullListSaysSoWithoutAskingForAFile) {
  // One answer more than the list can hold: 0.mod to 49.mod fill it, and 50.mod stays queued until
  // a place is free.
  for (int i = 0; i < CMainDlg::playListCapacity + 1; ++i)
    system.answerNextFileDialog("/mods/" + std::to_string(i) + ".mod");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog& window) {
    for (int i = 0; i < CMainDlg::playListCapacity; ++i) dialog.AddFile();
    ASSERT_EQ(dialog.m_list.GetCount(), 50);
    EXPECT_EQ(dialog.m_paths[49], u"\\mods\\49.mod");
    // Row 7 is neither the first nor the last, so a refusal that moved the selection would be
    // noticed. It is also the row removed further down.
    window.tapListEntry(1032, 7);
    const std::vector<Entry> before = entriesOf(dialog);

    tapCell(dialog, window, StripCell::Plus);
    // Still 50 requests after the tap: the capacity is checked before the file dialog is opened,
    // so the queued answer isn't used up.
    EXPECT_EQ(system.fileRequests.size(), 50u) << "the 51st add opened the file dialog";
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_NE(system.messages[0].find(u"full (50 entries)"), std::u16string::npos);
    EXPECT_EQ(system.messageCaptions[0], u"Loomtune");
    EXPECT_EQ(entriesOf(dialog), before);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 7);

    dialog.RemoveSelected();
    dialog.AddFile();
    EXPECT_EQ(dialog.m_list.GetCount(), 50) << "a freed place takes a file again";
    // Removing row 7 moves the later entries down by one and leaves 49, so the next add fills slot
    // 49 with the answer left over from the refused one.
    EXPECT_EQ(dialog.m_paths[49], u"\\mods\\50.mod");
  });
}

// The dialog's buffer holds 259 characters and the terminating zero.
TEST_F(AddFileTest, APathTheBufferCannotHoldIsRefusedNeverCut) {
  // The folder part takes 252 characters, so the length of the file name alone decides which side
  // of the limit a path falls on.
  const std::string folder = "/" + std::string(250, 'd') + "/";
  const std::string fits = folder + "ab.mod";       // 1 + 250 + 1 + 6 = 258
  const std::string longest = folder + "abc.mod";   // 259
  const std::string tooLong = folder + "abcd.mod";  // 260
  // The path that is too long comes first. It gets a message and no entry, so the other two become
  // rows 0 and 1.
  system.answerNextFileDialog(tooLong);
  system.answerNextFileDialog(longest);
  system.answerNextFileDialog(fits);
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog&) {
    dialog.AddFile();
    EXPECT_EQ(dialog.m_list.GetCount(), 0);
    ASSERT_EQ(system.messages.size(), 1u) << "the refusal is explained";
    dialog.AddFile();
    dialog.AddFile();
    ASSERT_EQ(dialog.m_list.GetCount(), 2);
    EXPECT_EQ(dialog.m_paths[0].size(), 259u);
    EXPECT_EQ(dialog.m_list.GetText(0), u"abc.mod");
    EXPECT_EQ(dialog.m_paths[1].size(), 258u);
    // Still the one message from the refusal: a path of exactly 259 characters is accepted without
    // a word.
    EXPECT_EQ(system.messages.size(), 1u);
  });
}

// Stored paths use the backslash as their separator, so a host file name containing one would read
// as a folder and a file. It is refused with a message and no entry is made.
TEST_F(AddFileTest, AHostNameWithABackslashIsRefused) {
  system.answerNextFileDialog("/mods/a\\b.mod");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog&) {
    dialog.AddFile();
    EXPECT_EQ(dialog.m_list.GetCount(), 0);
    EXPECT_EQ(system.messages.size(), 1u);
  });
}

TEST_F(AddFileTest, AListBoxThatRefusesTheNameStoresNoPath) {
  // Not open: the list box takes no string. The add dialog's patterns come
  // from the playback owner, which only an open window makes.
  CMainDlg dialog(nullptr);
  PlaybackObserver nobody;
  dialog.m_playback = std::make_unique<Playback>(
      nobody, LibrarySettings{.buffer = {defaultBufferMs, defaultRefillPercent}, .sound = defaultSoundSettings}, false);
  system.answerNextFileDialog("/mods/tune.xm");
  dialog.AddFile();
  // The file dialog was asked and answered, so the add went as far as the list box. No slot may
  // then hold a path, as there is no row it would belong to.
  EXPECT_EQ(system.fileRequests.size(), 1u);
  for (const std::u16string& slot : dialog.m_paths) EXPECT_TRUE(slot.empty());
}

// The second file is added at row 1, moved up to row 0 and removed there. The playing song's entry
// goes from row 0 to 1 and back, while the module pointer has to stay the same, which shows that
// the song wasn't loaded again.
TEST_F(AddFileTest, EditingWhilePlayingLeavesTheSongAlone) {
  system.answerNextFileDialog("/usr/share/games/tecnoballz/musics/area1-game.mod");
  system.answerNextFileDialog("/usr/share/games/tecnoballz/musics/area2-game.mod");
  withMainWindow(system, [&](CMainDlg& dialog, HeadlessDialog&) {
    dialog.AddFile();
    dialog.PlaySelected();
    ASSERT_TRUE(dialog.m_playback->playing());
    const MODULE* playing = dialog.m_playback->module();
    dialog.AddFile();
    dialog.MoveUp();
    dialog.RemoveSelected();
    EXPECT_TRUE(dialog.m_playback->playing());
    EXPECT_EQ(dialog.m_playback->module(), playing);
    EXPECT_STREQ(dialog.m_playback->fileName(), "/usr/share/games/tecnoballz/musics/area1-game.mod");
    EXPECT_EQ(entriesOf(dialog),
              (std::vector<Entry>{{u"area1-game.mod", u"\\usr\\share\\games\\tecnoballz\\musics\\area1-game.mod"}}));
  });
}

}  // namespace
