// Keeping the list and settings on a real main window, with the kept
// settings in memory and the kept play list as a real file.
#include "settings/kept_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "settings/buffer_settings.h"
#include "settings/sound_settings.h"
#include "support/headless_main_window.h"
#include "support/temporary_folder.h"
#include "support/unprivileged_user.h"

namespace {

using platform::HeadlessDialog;

class MemoryStore : public KeptStateStore {
 public:
  explicit MemoryStore(std::u16string listPath) : listPath_(std::move(listPath)) {}

  std::optional<KeptSettings> readSettings() override { return settings; }
  bool writeSettings(const KeptSettings& written) override {
    ++writes;
    settings = written;
    return true;
  }
  std::u16string listPath() override { return listPath_; }
  void forget() override {
    ++forgotten;
    settings.reset();
  }
  void tell(const std::u16string& text) override { told.push_back(text); }

  std::optional<KeptSettings> settings;
  int writes = 0;
  int forgotten = 0;
  std::vector<std::u16string> told;

 private:
  std::u16string listPath_;
};

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A play list file's record: the length byte, then the path.
std::string record(const std::string& path) { return static_cast<char>(path.size()) + path; }

const KeptSettings someSettings{.buffer = {.bufferMs = 1500, .refillPercent = 40},
                                .sound = {.separationPercent = 30, .interpolate = true, .noiseReduction = true},
                                .selection = 1};

class KeepingFixture : public ::testing::Test {
 protected:
  ~KeepingFixture() override {
    BufferSettings = {defaultBufferMs, defaultRefillPercent};
    SoundSettings = defaultSoundSettings;
    Keeping.listAndSettings = false;
  }

  // With the store, as the desktop gives it; the test's own end of the window saves nothing.
  void runWindow(const test_support::MainWindowBody& body) { test_support::withMainWindow(windows, body, &store); }

  void setKeeping(HeadlessDialog& window) {
    windows.answerNextMenu(resource::keepItem);
    window.rightClick({10, 10});
  }

  std::vector<std::u16string> shownEntries(CMainDlg& dialog) {
    std::vector<std::u16string> entries;
    for (int i = 0; i < dialog.m_list.GetCount(); ++i) entries.push_back(dialog.m_list.GetText(i));
    return entries;
  }

  void expectFirstStart(CMainDlg& dialog) {
    EXPECT_EQ(dialog.m_list.GetCount(), 0);
    EXPECT_EQ(BufferSettings.bufferMs, defaultBufferMs);
    EXPECT_EQ(BufferSettings.refillPercent, defaultRefillPercent);
    EXPECT_EQ(SoundSettings, defaultSoundSettings);
    EXPECT_FALSE(Keeping.listAndSettings);
  }

  TemporaryFolder folder;
  test_support::HeadlessProgramWindows windows;
  MemoryStore store{folder.programPath("kept.mpl")};
};

TEST_F(KeepingFixture, OffNothingIsWrittenWhateverTheUserDoes) {
  runWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.AppendEntry(folder.programPath("a.mod"));
    dialog.m_list.SetCurSel(0);
    windows.answerNextMenu(resource::interpolationItem);
    window.rightClick({10, 10});
    test_support::tapCell(dialog, window, StripCell::ArrowDown);
    window.pressCloseButton();
  });
  EXPECT_EQ(store.writes, 0);
  EXPECT_EQ(store.forgotten, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "kept.mpl"));
  EXPECT_TRUE(store.told.empty());
}

TEST_F(KeepingFixture, TurnedOnTheListItsSelectionAndTheSettingsAreSavedAtOnceAndWhenTheWindowCloses) {
  runWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.AppendEntry(u"\\mods\\one.mod");
    dialog.AppendEntry(u"\\mods\\two.xm");
    dialog.m_list.SetCurSel(1);
    BufferSettings = someSettings.buffer;
    SoundSettings = someSettings.sound;
    setKeeping(window);
    EXPECT_TRUE(Keeping.listAndSettings);
    ASSERT_EQ(store.writes, 1);
    EXPECT_EQ(bytesOf(folder.path() / "kept.mpl"), record("\\mods\\one.mod") + record("\\mods\\two.xm"));
    EXPECT_EQ(store.settings->buffer.bufferMs, 1500);
    EXPECT_EQ(store.settings->buffer.refillPercent, 40);
    EXPECT_EQ(store.settings->sound, someSettings.sound);
    EXPECT_EQ(store.settings->selection, 1);

    // Moving the entry up is a change of the list: it is kept at once.
    test_support::tapCell(dialog, window, StripCell::ArrowUp);
    EXPECT_EQ(bytesOf(folder.path() / "kept.mpl"), record("\\mods\\two.xm") + record("\\mods\\one.mod"));
    EXPECT_EQ(store.settings->selection, 0);

    // A tap on an entry is not a command: the window's end keeps it.
    window.tapListEntry(resource::playList, 1);
    const int writesBefore = store.writes;
    window.pressCloseButton();
    EXPECT_EQ(store.writes, writesBefore + 1);
    EXPECT_EQ(store.settings->selection, 1);
  });
}

