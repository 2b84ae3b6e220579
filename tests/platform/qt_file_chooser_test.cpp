// Qt's own file dialog: filters, case-insensitive matching, save options and the paths it refuses.
#include "platform/qt/qt_file_chooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/system/paths.h"
#include "platform/window/path_refusal.h"
#include "qt_test_fixture.h"
#include "support/file_dialog_rows.h"

namespace qt_test {
namespace {

struct PatternCase {
  std::u16string program;
  QString qt;
};

TEST(QtFileFilters, PatternsBecomeQtsSpaceSeparatedForm) {
  // A bare "*.*" must become "*", because Qt takes the dot literally and would leave out names
  // that have none. The last case has a blank after one semicolon and nothing after the other: the
  // blank is trimmed and no empty pattern is added, so "*.mod; *.*;" gives "*.mod *".
  const std::vector<PatternCase> cases = {
      {u"*.mod;*.med;*.s3m;*.stm;*.xm", QStringLiteral("*.mod *.med *.s3m *.stm *.xm")},
      {u"*.*", QStringLiteral("*")},
      {u"*.mpl", QStringLiteral("*.mpl")},
      {u"*.mod; *.*;", QStringLiteral("*.mod *")},
  };
  for (const PatternCase& c : cases) EXPECT_EQ(qtPatterns(c.program), c.qt) << c.qt.toStdString();
  // The description already ends in a bracketed pattern, and a second group in Qt's form is still
  // appended. Qt takes its patterns from the last brackets, so the first pair stays part of the
  // visible text.
  EXPECT_EQ(qtNameFilters({{u"MOD Play List (*.mpl)", u"*.mpl"}, {u"All Files (*.*)", u"*.*"}}),
            (QStringList{QStringLiteral("MOD Play List (*.mpl) (*.mpl)"), QStringLiteral("All Files (*.*) (*)")}));
}

// What the dialog's Open or Save button does.
void pressAccept(QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); }

// Steps are registered before chooseFile is called, because that call does not return until the
// dialogs have ended. Where several dialogs are expected, their steps are registered in the order
// in which they should appear. Lambdas may capture a test's locals by reference, since those
// outlive the call.
class QtFileChooser : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder to put files in.
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  QString touch(const QString& name) {
    const QString path = folder.filePath(name);
    QFile file(path);
    // A failed open is recorded, but the path is still returned and the test goes on. The empty
    // file is closed when the QFile goes out of scope.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    return path;
  }
  static std::optional<std::u16string> programForm(const QString& host) {
    return programPath(QFile::encodeName(host).toStdString());
  }
  // A watchdog rejects a dialog that a test step leaves open, so a fault cannot hang the test.
  static void watch(QDialog& dialog) {
    // The dialog is also the timer's context object, so destroying it cancels the timer and the
    // captured reference is never used afterwards.
    QTimer::singleShot(10000, &dialog, [&dialog] {
      if (!dialog.isVisible()) return;
      ADD_FAILURE() << "a dialog was left open";
      dialog.reject();
    });
  }
  // Types the file's name into the dialog's name box in the file's folder, as a user would.
  static void typeName(QFileDialog& dialog, const QString& path) {
    const QFileInfo info(path);
    dialog.setDirectory(info.absolutePath());
    // This is the object name inside Qt's own dialog, so the lookup depends on the native dialog
    // not being used. If it fails, the assertion leaves only this helper, not the step that called
    // it.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(info.fileName());
  }
  void thenFileDialog(std::function<void(QFileDialog&)> step) {
    // The step is captured by copy because the callback runs after this method has returned.
    system.onNextShown([this, step](const ShownDialog& shown) {
      kinds.push_back(shown.kind);
      // The watchdog is set before the type check: if a dialog of another type appears, the
      // assertion leaves the callback and only the watchdog can still end that dialog.
      watch(shown.dialog);
      auto* fileDialog = qobject_cast<QFileDialog*>(&shown.dialog);
      ASSERT_NE(fileDialog, nullptr);
      step(*fileDialog);
    });
  }
  void thenMessage() {
    system.onNextShown([this](const ShownDialog& shown) {
      kinds.push_back(shown.kind);
      watch(shown.dialog);
      auto* box = qobject_cast<QMessageBox*>(&shown.dialog);
      ASSERT_NE(box, nullptr);
      // The text is taken before the click, which ends the box and lets chooseFile carry on.
      messages.push_back(toU16(box->text()));
      box->button(QMessageBox::Ok)->click();
    });
  }
  static std::u16string toU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
  }

  QtWindowSystem system{test_dialog::resources()};
  QTemporaryDir folder;
  std::vector<ShownKind> kinds;
  std::vector<std::u16string> messages;
};

