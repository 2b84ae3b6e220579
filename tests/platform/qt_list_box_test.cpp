// The list box on QListWidget: the selection is the program's, and user input only ever selects.
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolTip>

#include "platform/window/controls.h"
#include "qt_test_fixture.h"

namespace qt_test {
namespace {

// Tests the list box from both ends: the ListBox that the program calls and the QListWidget that
// the user clicks. SetUp binds list to the dialog's control and fetches the widget behind the same
// control, so a test can act on one side and read the other. Qt keeps a current row apart from the
// selection, and several tests drive the two apart to show that GetCurSel follows the selection
// alone. Tests that send mouse, key or focus input call show() first, and events.log holds what
// reached the dialog.
class QtListBoxTest : public QtDialogFixture {
 public:
  void SetUp() override {
    QtDialogFixture::SetUp();
    list.bind(peer->control(IDC_LIST));
    for (const char16_t* entry : {u"one", u"two", u"three", u"four"}) list.AddString(entry);
    widget_ = widgetAs<QListWidget>(IDC_LIST);
    ASSERT_NE(widget_, nullptr);
  }

  // The point is in viewport coordinates, so events that use it go to the viewport and not to the
  // list widget. The row must exist.
  QPoint centreOf(int row) { return widget_->visualItemRect(widget_->item(row)).center(); }
  void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(widget_->viewport(), Qt::LeftButton, modifiers, centreOf(row));
  }

  ListBox list;
  QListWidget* widget_ = nullptr;
};

TEST_F(QtListBoxTest, ProgramCallsSetCurrentRowAndSelectionTogether) {
  EXPECT_EQ(list.GetCurSel(), LB_ERR) << "adding selects nothing";
  EXPECT_EQ(list.SetCurSel(2), 2);
  EXPECT_EQ(widget_->currentRow(), 2);
  // With four entries index 7 is out of range. The call fails and also drops the earlier selection
  // of row 2.
  EXPECT_EQ(list.SetCurSel(7), LB_ERR);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  EXPECT_EQ(widget_->currentRow(), -1) << "no current row left behind to select later";
  // Sorting would move entries away from the indexes the program added them at.
  EXPECT_FALSE(widget_->isSortingEnabled());
}

TEST_F(QtListBoxTest, SelectedIndexComesFromTheSelectionNotTheCurrentRow) {
  list.SetCurSel(1);
  // NoUpdate moves the current row to 3 and leaves row 1 selected; setCurrentRow would normally
  // select as well.
  widget_->selectionModel()->setCurrentIndex(widget_->model()->index(3, 0), QItemSelectionModel::NoUpdate);
  EXPECT_EQ(list.GetCurSel(), 1);
  // clearSelection keeps the current row, whereas clear() would reset that too.
  widget_->selectionModel()->clearSelection();
  EXPECT_EQ(widget_->currentRow(), 3);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
}

TEST_F(QtListBoxTest, DeletingTheSelectedEntryLeavesNoSelection) {
  show();
  list.SetCurSel(1);
  // DeleteString answers with the number of entries left, here 3 of 4.
  EXPECT_EQ(list.DeleteString(1), 3);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  peer->control(IDC_LIST)->setFocus();
  // Row 2 is now the last of three entries, and it is both current and selected when it is
  // removed.
  list.SetCurSel(2);
  static_cast<ListBoxPeer*>(peer->control(IDC_LIST))->remove(2);  // the peer alone, without the front's clear
  EXPECT_EQ(list.GetCurSel(), LB_ERR) << "Qt would select a neighbour";
}

TEST_F(QtListBoxTest, DeletingTheCurrentRowKeepsTheSelectionElsewhere) {
  show();
  list.SetCurSel(0);
  // Qt moves the current row on its own, for example to the first row when the list takes the focus.
  widget_->selectionModel()->setCurrentIndex(widget_->model()->index(2, 0), QItemSelectionModel::NoUpdate);
  ASSERT_EQ(widget_->currentRow(), 2);
  ASSERT_EQ(list.GetCurSel(), 0);
  // Removing "three" leaves one, two, four with "one" still selected. Removing row 0 then takes
  // the selected entry itself, leaving two, four and no selection.
  EXPECT_EQ(list.DeleteString(2), 3);
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(list.DeleteString(0), 2);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  // This selects "four" at row 1; removing "two" above it moves it to row 0.
  list.SetCurSel(1);
  EXPECT_EQ(list.DeleteString(0), 1);
  EXPECT_EQ(list.GetCurSel(), 0) << "the selected entry moves up with its text";
  EXPECT_EQ(list.GetText(0), u"four");
  EXPECT_EQ(widget_->currentRow(), 0);
}

struct UserInput {
  const char* name;
  // Takes the fixture as an argument because the action is stored before any fixture exists and
  // runs only once the list is shown.
  std::function<void(QtListBoxTest&)> act;
  friend void PrintTo(const UserInput& c, std::ostream* out) { *out << c.name; }
};

class QtListBoxUserInput : public QtListBoxTest, public testing::WithParamInterface<UserInput> {};

TEST_P(QtListBoxUserInput, NeverDeselects) {
  show();
  widget_->setFocus();
  // Row 1 is selected up front because Ctrl with a click or Space would normally toggle a selected
  // entry off.
  list.SetCurSel(1);
  GetParam().act(*this);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{})) << "tapping only selects";
}