// With keeping on, a load that is cancelled or whose file cannot be opened
// keeps the list, and the kept list with it.
TEST_F(KeepingFixture, ALoadThatOpensNoFileKeepsTheKeptList) {
  const std::string kept = record("\\mods\\one.mod") + record("\\mods\\two.xm");
  const std::optional<std::string> answers[] = {std::nullopt, folder.hostPath("missing.mpl")};
  runWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.AppendEntry(u"\\mods\\one.mod");
    dialog.AppendEntry(u"\\mods\\two.xm");
    dialog.m_list.SetCurSel(1);
    setKeeping(window);
    ASSERT_EQ(bytesOf(folder.path() / "kept.mpl"), kept);
    for (const std::optional<std::string>& answer : answers) {
      SCOPED_TRACE(answer.value_or("cancelled"));
      windows.answerNextFileDialog(answer);
      test_support::tapCell(dialog, window, StripCell::Open);
      EXPECT_EQ(shownEntries(dialog), (std::vector<std::u16string>{u"one.mod", u"two.xm"}));
      EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
      EXPECT_EQ(bytesOf(folder.path() / "kept.mpl"), kept);
      EXPECT_EQ(store.settings->selection, 1);
    }
    window.pressCloseButton();
  });
  EXPECT_EQ(bytesOf(folder.path() / "kept.mpl"), kept) << "the window's end kept another list";
  EXPECT_EQ(windows.messages, (std::vector<std::u16string>{u"Can't open load file"}));
}

TEST_F(KeepingFixture, TurnedOffTheKeptFilesAreForgotten) {
  runWindow([&](CMainDlg&, HeadlessDialog& window) {
    setKeeping(window);
    ASSERT_EQ(store.writes, 1);
    setKeeping(window);
    EXPECT_FALSE(Keeping.listAndSettings);
    EXPECT_EQ(store.forgotten, 1);
    window.pressEscape();
  });
  EXPECT_EQ(store.writes, 1) << "the window's end saved what is no longer kept";
}

TEST_F(KeepingFixture, ANewStartFindsTheListTheSelectionAndTheSettingsAsTheyWereLeft) {
  writeBytes(folder.path() / "kept.mpl", record("\\mods\\one.mod") + record("\\mods\\two.xm"));
  store.settings = someSettings;
  runWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    EXPECT_EQ(shownEntries(dialog), (std::vector<std::u16string>{u"one.mod", u"two.xm"}));
    EXPECT_EQ(dialog.m_paths[1], u"\\mods\\two.xm");
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_EQ(BufferSettings.bufferMs, 1500);
    EXPECT_EQ(BufferSettings.refillPercent, 40);
    EXPECT_EQ(SoundSettings, someSettings.sound);
    EXPECT_TRUE(Keeping.listAndSettings);
    EXPECT_FALSE(dialog.m_playback->playing()) << "a song plays by itself";
    window.rightClick({10, 10});
    EXPECT_TRUE(windows.menus.back().back().checked) << "the menu does not show keeping on";
  });
  EXPECT_TRUE(store.told.empty());
}

struct DamageCase {
  const char* name;
  std::optional<std::string> listBytes;  // nothing: no list file
  KeptSettings settings;
  std::u16string said;  // part of what the user is told
};

void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class DamagedKeptState : public KeepingFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedKeptState, StartsAsAFirstStartAndLeavesTheFileForTheUser) {
  const DamageCase& damage = GetParam();
  if (damage.listBytes) writeBytes(folder.path() / "kept.mpl", *damage.listBytes);
  store.settings = damage.settings;
  runWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    expectFirstStart(dialog);
    window.pressCloseButton();
  });
  EXPECT_EQ(store.writes, 0);
  if (damage.listBytes) {
    EXPECT_EQ(bytesOf(folder.path() / "kept.mpl"), *damage.listBytes);
  }
  ASSERT_EQ(store.told.size(), 1u);
  EXPECT_NE(store.told[0].find(damage.said), std::u16string::npos);
}

KeptSettings withSelection(int selection) {
  KeptSettings settings = someSettings;
  settings.selection = selection;
  return settings;
}

