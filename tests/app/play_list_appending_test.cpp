// Files handed to the main window from outside its dialogs (the command line,
// another start, a drop): what the play list holds afterwards, what the user
// is told, and what plays.
#include <gtest/gtest.h>
#include <mikmod.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/play_list_full_message.h"
#include "app/resource_ids.h"
#include "platform/headless/headless_controls.h"
#include "platform/system/paths.h"
#include "platform/system/text.h"
#include "player/playback.h"
#include "playlist/display_name.h"
#include "settings/buffer_settings.h"
#include "support/player_fixture.h"
#include "support/unprivileged_user.h"

namespace {

using platform::HandedFiles;

// The messages are compared as whole strings, so this has to match the program's heading letter
// for letter. Each name left out follows on a line of its own, after "\n".
constexpr char16_t unusableHeading[] =
    u"These files were not added: their names contain a backslash or characters that are not valid UTF-8, or are "
    u"longer than 259 characters.";
constexpr char16_t unreachableHeading[] = u"These files were not added: they cannot be found or read.";

// For text known to be valid UTF-8: the decoded value is taken without a check.
std::u16string utf16(const std::string& text) { return platform::decodeUtf8(text).value(); }

// Reads the texts of the list control, not the paths behind them, so the tests compare what the
// user sees.
std::vector<std::u16string> namesOf(const CMainDlg& dialog) {
  std::vector<std::u16string> names;
  for (int i = 0; i < dialog.m_list.GetCount(); ++i) names.push_back(dialog.m_list.GetText(i));
  return names;
}

// The bytes of a play list file whose records are these paths, each under 128 bytes.
std::string playListBytes(const std::vector<std::u16string>& paths) {
  std::string bytes;
  for (const std::u16string& path : paths) {
    const std::string stored = platform::encodeUtf8(path);
    // A record is one length byte and then the path, with no separator. The length counts UTF-8
    // bytes, not characters: u"\\nowhere\\gone.it" is stored as the byte 16 and 16 bytes of path.
    // The cast keeps the length to a single byte, hence the limit of 128.
    bytes += static_cast<char>(stored.size()) + stored;
  }
  return bytes;
}

// A song of almost four seconds: one that follows another is still the one
// playing when the test looks a period later.
test_support::ShortSong songNamed(const std::string& name) {
  return {.songName = name, .positionCount = 8, .ticksPerRow = 6};
}

// A folder of files of every kind the appending tells apart; its modules'
// names sort differently by letter and by byte.
class PlayListAppendingTest : public player_test::PlayerFixture {
 protected:
  PlayListAppendingTest() {
    // By letter these sort as A.xm, b.mod, c.S3M, D.it; by byte the capitals would come first:
    // A.xm, D.it, b.mod, c.S3M. The expected lists below tell the two orders apart, and c.S3M also
    // needs its ending recognised in capitals.
    for (const char* name : {"b.mod", "A.xm", "c.S3M", "D.it"}) writeSong(name, songNamed(name));
    // Lies in the folder so that a scan of it has something to pass over.
    writeFileBytes(folder.path() / "notes.txt", "not a module");
    std::filesystem::create_directory(folder.path() / "sub");
    // A module one level down: no expected list holds d.mod, so a scan that went into subfolders
    // would fail the folder cases.
    writeSong("sub/d.mod", {});
    // The first record names a file that does not exist. Entries read from a play list are added
    // without looking for their files, unlike files handed over directly.
    writeFileBytes(folder.path() / "list.mpl", playListBytes({u"\\nowhere\\gone.it", program("b.mod")}));
    // Sixty records for a list of fifty, with the same path in each, so repeated entries have to
    // count as entries of their own.
    writeFileBytes(folder.path() / "big.mpl", playListBytes(std::vector<std::u16string>(60, program("b.mod"))));
  }

 public:  // for the table's cases
  // The same file has two spellings: host() gives the one for system calls and for what playback
  // reports, program() the one with backslashes that the dialog takes. shown() is the host's
  // spelling as UTF-16, the form used in messages.
  std::string host(const std::string& name) const { return folder.hostPath(name); }
  std::u16string program(const std::string& name) const { return folder.programPath(name); }
  std::u16string shown(const std::string& name) const { return utf16(host(name)); }