TEST_F(QtFileChooser, OpenShowsDescriptionsOnlyAndMatchesCaseInsensitively) {
  const QString tune = touch(QStringLiteral("TUNE.MOD"));
  touch(QStringLiteral("song.MeD"));
  touch(QStringLiteral("notes.txt"));
  FileChooserRequest request;
  request.title = u"Add a module";
  request.filters = {{u"MOD-type files", u"*.mod;*.med;*.s3m;*.stm;*.xm"}, {u"All Files (*.*)", u"*.*"}};
  request.hideReadOnly = true;
  QStringList descriptions;
  QStringList names;
  QStringList allNames;
  thenFileDialog([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add a module"));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog.testOption(QFileDialog::ReadOnly)) << "hide read-only is not Qt's read-only";
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog.isModal());
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (types) {
      for (int i = 0; i < types->count(); ++i) descriptions << types->itemText(i);
    }
    dialog.setDirectory(folder.path());
    // Qt fills its file list in the background, so names appear some time after setDirectory.
    // Reading them without waiting could give an empty or old list.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return test_support::shownFileNames(dialog).contains(QStringLiteral("TUNE.MOD")); }));
    names = test_support::shownFileNames(dialog);
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    // notes.txt matches only the second filter, so its appearance shows that the new filter has
    // taken effect.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return test_support::shownFileNames(dialog).contains(QStringLiteral("notes.txt")); }));
    allNames = test_support::shownFileNames(dialog);
    typeName(dialog, tune);
    pressAccept(dialog);
  });
  EXPECT_EQ(system.chooseFile(request), programForm(tune));
  // The combo box must show the descriptions without the appended patterns: "MOD-type files" has
  // no brackets, while "All Files (*.*)" keeps those that belong to its own text.
  EXPECT_EQ(descriptions, (QStringList{QStringLiteral("MOD-type files"), QStringLiteral("All Files (*.*)")}));
  // The sort makes the check independent of the listing order. It ignores case, so "song.MeD"
  // comes before "TUNE.MOD"; by character code the capital T would come first.
  names.sort(Qt::CaseInsensitive);
  EXPECT_EQ(names, (QStringList{QStringLiteral("song.MeD"), QStringLiteral("TUNE.MOD")}));
  EXPECT_EQ(allNames.size(), 3) << "*.* shows every file";
}

// overwritePrompt goes into the request and promptShown is the expected outcome. GoogleTest finds
// PrintTo through the type and shows the case's name in its messages.
struct SaveCase {
  const char* name;
  bool overwritePrompt;
  bool promptShown;
  friend void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }
};

class QtSaveChooser : public QtFileChooser, public testing::WithParamInterface<SaveCase> {};

