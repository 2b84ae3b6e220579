// The command line through the program as main() runs it: arguments read,
// then the real main window on Qt's widgets (offscreen) with SDL's silent
// audio, and no session bus, as under CTest. What the list holds, what the
// user is told and what plays, once the window has taken the files.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/play_list_full_message.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "desktop/command_line.h"
#include "desktop/player_run.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/text.h"
#include "settings/playback_settings.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using platform::QtWindowSystem;
using platform::ShownDialog;
using platform::ShownKind;

// What one start left in the window.
struct Outcome {
  int exitStatus = -1;
  std::vector<QString> entries;
  int selected = -1;
  QString played;  // the name of the song shown as started; empty when none
  bool repeat = false;
  std::vector<QString> messages;
  QList<QSize> iconSizes;  // of the main window's icon
};

const QString songNamePrefix = QStringLiteral("Module name: ");

// Looks at the main window once the files handed in on the command line are
// in: when the window's own loop is the only one running, the zero-timer
// that opens them has run and every message it showed is closed; and, with
// entries in the list, once the first has been read by the measuring helper
// and plays (or a few seconds have passed).
void lookWhenSettled(const ShownDialog& window, Outcome& outcome, const QDeadlineTimer& deadline) {
  auto* list = qobject_cast<QListWidget*>(QtWindowSystem::controlWidget(window.dialog, resource::playList));
  auto* information = qobject_cast<QLabel*>(QtWindowSystem::controlWidget(window.dialog, resource::informationText));
  const QString shown = information ? information->text() : QString();
  const bool awaited = list && list->count() > 0 && !shown.startsWith(songNamePrefix) && !deadline.hasExpired();
  if (QThread::currentThread()->loopLevel() > 1 || awaited) {
    QTimer::singleShot(awaited ? 10 : 0, &window.dialog,
                       [window, &outcome, deadline] { lookWhenSettled(window, outcome, deadline); });
    return;
  }
  for (int row = 0; list && row < list->count(); ++row) outcome.entries.push_back(list->item(row)->text());
  outcome.selected = list && !list->selectedItems().isEmpty() ? list->row(list->selectedItems().front()) : -1;
  if (shown.startsWith(songNamePrefix)) outcome.played = shown.section(u'\n', 0, 0).mid(songNamePrefix.size());
  outcome.repeat = PlaybackSettings.repeat;
  outcome.iconSizes = window.dialog.windowIcon().availableSizes();
  window.peer->end(platform::IDOK);
}