  // The names need not exist. An empty name stands for the fixture's folder itself, which is how
  // the folder cases hand it over.
  HandedFiles handed(const std::vector<std::string>& names) const {
    HandedFiles files;
    for (const std::string& name : names) files.paths.push_back(program(name));
    return files;
  }
};

// The expectations are functions because the paths lie in the fixture's folder, which exists only
// once the test object has been made. A case that leaves out messages expects none to be shown.
struct AppendCase {
  const char* name;
  std::function<HandedFiles(PlayListAppendingTest&)> files;
  std::function<std::vector<std::u16string>(PlayListAppendingTest&)> entries;
  std::function<std::vector<std::u16string>(PlayListAppendingTest&)> messages = [](auto&) {
    return std::vector<std::u16string>{};
  };
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the structure.
void PrintTo(const AppendCase& appendCase, std::ostream* out) { *out << appendCase.name; }

// The fixture is a test class already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class AppendingFiles : public PlayListAppendingTest, public testing::WithParamInterface<AppendCase> {};

// With nothing playing, onto an empty list: the first entry appended becomes the selection.
TEST_P(AppendingFiles, AppendsInOrderAndTellsOnceOfEachKindOfFault) {
  const AppendCase& appendCase = GetParam();
  // Called before the window runs, because making the files handed over may also create them, as
  // the case with the FIFO does.
  const HandedFiles files = appendCase.files(*this);
  const std::vector<std::u16string> entries = appendCase.entries(*this);
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    // AppendFiles returns whether anything was added, not whether every file was: with one module
    // added and two files missing it still returns true.
    EXPECT_EQ(dialog.AppendFiles(files), !entries.empty());
    EXPECT_EQ(namesOf(dialog), entries);
    EXPECT_EQ(dialog.m_list.GetCurSel(), entries.empty() ? platform::LB_ERR : 0);
    // m_paths runs in step with the list control: the path at index i has to belong to the text at
    // index i, or selecting an entry would play another file.
    for (int i = 0; i < dialog.m_list.GetCount(); ++i) {
      EXPECT_EQ(DisplayName(dialog.m_paths[static_cast<std::size_t>(i)]), entries[static_cast<std::size_t>(i)]);
    }
    EXPECT_FALSE(dialog.m_playback->playing()) << "appending played";
  });
  // Comparing the whole vector checks the number of messages as well as their texts, so a second
  // message for the same kind of fault fails the case.
  EXPECT_EQ(windows.messages, appendCase.messages(*this));
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, AppendingFiles,
    testing::Values(AppendCase{"Modules",
                               [](auto& fixture) {
                                 return fixture.handed({"b.mod", "A.xm"});
                               },
                               [](auto&) {
                                 return std::vector<std::u16string>{u"b.mod", u"A.xm"};
                               }},
                    AppendCase{"PlayListEntriesAsLoadPlayListReadsThem",
                               [](auto& fixture) { return fixture.handed({"list.mpl"}); },
                               [](auto&) {
                                 // gone.it is listed although its file is missing, and no message
                                 // is expected for it.
                                 return std::vector<std::u16string>{u"gone.it", u"b.mod"};
                               }},
                    AppendCase{"ModulesAndAPlayListInTheirOrder",
                               [](auto& fixture) {
                                 return fixture.handed({"A.xm", "list.mpl", "b.mod"});
                               },
                               [](auto&) {
                                 // b.mod comes once from the play list and once by itself:
                                 // duplicates are kept, and the play list's entries stand where
                                 // the play list was handed over.
                                 return std::vector<std::u16string>{u"A.xm", u"gone.it", u"b.mod", u"b.mod"};
                               }},
                    AppendCase{"FolderGivesItsModulesByName", [](auto& fixture) { return fixture.handed({""}); },
                               [](auto&) {
                                 // The folder also holds list.mpl, big.mpl, notes.txt and sub. A
                                 // play list found in a folder is not opened, though one handed
                                 // over directly is.
                                 return std::vector<std::u16string>{u"A.xm", u"b.mod", u"c.S3M", u"D.it"};
                               }},
                    AppendCase{"MissingFilesAreLeftOutAndNamed",
                               [](auto& fixture) {
                                 return fixture.handed({"b.mod", "gone.mod", "gone.mpl"});
                               },
                               [](auto&) { return std::vector<std::u16string>{u"b.mod"}; },
                               [](auto& fixture) {
                                 // A missing play list is treated like a missing module: both
                                 // names go into one message, in the order they were handed over.
                                 return std::vector<std::u16string>{std::u16string(unreachableHeading) + u"\n" +
                                                                    fixture.shown("gone.mod") + u"\n" +
                                                                    fixture.shown("gone.mpl")};
                               }},
                    AppendCase{"RefusedNamesAreLeftOutAndNamed",
                               [](auto& fixture) {
                                 HandedFiles files = fixture.handed({"A.xm"});
                                 // Refused names arrive already in the spelling to be shown;
                                 // U+FFFD stands where a byte could not be decoded.
                                 files.refusedNames = {u"/mods/a\\b.mod", u"/mods/caf\uFFFD.xm"};
                                 // Too long by six: "\mods\" is 6 characters, the name 255 and
                                 // ".mod" 4, which makes 265 against the 259 allowed. This one
                                 // comes in as an ordinary path, so the appending itself has to
                                 // find the fault.
                                 files.paths.push_back(u"\\mods\\" + std::u16string(255, u'x') + u".mod");
                                 return files;
                               },
                               [](auto&) { return std::vector<std::u16string>{u"A.xm"}; },
                               [](auto&) {
                                 // The names refused beforehand come first, then the path found
                                 // too long, now written with slashes. Both sources share one
                                 // heading and one message.
                                 return std::vector<std::u16string>{std::u16string(unusableHeading) +
                                                                    u"\n/mods/a\\b.mod\n/mods/caf\uFFFD.xm\n/mods/" +
                                                                    std::u16string(255, u'x') + u".mod"};
                               }},
                    AppendCase{"AFullListTakesFiftyAndSaysSoOnce",
                               [](auto& fixture) { return fixture.handed(std::vector<std::string>(51, "b.mod")); },
                               [](auto&) { return std::vector<std::u16string>(50, u"b.mod"); },
                               [](auto&) { return std::vector<std::u16string>{playListFullMessage()}; }},
                    AppendCase{"APlayListOverTheRoomFillsTheListAndSaysSoOnce",
                               [](auto& fixture) {
                                 // A.xm takes one place and the first 49 of big.mpl's 60 records
                                 // fill the rest. The other 11 records and the b.mod after them
                                 // find no room, yet the user is told once.
                                 return fixture.handed({"A.xm", "big.mpl", "b.mod"});
                               },
                               [](auto&) {
                                 std::vector<std::u16string> entries(50, u"b.mod");
                                 entries.front() = u"A.xm";
                                 return entries;
                               },
                               [](auto&) { return std::vector<std::u16string>{playListFullMessage()}; }},
                    AppendCase{"APlayListThatIsNoRegularFileIsNamed",
                               [](auto& fixture) {
                                 // Opening a FIFO for reading waits until somebody writes, so the
                                 // play list must be turned down before it is opened. EXPECT
                                 // rather than ASSERT, because ASSERT returns without a value and
                                 // this function has to return one.
                                 EXPECT_EQ(mkfifo(fixture.host("pipe.mpl").c_str(), 0600), 0);
                                 return fixture.handed({"pipe.mpl", "b.mod"});
                               },
                               [](auto&) { return std::vector<std::u16string>{u"b.mod"}; },
                               [](auto& fixture) {
                                 return std::vector<std::u16string>{std::u16string(unreachableHeading) + u"\n" +
                                                                    fixture.shown("pipe.mpl")};
                               }},
                    AppendCase{"NothingHanded", [](auto&) { return HandedFiles{}; },
                               [](auto&) { return std::vector<std::u16string>{}; }}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PlayListAppendingTest, AFolderNamesItsModulesWhoseNamesCannotBeUsed) {
  // The byte 0xE9 on its own is é in Latin-1 but not valid UTF-8, so the name cannot be turned
  // into a path for the list.
  writeSong("caf\xe9.mod", {});
  writeFileBytes(folder.path() / "caf\xe9.txt", "not a module, not named");
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    dialog.AppendFiles(handed({""}));
    EXPECT_EQ(namesOf(dialog), (std::vector<std::u16string>{u"A.xm", u"b.mod", u"c.S3M", u"D.it"}));
  });
  // The module alone is named, with é for the undecodable byte; the text file with the same fault
  // would not have been added anyway. shown("") ends in a separator, so the name follows it
  // directly.
  EXPECT_EQ(windows.messages,
            std::vector<std::u16string>{std::u16string(unusableHeading) + u"\n" + shown("") + u"caf\u00e9.mod"});
}