KeptSettings withBuffer(std::int32_t bufferMs, std::int32_t refillPercent) {
  KeptSettings settings = someSettings;
  settings.buffer = {bufferMs, refillPercent};
  return settings;
}

KeptSettings withSeparation(std::int32_t percent) {
  KeptSettings settings = someSettings;
  settings.sound.separationPercent = percent;
  return settings;
}

std::string fullList(int entries) {
  std::string bytes;
  for (int i = 0; i < entries; ++i) bytes += record("\\m\\" + std::to_string(i) + ".mod");
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedKeptState,
    ::testing::Values(DamageCase{"list cut short", record("\\a.mod") + "\x09\\b", someSettings,
                                 u"kept.mpl cannot be read; starting afresh"},
                      DamageCase{"list missing", std::nullopt, withSelection(-1),
                                 u"kept.mpl cannot be read; starting afresh"},
                      DamageCase{"list longer than a play list holds", fullList(51), withSelection(0),
                                 u"kept.mpl cannot be read; starting afresh"},
                      DamageCase{"selection past the list", record("\\a.mod") + record("\\b.mod"), withSelection(2),
                                 u"out of range or a selection past the list's end; starting afresh"},
                      DamageCase{"selection below none", record("\\a.mod"), withSelection(-2),
                                 u"out of range or a selection past the list's end; starting afresh"},
                      DamageCase{"buffer too short", record("\\a.mod"), withBuffer(499, 75),
                                 u"out of range or a selection past the list's end; starting afresh"},
                      DamageCase{"buffer too long", record("\\a.mod"), withBuffer(3001, 75),
                                 u"out of range or a selection past the list's end; starting afresh"},
                      DamageCase{"refill rate the dialog never allows", record("\\a.mod"), withBuffer(800, 100),
                                 u"out of range or a selection past the list's end; starting afresh"},
                      DamageCase{"separation over a hundred", record("\\a.mod"), withSeparation(101),
                                 u"out of range or a selection past the list's end; starting afresh"},
                      DamageCase{"separation below nothing", record("\\a.mod"), withSeparation(-1),
                                 u"out of range or a selection past the list's end; starting afresh"}),
    [](const auto& caseInfo) {
      std::string name = caseInfo.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(KeepingFixture, AfterADamagedStartKeepingAgainReplacesTheDamagedList) {
  writeBytes(folder.path() / "kept.mpl",
             "\x20"
             "cut");
  store.settings = someSettings;
  runWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.AppendEntry(u"\\mods\\new.mod");
    setKeeping(window);
  });
  EXPECT_EQ(bytesOf(folder.path() / "kept.mpl"), record("\\mods\\new.mod"));
  EXPECT_EQ(store.settings->selection, -1);
  EXPECT_EQ(store.settings->buffer.bufferMs, defaultBufferMs);
}

TEST_F(KeepingFixture, AListThatCannotBeWrittenKeepsTheSettingsAsTheyWereAndSaysSo) {
  std::filesystem::create_directory(folder.path() / "kept.mpl");
  std::filesystem::create_directory(folder.path() / "kept.mpl" / "inside");
  runWindow([&](CMainDlg&, HeadlessDialog& window) { setKeeping(window); });
  EXPECT_EQ(store.writes, 0);
  ASSERT_EQ(store.told.size(), 1u);
  EXPECT_NE(store.told[0].find(u"the play list cannot be kept in"), std::u16string::npos);
}

// Each change meets the fault again; the user hears of it once.
TEST_F(KeepingFixture, AFolderThatCannotBeWrittenIsToldOnceInTheWindowAndOnStandardError) {
  const auto user = unprivilegedUser();
  if (!user) GTEST_SKIP() << "there is no user nobody to keep as";
  ASSERT_TRUE(giveTo(folder.path(), *user));
  ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  runWindow([&](CMainDlg& dialog, HeadlessDialog& window) {
    dialog.AppendEntry(u"\\mods\\one.mod");
    dialog.AppendEntry(u"\\mods\\two.xm");
    dialog.m_list.SetCurSel(0);
    const int code = exitCodeAs(*user, {}, [&] {
      setKeeping(window);
      test_support::tapCell(dialog, window, StripCell::ArrowDown);
      windows.answerNextMenu(resource::interpolationItem);
      window.rightClick({10, 10});
      const bool toldOnce = store.told.size() == 1;
      const bool shownOnce =
          windows.messages.size() == 1 && windows.messages[0].starts_with(u"Can't keep the list and settings:\n");
      return (toldOnce ? 0 : 1) | (shownOnce ? 0 : 2);
    });
    EXPECT_EQ(code, 0) << "1: not told once on standard error; 2: not shown once in the window";
  });
}

}  // namespace