TEST_P(QtSaveChooser, AddsTheSuffixAndPromptsOnlyWhenAsked) {
  // The step types "list" without a suffix. The default extension turns it into "list.mpl", which
  // already exists, so both cases meet an overwrite and differ only in whether Qt asks.
  const QString existing = touch(QStringLiteral("list.mpl"));
  FileChooserRequest request;
  request.save = true;
  request.filters = {{u"MOD Play List (*.mpl)", u"*.mpl"}, {u"All Files (*.*)", u"*.*"}};
  request.defaultExtension = u"mpl";
  request.initialName = u"list.mpl";
  request.overwritePrompt = GetParam().overwritePrompt;
  request.hideReadOnly = true;
  QString proposed;
  QString prompt;
  thenFileDialog([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog.testOption(QFileDialog::ReadOnly));
    // Read before typeName replaces it, so this is the name proposed from initialName.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) proposed = name->text();
    typeName(dialog, folder.filePath(QStringLiteral("list")));
    // Qt's own overwrite prompt runs a loop of its own inside accept().
    QTimer::singleShot(0, &dialog, [&] {
      // Without a prompt the cast gives null and the prompt text stays empty, which is what the
      // second case checks.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        prompt = box->text();
        box->button(QMessageBox::Yes)->click();
      }
    });
    pressAccept(dialog);
  });
  EXPECT_EQ(system.chooseFile(request), programForm(existing));
  EXPECT_EQ(proposed, QStringLiteral("list.mpl"));
  if (GetParam().promptShown) {
    EXPECT_TRUE(prompt.contains(QStringLiteral("list.mpl"))) << prompt.toStdString();
  } else {
    EXPECT_TRUE(prompt.isEmpty()) << prompt.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Save, QtSaveChooser,
                         testing::Values(SaveCase{"Prompt", true, true}, SaveCase{"NoPrompt", false, false}),
                         [](const auto& testParam) { return testParam.param.name; });

// Qt's file dialogs keep the folders they showed in Qt's own settings file,
// $XDG_CONFIG_HOME/QtProject.conf; here a configuration folder of the test's own.
class QtFileDialogHistory : public QtFileChooser, public testing::WithParamInterface<bool> {
 protected:
  // The initialiser saves the old value before the body replaces it.
  QtFileDialogHistory() : userConfiguration_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", configuration.path().toLocal8Bit());
  }
  // This body runs before the members are destroyed, so the variable no longer names the temporary
  // folder when that folder is removed.
  ~QtFileDialogHistory() override { qputenv("XDG_CONFIG_HOME", userConfiguration_); }

  QTemporaryDir configuration;

 private:
  QByteArray userConfiguration_;
};

TEST_P(QtFileDialogHistory, GoesFromDialogToDialogAndIntoQtsFileOnlyWhenKept) {
  const bool kept = GetParam();
  system.setFileDialogHistoryKept([kept] { return kept; });
  const QString songs = folder.filePath(QStringLiteral("songs"));
  ASSERT_TRUE(QDir().mkpath(songs));
  thenFileDialog([&](QFileDialog& dialog) {
    // The dialog is cancelled after the move, so the folder must be remembered even when no file
    // was chosen.
    dialog.setDirectory(songs);
    dialog.reject();
  });
  EXPECT_EQ(system.chooseFile(FileChooserRequest{}), std::nullopt);
  QString openedIn;
  thenFileDialog([&](QFileDialog& dialog) {
    openedIn = dialog.directory().absolutePath();
    dialog.reject();
  });
  EXPECT_EQ(system.chooseFile(FileChooserRequest{}), std::nullopt);
  // The folder carries over to the next dialog for both parameter values; only the settings file
  // depends on the parameter.
  EXPECT_EQ(openedIn.toStdString(), QDir(songs).absolutePath().toStdString()) << "the next dialog forgot the folder";
  EXPECT_EQ(QFileInfo::exists(configuration.filePath(QStringLiteral("QtProject.conf"))), kept);
}

INSTANTIATE_TEST_SUITE_P(Keeping, QtFileDialogHistory, testing::Bool(),
                         [](const auto& kept) { return kept.param ? "Kept" : "NotKept"; });

