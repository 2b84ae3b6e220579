// The play list on real Qt widgets (offscreen): tapping entries only selects them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/qt/qt_window_system.h"
#include "player/playback.h"
#include "support/file_dialog_rows.h"

using platform::QtWindowSystem;
using platform::ShownDialog;

namespace {

// Clicks, double-clicks and Ctrl+clicks rows of the real list widget, then edits the list through
// the entry those taps selected.
TEST(QtPlayListEditingTest, TappingAnEntryOnlySelectsIt) {
  QtWindowSystem windows(programResources());
  platform::installWindowSystem(&windows);
  CMainDlg dialog(nullptr);
  std::size_t dialogsOpened = 0;
  // The callback runs while DoModal below is still waiting, so the whole test body sits in it and
  // has to finish with EndDialog for DoModal to return.
  windows.onNextShown([&](const ShownDialog& shown) {
    QDialog& window = shown.dialog;
    // Set only once the main window is up, so the count covers just the dialogs opened after it.
    // Escape closes each of them, since a modal one left open would hang the test.
    windows.setShownHook([&](const ShownDialog& inner) {
      ++dialogsOpened;
      QTest::keyClick(&inner.dialog, Qt::Key_Escape);
    });
    for (const char16_t* name : {u"one.mod", u"two.mod", u"three.mod"}) {
      const int index = dialog.m_list.AddString(name);
      dialog.m_paths[index] = std::u16string(u"\\usr\\share\\games\\tecnoballz\\musics\\") + name;
    }
    auto* list = qobject_cast<QListWidget*>(QtWindowSystem::controlWidget(window, resource::playList));
    ASSERT_NE(list, nullptr);
    QWidget* rows = list->viewport();

    // Row rectangles are in viewport coordinates, so the clicks go to the viewport and not to the
    // list widget itself.
    QTest::mouseClick(rows, Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    QTest::mouseDClick(rows, Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(dialog.m_list.GetCurSel(), 2);
    // In Qt's single selection mode a Ctrl+click on the selected row clears it; here the row has
    // to stay selected.
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(dialog.m_list.GetCurSel(), 2) << "a tap never deselects";

    EXPECT_STREQ(dialog.m_playback->fileName(), "") << "a tap played something";
    EXPECT_EQ(dialogsOpened, 0u);
    EXPECT_EQ(dialog.m_pressedCell, -1) << "the press reached the window";
    EXPECT_TRUE(window.isVisible());

    // The editing acts on the entry the tap selected.
    dialog.MoveUp();
    // The entry from row 2 is now at row 1, giving one, three, two. Name, path, widget row and
    // widget selection are checked one by one because they have to move together.
    EXPECT_EQ(dialog.m_list.GetText(1), u"three.mod");
    EXPECT_EQ(dialog.m_paths[1], u"\\usr\\share\\games\\tecnoballz\\musics\\three.mod");
    EXPECT_EQ(qobject_cast<QListWidget*>(list)->item(1)->text(), "three.mod");
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->row(list->selectedItems().front()), 1);
    // Removing row 1 leaves one, two, with two now at row 1 and selected. Removing that last row
    // leaves no following entry, so the selection has to end up empty.
    dialog.RemoveSelected();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->row(list->selectedItems().front()), 1) << "the following entry is selected";
    dialog.RemoveSelected();
    EXPECT_TRUE(list->selectedItems().isEmpty()) << "Qt selected a neighbour";
    dialog.EndDialog(platform::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  // Uninstalled before the local window system goes out of scope.
  platform::installWindowSystem(nullptr);
}

// Sorted so that comparisons don't depend on the order in which the dialog's view lists the files.
QStringList sortedShownNames(QFileDialog& dialog) {
  QStringList names = test_support::shownFileNames(dialog);
  names.sort();
  return names;
}

// The name filter at `index` of the dialog's type box, and the files it then shows, sorted.
QStringList namesUnderFilter(QFileDialog& dialog, int index, const QStringList& expected) {
  dialog.selectNameFilter(dialog.nameFilters().at(index));
  // The caller compares what is shown; waiting only lets the view settle.
  static_cast<void>(QTest::qWaitFor([&] { return sortedShownNames(dialog) == expected; }));
  // Read again after the wait, so that on a timeout the caller's comparison prints what was really
  // shown.
  return sortedShownNames(dialog);
}

TEST(QtPlayListEditingTest, TheAddDialogOpensOnTheModTypesAndOffersEveryModuleFormatNext) {
  QTemporaryDir folder;
  // One file for each step of the filters: song.xm passes all three, tune.it the last two,
  // notes.txt only the last.
  for (const char* name : {"song.xm", "tune.it", "notes.txt"}) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QtWindowSystem windows(programResources());
  platform::installWindowSystem(&windows);
  CMainDlg dialog(nullptr);
  QString selectedAtOpen;
  QStringList types;
  QStringList modType;
  QStringList moduleFiles;
  QStringList allFiles;
  // The outer callback runs for the main window and arms the inner one before AddFile opens the
  // chooser. The inner one has to reject the chooser so that AddFile can return and EndDialog is
  // reached.
  windows.onNextShown([&](const ShownDialog&) {
    windows.onNextShown([&](const ShownDialog& shown) {
      auto* chooser = qobject_cast<QFileDialog*>(&shown.dialog);
      ASSERT_NE(chooser, nullptr);
      // This is the object name of the type box in Qt's own file dialog. If it isn't found, types
      // stays empty and the comparison at the end fails.
      if (auto* box = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < box->count(); ++i) types << box->itemText(i);
      }
      // Read before namesUnderFilter switches the filter.
      selectedAtOpen = chooser->selectedNameFilter();
      chooser->setDirectory(folder.path());
      modType = namesUnderFilter(*chooser, 0, {QStringLiteral("song.xm")});
      moduleFiles = namesUnderFilter(*chooser, 1, {QStringLiteral("song.xm"), QStringLiteral("tune.it")});
      allFiles = namesUnderFilter(*chooser, 2,
                                  {QStringLiteral("notes.txt"), QStringLiteral("song.xm"), QStringLiteral("tune.it")});
      chooser->reject();
    });
    dialog.AddFile();
    dialog.EndDialog(platform::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  platform::installWindowSystem(nullptr);

  EXPECT_EQ(types, (QStringList{QStringLiteral("MOD-type files"), QStringLiteral("All module files"),
                                QStringLiteral("All files (*)")}));
  EXPECT_TRUE(selectedAtOpen.startsWith(QStringLiteral("MOD-type files"))) << selectedAtOpen.toStdString();
  EXPECT_EQ(modType, (QStringList{QStringLiteral("song.xm")}));
  EXPECT_EQ(moduleFiles, (QStringList{QStringLiteral("song.xm"), QStringLiteral("tune.it")}));
  EXPECT_EQ(allFiles.size(), 3);
}

}  // namespace