// Only regular files the user can read are added, handed or found in a folder:
// a device or a FIFO would keep a load waiting or never end. Run as a user
// without privileges, for whom a file of mode 0 cannot be read.
TEST_F(PlayListAppendingTest, FilesTheUserCannotReadAreLeftOutAndNamed) {
  const auto user = unprivilegedUser();
  if (!user) GTEST_SKIP() << "there is no user nobody to add as";
  std::filesystem::create_directory(folder.path() / "some");
  writeSong("locked.mod", {});
  writeSong("some/locked.xm", {});
  writeSong("some/open.xm", {});
  ASSERT_EQ(mkfifo(host("pipe.mod").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(host("some/pipe.mod").c_str(), 0600), 0);
  // Mode 0 keeps out an ordinary user but not root, which is why the appending runs under another
  // user below.
  for (const char* name : {"locked.mod", "some/locked.xm"}) ASSERT_EQ(chmod(host(name).c_str(), 0), 0);
  // The other user has to be able to enter and list both folders; otherwise the files would be
  // unreachable because of the folder and not because of their own modes.
  for (const char* name : {"", "some"}) ASSERT_EQ(chmod(host(name).c_str(), 0755), 0);
  HandedFiles files = handed({"locked.mod", "pipe.mod", "b.mod", "some"});
  // A device that can be opened and read, but whose data has no end: being readable is not enough
  // to be added.
  files.paths.push_back(u"\\dev\\zero");
  const std::vector<std::u16string> entries = {u"b.mod", u"open.xm"};
  // some/pipe.mod is missing here on purpose: a FIFO found in a folder is passed over silently,
  // while one handed over by name is told. An unreadable regular file is told in both cases.
  const std::vector<std::u16string> told = {std::u16string(unreachableHeading) + u"\n" + shown("locked.mod") + u"\n" +
                                            shown("pipe.mod") + u"\n" + shown("some/locked.xm") + u"\n/dev/zero"};
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    // The outcome comes back as a number alone, so the comparison is made inside and whatever
    // differs is written to the error stream.
    const int code = exitCodeAs(*user, {}, [&] {
      dialog.AppendFiles(files);
      if (namesOf(dialog) == entries && windows.messages == told) return 0;
      for (const auto& name : namesOf(dialog)) std::cerr << "entry: " << platform::encodeUtf8(name) << "\n";
      for (const auto& text : windows.messages) std::cerr << "told: " << platform::encodeUtf8(text) << "\n";
      return 1;
    });
    EXPECT_EQ(code, 0) << "the entries and the message are not as expected (see above)";
  });
}