TEST_F(QtFileChooser, RefusedPathIsExplainedAndTheDialogShownAgain) {
  // A backslash is an ordinary character in a host file name but separates folders in the
  // program's form, where this name would read as b.mod inside a folder a.
  const QString backslash = touch(QStringLiteral("a\\b.mod"));
  thenFileDialog([&](QFileDialog& dialog) {
    typeName(dialog, backslash);
    pressAccept(dialog);
  });
  thenMessage();
  thenFileDialog([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(system.chooseFile(FileChooserRequest{}), std::nullopt);
  // The refusal does not end chooseFile: the message is followed by a second file dialog, and only
  // cancelling that one gives the empty answer.
  EXPECT_EQ(kinds, (std::vector<ShownKind>{ShownKind::FileDialog, ShownKind::MessageBox, ShownKind::FileDialog}));
  EXPECT_EQ(messages, (std::vector<std::u16string>{fileNameUnusableMessage()}));
}

TEST_F(QtFileChooser, TooLongPathIsRefusedThenAShorterOneTaken) {
  const QString tune = touch(QStringLiteral("t.mod"));
  FileChooserRequest request;
  request.maxPathLength = 4;
  thenFileDialog([&](QFileDialog& dialog) {
    typeName(dialog, tune);
    pressAccept(dialog);
  });
  thenMessage();
  thenFileDialog([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(system.chooseFile(request), std::nullopt);
  EXPECT_EQ(messages, (std::vector<std::u16string>{fileNameTooLongMessage(4)}));

  // The limit is measured on the program's form of the path and is inclusive: a path of 17
  // characters is taken when the limit is 17.
  request.maxPathLength = programForm(tune)->size();
  thenFileDialog([&](QFileDialog& dialog) {
    typeName(dialog, tune);
    pressAccept(dialog);
  });
  EXPECT_EQ(system.chooseFile(request), programForm(tune)) << "exactly the longest path allowed";
}

TEST_F(QtFileChooser, NamesThatAreNotUtf8AreRefused) {
  const QByteArray folderBytes = QFile::encodeName(folder.path());
  // The byte E9 followed by a dot is not valid UTF-8. The name is built from bytes and opened with
  // fopen because a QString cannot carry it unchanged.
  const QByteArray latin1Name = folderBytes + "/caf\xe9.mod";
  std::FILE* latin1 = std::fopen(latin1Name.constData(), "w");
  ASSERT_NE(latin1, nullptr);
  std::fclose(latin1);
  const QString undecodable = QFile::decodeName(latin1Name);  // as Qt's dialog lists it
  EXPECT_EQ(checkPickedPath(undecodable, 259).programPath, std::nullopt);
  EXPECT_EQ(checkPickedPath(undecodable, 259).refusal, fileNameUnusableMessage());
  std::remove(latin1Name.constData());  // QTemporaryDir cannot name it to remove it

  // Decoding puts U+FFFD in place of bytes it cannot read, so the character alone does not prove a
  // bad name. This file really has it in its name and must be accepted.
  const QString replacementInName = touch(QStringLiteral("t\ufffdne.mod"));
  EXPECT_EQ(checkPickedPath(replacementInName, 259).programPath, programForm(replacementInName))
      << "a real U+FFFD in a name still names its file";
  EXPECT_EQ(checkPickedPath(QStringLiteral("/home/ann/x\\y.mod"), 259).refusal, fileNameUnusableMessage());
  // An accepted path comes back with its slashes turned into backslashes.
  EXPECT_EQ(checkPickedPath(QStringLiteral("/home/ann/tune.xm"), 259).programPath, u"\\home\\ann\\tune.xm");
}

TEST_F(QtFileChooser, OwnedByTheRequestsDialog) {
  EndingEvents events;
  // The owner is declared after the events it reports to, so it is destroyed before them. The
  // request holds only a plain pointer to it.
  auto owner = system.createDialog(test_dialog::mainTemplate(), events, nullptr);
  FileChooserRequest request;
  request.owner = owner.get();
  QWidget* parent = nullptr;
  thenFileDialog([&](QFileDialog& dialog) {
    // The parent is noted while the dialog is open and compared once chooseFile has returned.
    parent = dialog.parentWidget();
    dialog.reject();
  });
  EXPECT_EQ(system.chooseFile(request), std::nullopt);
  EXPECT_EQ(parent, &static_cast<QtDialogPeer&>(*owner).dialog());
}

}  // namespace
}  // namespace qt_test
