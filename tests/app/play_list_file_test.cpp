/*
 * Checks saving and loading of play list files through the main window, down to the bytes on disk.
 * A file is a plain row of records, each a length byte followed by that many bytes of path. Each
 * test fills the dialog or writes a file, queues the answer for the file dialog, runs the save or
 * load and then compares names, paths, selection, messages and file contents. Much of it is about
 * failures: cut records, files that can't be opened, read or written, and saves that break off,
 * which have to leave the old file as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_dlg.h"
#include "platform/system/paths.h"
#include "playlist/display_name.h"
#include "support/headless_main_window.h"
#include "support/held_open_fifo.h"
#include "support/temporary_folder.h"
#include "support/unprivileged_user.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const std::vector<platform::FileFilter> playListFilters = {{u"MOD Play List (*.mpl)", u"*.mpl"},
                                                           {u"All Files (*.*)", u"*.*"}};

// Lets a test look at the files at the moment a message box is shown.
class ProgramWindows : public test_support::HeadlessProgramWindows {
 public:
  // The hook runs before the message is recorded. It is empty unless a test sets it, and calling
  // an empty std::function would throw.
  int messageBox(const std::u16string& text, const std::u16string& caption) override {
    if (onMessage) onMessage();
    return HeadlessProgramWindows::messageBox(text, caption);
  }
  std::function<void()> onMessage;
};

std::vector<std::u16string> names(const CMainDlg& dialog) {
  std::vector<std::u16string> found;
  for (int i = 0; i < dialog.m_list.GetCount(); ++i) found.push_back(dialog.m_list.GetText(i));
  return found;
}

// Copies only as many slots as the list has rows; what the later slots hold doesn't count.
std::vector<std::u16string> paths(const CMainDlg& dialog) {
  return {dialog.m_paths.begin(), dialog.m_paths.begin() + dialog.m_list.GetCount()};
}

// Replaces the list directly, without the file dialog. Each path goes to the index AddString
// returns, which keeps it beside its name. Slots past the new end are not cleared.
void fill(CMainDlg& dialog, const std::vector<std::u16string>& entries) {
  dialog.m_list.ResetContent();
  for (const auto& path : entries) dialog.m_paths[dialog.m_list.AddString(DisplayName(path))] = path;
}

// The length has to fit in one byte, so at most 255 characters. For "b.xm" the result is a byte of
// value 4 and then the four characters.
std::string record(const std::string& characters) { return static_cast<char>(characters.size()) + characters; }

class PlayListFileTest : public ::testing::Test {
 protected:
  // Runs `body` while a real main window is open.
  void inMainWindow(const std::function<void(CMainDlg&)>& body) {
    test_support::withMainWindow(windows, [&](CMainDlg& dialog, platform::HeadlessDialog&) { body(dialog); });
  }

  // Writes the bytes to a file first, then queues that file as the answer, as LoadPlayList asks
  // for it at once.
  void load(CMainDlg& dialog, const std::string& bytes) {
    writeFileBytes(folder.hostPath("in.mpl"), bytes);
    windows.answerNextFileDialog(folder.hostPath("in.mpl"));
    dialog.LoadPlayList();
  }

  void save(CMainDlg& dialog, const std::string& name = "out.mpl") {
    windows.answerNextFileDialog(folder.hostPath(name));
    dialog.SavePlayList();
  }

  std::string saved(const std::string& name = "out.mpl") const { return readFileBytes(folder.hostPath(name)); }

  ProgramWindows windows;
  TemporaryFolder folder;
};

// Two records with lengths 6 and 4, so 1 + 6 + 1 + 4 = 12 bytes. They stand for the entries
// "\a.mod" and "b.xm" used by the tests below.
const std::string twoEntryExample("\x06\x5c\x61\x2e\x6d\x6f\x64\x04\x62\x2e\x78\x6d", 12);

TEST_F(PlayListFileTest, SavesTheTwoEntryExampleByteForByte) {
  inMainWindow([&](CMainDlg& dialog) {
    fill(dialog, {u"\\a.mod", u"b.xm"});
    // Row 1 is selected so that a save which reset the selection to the first row, as loading
    // does, would be noticed.
    dialog.m_list.SetCurSel(1);
    save(dialog);
    EXPECT_EQ(saved(), twoEntryExample);
    EXPECT_THAT(names(dialog), ElementsAre(u"a.mod", u"b.xm"));
    EXPECT_THAT(paths(dialog), ElementsAre(u"\\a.mod", u"b.xm"));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
  });
  EXPECT_THAT(windows.messages, IsEmpty());
}

TEST_F(PlayListFileTest, LoadsTheTwoEntryExampleWithTheFirstSelected) {
  inMainWindow([&](CMainDlg& dialog) {
    load(dialog, twoEntryExample);
    EXPECT_THAT(names(dialog), ElementsAre(u"a.mod", u"b.xm"));
    EXPECT_THAT(paths(dialog), ElementsAre(u"\\a.mod", u"b.xm"));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
  });
  EXPECT_THAT(windows.messages, IsEmpty());
}

// What the file dialog is asked for each: the same filters and options, and
// for saving a suffix and a proposed name.
struct RequestCase {
  const char* name;
  bool save;
  std::u16string defaultExtension;
  std::u16string initialName;
};

void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class PlayListFileRequest : public PlayListFileTest, public ::testing::WithParamInterface<RequestCase> {};

// Saving and loading share one check, so what differs between them stands in the case table alone.
TEST_P(PlayListFileRequest, AsksTheFileDialogForAPlayList) {
  const RequestCase& c = GetParam();
  inMainWindow([&](CMainDlg& dialog) {
    fill(dialog, {u"\\a.mod", u"b.xm"});
    c.save ? save(dialog) : load(dialog, twoEntryExample);
  });
  ASSERT_EQ(windows.fileRequests.size(), 1u);
  const auto& request = windows.fileRequests[0];
  EXPECT_EQ(request.save, c.save);
  // Unlike the dialog for adding a module, this one is asked for without an owner window.
  EXPECT_EQ(request.owner, nullptr);
  EXPECT_EQ(request.filters, playListFilters);
  EXPECT_EQ(request.defaultExtension, c.defaultExtension);
  EXPECT_EQ(request.initialName, c.initialName);
  EXPECT_TRUE(request.overwritePrompt);
  EXPECT_TRUE(request.hideReadOnly);
}

INSTANTIATE_TEST_SUITE_P(SaveAndLoad, PlayListFileRequest,
                         ::testing::Values(RequestCase{"Save", true, u"mpl", u"list.mpl"},
                                           RequestCase{"Load", false, u"", u""}),
                         [](const ::testing::TestParamInfo<RequestCase>& testParam) {
                           return std::string(testParam.param.name);
                         });

TEST_F(PlayListFileTest, LoadKeepsWholeRecordsAndSelectsOnlyAfterACompleteRead) {
  // Fifty records fill the list exactly, so the last case can test what happens when only a broken
  // piece follows.
  std::string fiftyRecords;
  std::vector<std::u16string> fiftyPaths;
  for (int i = 0; i < 50; ++i) {
    const std::string path = "\\mods\\song" + std::to_string(i) + ".mod";
    fiftyRecords += record(path);
    fiftyPaths.emplace_back(path.begin(), path.end());
  }
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> paths;
    int selected;
  };
  // A length byte of 0 is a complete record with an empty path, so the first row is selected. A
  // record that ends early is dropped, the ones before it stay and nothing is selected. A zero
  // byte inside a path is kept as U+DC00, and bytes that aren't valid UTF-8 are read as
  // Windows-1252, so e9 80 becomes é€.
  const Case cases[] = {
      {"empty file", "", {}, -1},
      {"single zero byte", std::string(1, '\0'), {u""}, 0},
      {"cut inside a record",
       record("\\a.mod") + "\x05"
                           "b.x",
       {u"\\a.mod"},
       -1},
      {"ending right after a length byte", record("\\a.mod") + "\x04", {u"\\a.mod"}, -1},
      {"zero byte inside a record",
       record(std::string("\\x\\a\0junk", 9)) + record("b.xm"),
       {u"\\x\\a\xDC00junk", u"b.xm"},
       0},
      {"Windows-1252 from another program", record("\\\xe9\x80.mod"), {u"\\\u00e9\u20ac.mod"}, 0},
      {"50 records and a cut one", fiftyRecords + "\x05" + "b.x", fiftyPaths, -1},
  };
  inMainWindow([&](CMainDlg& dialog) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Starts each case from a list with row 1 selected, so entries or a selection left over from
      // before the load would show.
      fill(dialog, {u"\\old\\one.mod", u"\\old\\two.mod"});
      dialog.m_list.SetCurSel(1);
      load(dialog, c.bytes);
      EXPECT_THAT(paths(dialog), ElementsAreArray(c.paths));
      std::vector<std::u16string> expectedNames;
      for (const auto& path : c.paths) expectedNames.push_back(DisplayName(path));
      EXPECT_THAT(names(dialog), ElementsAreArray(expectedNames));
      EXPECT_EQ(dialog.m_list.GetCurSel(), c.selected);
    }
  });
  // Not even a cut list or a broken piece after 50 entries leads to a message.
  EXPECT_THAT(windows.messages, IsEmpty());
}

// The list is replaced only once the picked file is open: one that opens but
// cannot be read leaves what came before the fault, here nothing.
TEST_F(PlayListFileTest, LoadKeepsTheListUntilAFileIsOpened) {
  // With a writer present, opening the FIFO for reading would succeed and a read could then wait
  // forever. It has to be turned away at the opening step, like the device.
  const HeldOpenFifo fifo(folder.hostPath("fifo.mpl"));
  ASSERT_TRUE(fifo.held());
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    std::vector<std::u16string> messages;
    bool kept;
  };
  // Only the last case loses the old list: /proc/self/mem opens, but reading from its start fails,
  // and by then the list has been emptied.
  const Case cases[] = {
      {"dialog cancelled", std::nullopt, {}, true},
      {"file cannot be opened", folder.hostPath("missing.mpl"), {u"Can't open load file"}, true},
      {"FIFO that a writer holds open", fifo.path(), {u"Can't open load file"}, true},
      {"device", std::string("/dev/zero"), {u"Can't open load file"}, true},
      {"file cannot be read", std::string("/proc/self/mem"), {u"Can't read load file"}, false},
  };
  inMainWindow([&](CMainDlg& dialog) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // All cases share one window system, so messages from the case before have to go first.
      windows.messages.clear();
      fill(dialog, {u"\\old\\one.mod", u"\\old\\two.mod"});
      dialog.m_list.SetCurSel(1);
      windows.answerNextFileDialog(c.answer);
      dialog.LoadPlayList();
      if (c.kept) {
        EXPECT_THAT(names(dialog), ElementsAre(u"one.mod", u"two.mod"));
        EXPECT_EQ(dialog.m_paths[1], u"\\old\\two.mod");
        EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
      } else {
        EXPECT_EQ(dialog.m_list.GetCount(), 0);
        EXPECT_EQ(dialog.m_list.GetCurSel(), platform::LB_ERR);
      }
      EXPECT_EQ(windows.messages, c.messages);
    }
  });
}

// Records 0 to 49 are kept and the other ten left out. Unlike a cut file this counts as a complete
// read, so the first row is selected, and a message tells of the limit.
TEST_F(PlayListFileTest, LoadsTheFirstFiftyOfSixtyRecordsAndSaysSo) {
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += record("\\mods\\song" + std::to_string(i) + ".mod");
  inMainWindow([&](CMainDlg& dialog) {
    load(dialog, sixty);
    ASSERT_EQ(dialog.m_list.GetCount(), 50);
    EXPECT_EQ(names(dialog).front(), u"song0.mod");
    EXPECT_EQ(names(dialog).back(), u"song49.mod");
    EXPECT_EQ(dialog.m_paths[49], u"\\mods\\song49.mod");
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
  });
  ASSERT_EQ(windows.messages.size(), 1u);
  EXPECT_NE(windows.messages[0].find(u"first 50 entries"), std::u16string::npos);
}

TEST_F(PlayListFileTest, SavingAnEmptyListCreatesOrEmptiesTheFile) {
  // One target has content and the other doesn't exist yet, so both emptying and creating are
  // covered.
  writeFileBytes(folder.hostPath("old.mpl"), twoEntryExample + twoEntryExample);
  inMainWindow([&](CMainDlg& dialog) {
    save(dialog, "new.mpl");
    save(dialog, "old.mpl");
  });
  EXPECT_EQ(saved("new.mpl"), "");
  EXPECT_EQ(saved("old.mpl"), "");
  EXPECT_THAT(windows.messages, IsEmpty());
  // The exact folder listing also shows that the saves left no helper file behind.
  EXPECT_THAT(folder.names(), ElementsAre("new.mpl", "old.mpl"));
}

TEST_F(PlayListFileTest, SavingOverALongerFileLeavesOnlyTheNewContent) {
  // 1000 bytes against the 12 of the new list: any of the old content left over would make the
  // comparison fail.
  writeFileBytes(folder.hostPath("out.mpl"), std::string(1000, 'x'));
  inMainWindow([&](CMainDlg& dialog) {
    fill(dialog, {u"\\a.mod", u"b.xm"});
    save(dialog);
  });
  EXPECT_EQ(saved(), twoEntryExample);
}

TEST_F(PlayListFileTest, PathTooLongForARecordIsLeftOutAndNamedAfterTheFileIsClosed) {
  // 135 characters, 265 bytes once stored.
  const std::u16string tooLong = u"\\" + std::u16string(130, u'\u00e9') + u".mod";
  std::string fileWhenTold;
  // Reads the file while the message is up. It has to be complete already, which shows that it was
  // written and closed before the message.
  windows.onMessage = [&] { fileWhenTold = saved(); };
  inMainWindow([&](CMainDlg& dialog) {
    fill(dialog, {u"\\a.mod", tooLong, u"b.xm"});
    save(dialog);
    // The entry is left out of the file only; the list in the window keeps it.
    EXPECT_THAT(paths(dialog), ElementsAre(u"\\a.mod", tooLong, u"b.xm"));
  });
  EXPECT_EQ(saved(), twoEntryExample);
  EXPECT_EQ(fileWhenTold, twoEntryExample);
  ASSERT_EQ(windows.messages.size(), 1u);
  // The 265 bytes don't fit a length byte, whose largest value is 255. The message has to contain
  // the entry's display name, so the user can tell which one is not in the file.
  EXPECT_NE(windows.messages[0].find(DisplayName(tooLong)), std::u16string::npos);
}

TEST_F(PlayListFileTest, FailingWritesAreReported) {
  inMainWindow([&](CMainDlg& dialog) {
    fill(dialog, {u"\\a.mod"});
    // /dev/full opens normally and fails each write with "no space left", while the second target
    // lies in a folder that doesn't exist. So one fails at writing and the other at opening.
    windows.answerNextFileDialog("/dev/full");
    dialog.SavePlayList();
    windows.answerNextFileDialog(folder.hostPath("missing/out.mpl"));
    dialog.SavePlayList();
  });
  EXPECT_THAT(windows.messages, ElementsAre(u"Can't write save file", u"Can't open save file"));
}

// Saves under a file size limit below the list's size; exits with 0 when the
// failure was reported and nothing else was said.
[[noreturn]] void saveOverTheLimitAndExit(CMainDlg& dialog, ProgramWindows& windows, const std::string& target) {
  // By default this signal ends the process when the limit is reached. Ignored, it lets the write
  // fail with an error that the save can report.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{1000, 1000};
  setrlimit(RLIMIT_FSIZE, &limit);
  windows.answerNextFileDialog(target);
  dialog.SavePlayList();
  const bool reported = windows.messages == std::vector<std::u16string>{u"Can't write save file"};
  // Leaves at once, without running destructors or exit handlers that belong to the parent test
  // process.
  std::_Exit(reported ? 0 : 1);
}

TEST_F(PlayListFileTest, FailureInTheMiddleOfASaveKeepsTheOldPlayList) {
  std::string old;
  for (int i = 0; i < 40; ++i) old += record("\\old\\tune" + std::to_string(i) + ".mod");
  writeFileBytes(folder.hostPath("out.mpl"), old);
  inMainWindow([&](CMainDlg& dialog) {
    std::vector<std::u16string> entries;
    // Each path has 5 + 200 + 4 = 209 characters, 210 bytes with its length byte. Ten of them make
    // 2100 bytes, so the limit of 1000 is reached partway through the list.
    for (int i = 0; i < 10; ++i) entries.push_back(u"\\new\\" + std::u16string(200, u'a' + i) + u".mod");
    fill(dialog, entries);
    // In a child process, so that the limit does not outlive the test.
    EXPECT_EXIT(saveOverTheLimitAndExit(dialog, windows, folder.hostPath("out.mpl")), ::testing::ExitedWithCode(0), "");
  });
  EXPECT_EQ(saved(), old);
  // The broken save may not leave a partly written file beside the old one either.
  EXPECT_THAT(folder.names(), ElementsAre("out.mpl"));
}

TEST_F(PlayListFileTest, SavingOverAListTheUserMayNotWriteIsRefused) {
  const auto user = unprivilegedUser();
  // Root may write to a file whatever its mode says, so the refusal can only be tested as an
  // ordinary user.
  if (!user) GTEST_SKIP() << "there is no user nobody to save as";
  const std::string target = folder.hostPath("out.mpl");
  writeFileBytes(target, twoEntryExample);
  // The user owns the folder as well and could create or replace files in it. The read-only mode
  // of the list itself is then the only reason for the refusal.
  ASSERT_TRUE(giveTo(folder.path(), *user));
  ASSERT_TRUE(giveTo(target, *user));
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  inMainWindow([&](CMainDlg& dialog) {
    fill(dialog, {u"\\new.mod"});
    // Exits with 0 when the save was refused with its message and nothing else was said.
    const int code = exitCodeAs(*user, {}, [&] {
      save(dialog);
      // The outcome is judged in the callback and handed back as the exit code, which is what the
      // test then checks.
      return windows.messages == std::vector<std::u16string>{u"Can't open save file"} ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
  });
  EXPECT_EQ(saved(), twoEntryExample);
  EXPECT_THAT(folder.names(), ElementsAre("out.mpl"));
}

// The entry of a record with a zero byte stays, and saving keeps its bytes,
// though the file named by the bytes before the zero exists.
TEST_F(PlayListFileTest, ARecordWithAZeroByteIsSavedAsItWasRead) {
  // The file exists, so the empty host path below can't come from a missing file.
  writeFileBytes(folder.hostPath("a.mod"), "a module");
  const std::string list = record(folder.hostPath("a.mod") + std::string("\0.xm", 4)) + record("b.xm");
  inMainWindow([&](CMainDlg& dialog) {
    load(dialog, list);
    ASSERT_EQ(dialog.m_list.GetCount(), 2);
    // The path has no host form because of its zero byte, so nothing can be opened through it,
    // while the stored path keeps all the bytes for saving.
    EXPECT_EQ(platform::hostPath(dialog.m_paths[0]), "");
    save(dialog);
  });
  EXPECT_EQ(saved(), list);
  EXPECT_THAT(windows.messages, IsEmpty());
}

TEST_F(PlayListFileTest, PathsOfEveryScriptSurviveASaveAndALoad) {
  // The entries cover plain ASCII, accented Latin letters, Korean and Japanese characters, and a
  // path without any backslash.
  const std::vector<std::u16string> entries = {
      u"\\home\\ann\\mods\\tune.mod",
      u"\\home\\ann\\Musik\\Gr\u00fc\u00dfe aus K\u00f6ln.xm",
      u"\\home\\ann\\muzyka\\\u017b\u00f3\u0142ta \u0142\u00f3d\u017a \u015bpiewa.s3m",
      u"\\home\\ann\\\u97f3\u697d\\\u590f\u306e\u66f2.it",
      u"relative/with/forward/slashes.mod",
  };
  inMainWindow([&](CMainDlg& dialog) {
    fill(dialog, entries);
    save(dialog);
    // Empties the list so that what is compared afterwards can only have come from the file.
    dialog.m_list.ResetContent();
    windows.answerNextFileDialog(folder.hostPath("out.mpl"));
    dialog.LoadPlayList();
    EXPECT_THAT(paths(dialog), ElementsAreArray(entries));
    EXPECT_EQ(names(dialog)[3], u"\u590f\u306e\u66f2.it");
    // Without a backslash the whole path is the name, and the forward slashes come back unchanged.
    EXPECT_EQ(names(dialog)[4], u"relative/with/forward/slashes.mod");
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
  });
  EXPECT_THAT(windows.messages, IsEmpty());
}

}  // namespace
