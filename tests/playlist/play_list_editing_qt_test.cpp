// The play list on real Qt widgets (offscreen): tapping entries only selects them.
#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/qt/qt_window_system.h"
#include "player/player_state.h"

using platform::QtWindowSystem;
using platform::ShownDialog;

namespace {

TEST(QtPlayListEditingTest, TappingAnEntryOnlySelectsIt) {
  QtWindowSystem windows(programResources());
  platform::installWindowSystem(&windows);
  CMainDlg dialog(nullptr);
  std::size_t dialogsOpened = 0;
  windows.onNextShown([&](const ShownDialog& shown) {
    QDialog& window = shown.dialog;
    windows.setShownHook([&](const ShownDialog& inner) {
      ++dialogsOpened;
      QTest::keyClick(&inner.dialog, Qt::Key_Escape);
    });
    for (const char16_t* name : {u"one.mod", u"two.mod", u"three.mod"}) {
      const int index = dialog.m_list.AddString(name);
      dialog.m_paths[index] = std::u16string(u"\\usr\\share\\games\\tecnoballz\\musics\\") + name;
    }
    PlayerState.fileName[0] = '\0';
    auto* list = qobject_cast<QListWidget*>(QtWindowSystem::controlWidget(window, resource::playList));
    ASSERT_NE(list, nullptr);
    QWidget* rows = list->viewport();

    QTest::mouseClick(rows, Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    QTest::mouseDClick(rows, Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(dialog.m_list.GetCurSel(), 2);
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(dialog.m_list.GetCurSel(), 2) << "a tap never deselects";

    EXPECT_STREQ(PlayerState.fileName, "") << "a tap played something";
    EXPECT_EQ(dialogsOpened, 0u);
    EXPECT_EQ(dialog.m_pressedCell, -1) << "the press reached the window";
    EXPECT_TRUE(window.isVisible());

    // The editing acts on the entry the tap selected.
    dialog.MoveUp();
    EXPECT_EQ(dialog.m_list.GetText(1), u"three.mod");
    EXPECT_EQ(dialog.m_paths[1], u"\\usr\\share\\games\\tecnoballz\\musics\\three.mod");
    EXPECT_EQ(qobject_cast<QListWidget*>(list)->item(1)->text(), "three.mod");
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->row(list->selectedItems().front()), 1);
    dialog.RemoveSelected();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->row(list->selectedItems().front()), 1) << "the following entry is selected";
    dialog.RemoveSelected();
    EXPECT_TRUE(list->selectedItems().isEmpty()) << "Qt selected a neighbour";
    dialog.EndDialog(platform::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  platform::installWindowSystem(nullptr);
}

}  // namespace