Outcome startWith(const QStringList& arguments) {
  Outcome outcome;
  const desktop::CommandLineResult commandLine = desktop::parseCommandLine(QStringList{"loomtune"} + arguments);
  EXPECT_TRUE(commandLine.run.has_value()) << commandLine.standardError.toStdString();
  if (!commandLine.run) return outcome;
  QtWindowSystem windows(programResources());
  windows.setShownHook([&outcome](const ShownDialog& shown) {
    if (shown.kind == ShownKind::MessageBox) {
      outcome.messages.push_back(static_cast<QMessageBox&>(shown.dialog).text());
      shown.dialog.accept();
    } else if (shown.templateId == resource::mainDialog) {
      lookWhenSettled(shown, outcome, QDeadlineTimer(10'000));
    } else {
      ADD_FAILURE() << "an unexpected dialog: " << shown.dialog.windowTitle().toStdString();
      shown.dialog.reject();
    }
  });
  outcome.exitStatus = desktop::runPlayer(*commandLine.run, windows, QStringLiteral(LOOMTUNE_MEASURE_HELPER));
  return outcome;
}

// Songs of three seconds in a folder of their own, which is the working
// directory while a start runs.
class PlayerRunTest : public testing::Test {
 protected:
  PlayerRunTest() : previousDirectory_(QDir::currentPath()) {
    for (const char* name : {"a.mod", "b.xm", "bad\\name.mod"}) {
      test_support::writeFile(
          folder.path() / name,
          test_support::protrackerFile(test_support::shortSong({.songName = name, .positionCount = 40})));
    }
    std::string records;
    for (const char* name : {"b.xm", "a.mod"}) {
      const std::string path = platform::encodeUtf8(folder.programPath(name));
      records += static_cast<char>(path.size()) + path;
    }
    writeFileBytes(folder.path() / "list.mpl", records);
    QDir::setCurrent(QString::fromStdString(folder.path().string()));
  }
  ~PlayerRunTest() override { QDir::setCurrent(previousDirectory_); }

  QString host(const char* name) const { return QString::fromStdString(folder.hostPath(name)); }

  TemporaryFolder folder;

 private:
  QString previousDirectory_;
};

struct RunCase {
  const char* name;
  QStringList arguments;  // relative to the folder
  std::vector<QString> entries;
  int selected;
  QString played;  // the song shown as started (each song is named after its file); empty when none
  std::vector<QString> messageStarts;
  bool repeat = false;
};

void PrintTo(const RunCase& runCase, std::ostream* out) { *out << runCase.name; }

class CommandLineFiles : public PlayerRunTest, public testing::WithParamInterface<RunCase> {};

TEST_P(CommandLineFiles, GoIntoTheListAndTheFirstPlays) {
  const RunCase& runCase = GetParam();
  const Outcome outcome = startWith(runCase.arguments);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.entries, runCase.entries);
  EXPECT_EQ(outcome.selected, runCase.selected);
  EXPECT_EQ(outcome.played, runCase.played);
  EXPECT_EQ(outcome.repeat, runCase.repeat);
  ASSERT_EQ(outcome.messages.size(), runCase.messageStarts.size());
  for (std::size_t i = 0; i < outcome.messages.size(); ++i) {
    EXPECT_TRUE(outcome.messages[i].startsWith(runCase.messageStarts[i])) << outcome.messages[i].toStdString();
  }
}

QStringList fiftyOneFiles() {
  QStringList files;
  for (int i = 0; i < 51; ++i) files << (i % 2 ? "a.mod" : "b.xm");
  return files;
}

std::vector<QString> fiftyEntries() {
  std::vector<QString> entries;
  for (int i = 0; i < 50; ++i) entries.push_back(i % 2 ? "a.mod" : "b.xm");
  return entries;
}

const QString unusable = QStringLiteral("These files were not added: their names contain a backslash");
const QString unreachable = QStringLiteral("These files were not added: they cannot be found or read.\n");

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineFiles,
    testing::Values(
        RunCase{"NoFilesAnEmptyListAsEver", {}, {}, -1, {}, {}},
        RunCase{"Modules", {"b.xm", "a.mod"}, {"b.xm", "a.mod"}, 0, "b.xm", {}},
        RunCase{"APlayList", {"list.mpl"}, {"b.xm", "a.mod"}, 0, "b.xm", {}},
        RunCase{"ModulesAndAPlayListInTheirOrder",
                {"a.mod", "list.mpl", "a.mod"},
                {"a.mod", "b.xm", "a.mod", "a.mod"},
                0,
                "a.mod",
                {}},
        RunCase{"AMissingFileIsNamedAndTheNextPlays", {"gone.mod", "b.xm"}, {"b.xm"}, 0, "b.xm", {unreachable}},
        RunCase{"ARefusedNameIsNamedAndTheRestPlays", {"bad\\name.mod", "a.mod"}, {"a.mod"}, 0, "a.mod", {unusable}},
        RunCase{"NothingToAddPlaysNothing", {"gone.mod"}, {}, -1, {}, {unreachable}},
        RunCase{"FiftyOneFilesFillTheListAndSaySoOnce",
                fiftyOneFiles(),
                fiftyEntries(),
                0,
                "b.xm",
                {QString::fromStdU16String(playListFullMessage())}},
        RunCase{"TheFolderOfModules", {"."}, {"a.mod", "b.xm"}, 0, "a.mod", {unusable}},
        RunCase{"RepeatWithFiles", {"--repeat", "a.mod"}, {"a.mod"}, 0, "a.mod", {}, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PlayerRunTest, AbsoluteAndRelativeNamesOpenTheSameFile) {
  const Outcome outcome = startWith({host("a.mod"), "./a.mod", "../" + QDir(host("")).dirName() + "/a.mod"});
  EXPECT_EQ(outcome.entries, (std::vector<QString>{"a.mod", "a.mod", "a.mod"}));
  EXPECT_EQ(outcome.played, "a.mod");
  EXPECT_TRUE(outcome.messages.empty());
}

// Docks and Wayland compositors find the window's desktop entry by this name,
// and take the icon at the size they show.
TEST_F(PlayerRunTest, TheWindowNamesItsDesktopEntryAndHasTheIconAtEveryThemeSize) {
  const Outcome outcome = startWith({});
  EXPECT_EQ(QGuiApplication::desktopFileName(), "org.loomtune.Loomtune");
  std::vector<int> sizes;
  for (const QSize size : outcome.iconSizes) {
    EXPECT_EQ(size.width(), size.height());
    sizes.push_back(size.width());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
}

}  // namespace