INSTANTIATE_TEST_SUITE_P(
    Input, QtListBoxUserInput,
    testing::Values(
        UserInput{"CtrlClickOnTheSelectedEntry", [](QtListBoxTest& test) { test.clickRow(1, Qt::ControlModifier); }},
        UserInput{"CtrlSpace",
                  [](QtListBoxTest& test) { QTest::keyClick(test.widget_, Qt::Key_Space, Qt::ControlModifier); }},
        UserInput{"ClickOnEmptySpace",
                  [](QtListBoxTest& test) {
                    // A point 3 pixels above the bottom edge lies below the last entry only while
                    // the viewport is taller than its four rows.
                    QTest::mouseClick(test.widget_->viewport(), Qt::LeftButton, {},
                                      QPoint(5, test.widget_->viewport()->height() - 3));
                  }},
        UserInput{"CtrlClickOnEmptySpace",
                  [](QtListBoxTest& test) {
                    QTest::mouseClick(test.widget_->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                      QPoint(5, test.widget_->viewport()->height() - 3));
                  }},
        UserInput{"DoubleClickOnTheSelectedEntry",
                  [](QtListBoxTest& test) {
                    QTest::mouseDClick(test.widget_->viewport(), Qt::LeftButton, {}, test.centreOf(1));
                  }}),
    [](const auto& testParam) { return testParam.param.name; });

TEST_F(QtListBoxTest, TappingAnEntrySelectsIt) {
  show();
  clickRow(3);
  EXPECT_EQ(list.GetCurSel(), 3);
  QTest::mouseDClick(widget_->viewport(), Qt::LeftButton, {}, centreOf(0));
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(widget_->findChild<QLineEdit*>(), nullptr) << "no editor opened";
  // Down moves on from the current row, so reaching row 1 also shows that the double click made
  // row 0 current.
  QTest::keyClick(widget_, Qt::Key_Down);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{}));
}

// Qt asks for a tooltip when the pointer rests; the dialog is asked for the
// entry's tip then, and an entry without one, or the empty space below the
// entries, shows none.
TEST_F(QtListBoxTest, ShowsTheTipTheDialogGivesForTheEntryUnderThePointer) {
  // Only entry 2 has a tip.
  events.tips = {{2, u"4:05"}};
  show();
  // Sends the tooltip request directly, so the test need not wait for the pointer to rest.
  const auto askTipAt = [this](QPoint point) {
    QHelpEvent help(QEvent::ToolTip, point, widget_->viewport()->mapToGlobal(point));
    QApplication::sendEvent(widget_->viewport(), &help);
  };
  askTipAt(centreOf(2));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("4:05"));
  askTipAt(centreOf(1));
  // Qt hides a tooltip after a short delay, hence the wait.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000)) << "the tip of entry 2 stayed on entry 1";
  askTipAt(QPoint(centreOf(3).x(), widget_->viewport()->height() - 2));
  EXPECT_FALSE(QToolTip::isVisible());
  // Two requests for three askTipAt calls: the dialog is not asked about the empty space.
  EXPECT_EQ(events.log, (std::vector<std::string>{"tip 1004 2", "tip 1004 1"}));
}

TEST_F(QtListBoxTest, ShowsEntriesAsPlainText) {
  list.AddString(u"<b>x</b> \u65e5\u672c");
  // The new entry is row 4, after the four from SetUp; its tags must come back as typed.
  EXPECT_EQ(widget_->item(4)->text(), QStringLiteral("<b>x</b> \u65e5\u672c"));
  EXPECT_EQ(list.GetText(4), u"<b>x</b> \u65e5\u672c");
  list.ResetContent();
  EXPECT_EQ(widget_->count(), 0);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
}

}  // namespace
}  // namespace qt_test