TEST_F(PlayListAppendingTest, AMessageListsTenNamesAndCountsTheOthers) {
  HandedFiles files;
  // From a to l makes twelve names: ten are listed and the remaining two are counted in the last
  // line.
  for (char c = 'a'; c <= 'l'; ++c) files.refusedNames.push_back(std::u16string(1, static_cast<char16_t>(c)));
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) { dialog.AppendFiles(files); });
  EXPECT_EQ(windows.messages, std::vector<std::u16string>{std::u16string(unusableHeading) +
                                                          u"\na\nb\nc\nd\ne\nf\ng\nh\ni\nj\n... and 2 more"});
}

TEST_F(PlayListAppendingTest, OpeningPlaysTheFirstEntryAppendedWhenNothingPlays) {
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    // An entry already in the list, so that the first new one lands at index 1 and cannot be
    // mistaken for the first of the list.
    dialog.AppendEntry(program("c.S3M"));
    // gone.mod is handed over first but not added, so the song to play is A.xm, the first that was
    // really appended.
    dialog.OpenFiles(handed({"gone.mod", "A.xm", "b.mod"}));
    EXPECT_EQ(namesOf(dialog), (std::vector<std::u16string>{u"c.S3M", u"A.xm", u"b.mod"}));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_TRUE(dialog.m_playback->playing());
    EXPECT_EQ(dialog.m_playback->fileName(), host("A.xm"));
  });
  EXPECT_EQ(windows.messages.size(), 1u) << "the missing file is told";
}

// Counts the messages shown when the song started.
class MessagesAtTheStart final : public PlaybackObserver {
 public:
  // Keeps a reference, not a copy, so that the size is read at the moment the song starts. The
  // vector has to outlive the observer.
  explicit MessagesAtTheStart(const std::vector<std::u16string>& messages) : messages_(messages) {}
  // Stays empty when no song starts, which differs from a song that started with zero messages
  // shown.
  std::optional<std::size_t> shown;
  void songStarted(const SongShown&) override { shown = messages_.size(); }

 private:
  const std::vector<std::u16string>& messages_;
};

// A first start on a folder of more modules than the list holds: the first
// one plays at once, and the list's being full is told over it.
TEST_F(PlayListAppendingTest, OpeningMoreThanTheListHoldsPlaysTheFirstBeforeTellingItIsFull) {
  std::filesystem::create_directory(folder.path() / "many");
  // Counting from 100 gives every name three digits, song100 to song159, so the order by name is
  // the order of the numbers and song100 comes first.
  for (int i = 0; i < 60; ++i) writeSong("many/song" + std::to_string(100 + i) + ".mod", songNamed("many"));
  // Keeps the message up for three timer periods, long enough for the playback to go on underneath
  // it.
  windows.setModalDuration(3 * static_cast<unsigned>(PlaybackTimerPeriod(BufferSettings)));
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    MessagesAtTheStart start(windows.messages);
    dialog.m_playback->addObserver(start);
    const auto writes = output.countOf(platform::WaveCall::Write);
    dialog.OpenFiles(handed({"many"}));
    // The observer is a local object, so it has to be taken out before the lambda ends and the
    // playback is left with a dangling reference.
    dialog.m_playback->removeObserver(start);
    EXPECT_EQ(dialog.m_list.GetCount(), CMainDlg::playListCapacity);
    EXPECT_EQ(start.shown, std::optional<std::size_t>(0)) << "the song started only after a message";
    EXPECT_EQ(windows.messages, std::vector<std::u16string>{playListFullMessage()});
    EXPECT_TRUE(dialog.m_playback->playing());
    EXPECT_EQ(dialog.m_playback->fileName(), host("many/song100.mod"));
    EXPECT_GT(output.countOf(platform::WaveCall::Write), writes) << "nothing of the song was mixed";
  });
}

TEST_F(PlayListAppendingTest, OpeningNothingNewPlaysNothing) {
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    const auto opens = deviceOpens();
    dialog.AppendEntry(program("c.S3M"));
    dialog.OpenFiles(handed({"gone.mod"}));
    // AppendEntry by itself selects nothing, and an opening that adds nothing leaves it so; the
    // entry already there is not played in place of the missing file.
    EXPECT_EQ(dialog.m_list.GetCurSel(), platform::LB_ERR);
    EXPECT_FALSE(dialog.m_playback->playing());
    EXPECT_EQ(deviceOpens(), opens) << "the library was started for a song";
  });
}

// While a song plays the new entries wait their turn: the selection stays on
// the song, and when it ends the list goes on to them.
TEST_F(PlayListAppendingTest, WhileASongPlaysTheNewEntriesComeInTurn) {
  // Two positions instead of the eight of the other songs, so that it ends within the periods
  // played below.
  const std::string playing = writeSong("playing.mod", {.songName = "playing", .positionCount = 2});
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog&) {
    addFile(dialog, playing);
    dialog.PlaySelected();
    // The same pointer afterwards means the song was not loaded anew. As a freed address can be
    // used again, the number of device openings is compared too.
    MODULE* const module = dialog.m_playback->module();
    const auto opens = deviceOpens();
    dialog.OpenFiles(handed({"A.xm", "b.mod"}));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    EXPECT_EQ(dialog.m_playback->module(), module);
    EXPECT_EQ(deviceOpens(), opens) << "the song started again";
    EXPECT_TRUE(dialog.m_playback->playing());

    // Plays on until the next song has begun. The limit of 100 periods ends the loop if that does
    // not happen, and the check after it then fails.
    for (int tick = 0; tick < 100 && dialog.m_playback->fileName() != host("A.xm"); ++tick) playOnePeriod();
    EXPECT_EQ(dialog.m_playback->fileName(), host("A.xm"));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
  });
}

TEST_F(PlayListAppendingTest, ADropOnTheListAppendsAndNeverPlays) {
  runMainWindow([&](CMainDlg& dialog, platform::HeadlessDialog& window) {
    auto* list = dynamic_cast<platform::HeadlessListBox*>(window.control(resource::playList));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->acceptsDroppedFiles());
    const auto opens = deviceOpens();
    window.dropFiles(resource::playList, handed({"b.mod", "list.mpl"}));
    EXPECT_EQ(namesOf(dialog), (std::vector<std::u16string>{u"b.mod", u"gone.it", u"b.mod"}));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0) << "with nothing playing, play plays the first file dropped";
    EXPECT_FALSE(dialog.m_playback->playing());
    EXPECT_EQ(deviceOpens(), opens) << "the library was started for a song";
    // A drop on a control other than the list has to be ignored: the count stays at the three
    // entries of the first drop.
    window.dropFiles(resource::positionSlider, handed({"A.xm"}));
    EXPECT_EQ(dialog.m_list.GetCount(), 3) << "only the list takes drops";
  });
}

}  // namespace
