// Dialog timers on QTimer: one per id, safe to set again from their own tick,
// stopped with the dialog, and ticking inside nested message box and file dialog loops.
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "qt_test_fixture.h"

namespace qt_test {
namespace {

class QtTimers : public QtDialogFixture {
 protected:
  QtDialogPeer& qtPeer() { return static_cast<QtDialogPeer&>(*peer); }

  // The next shown dialog is kept in shownDialog, with a watchdog so that a
  // timer that never ticks fails the test instead of hanging it.
  void keepNextShown(ShownKind expected) {
    system.onNextShown([this, expected](const ShownDialog& shown) {
      EXPECT_EQ(shown.kind, expected);
      shownDialog = &shown.dialog;
      QTimer::singleShot(10000, &shown.dialog, [this] {
        ADD_FAILURE() << "no tick ended the nested dialog";
        shownDialog->reject();
      });
    });
  }

  QDialog* shownDialog = nullptr;
};

TEST_F(QtTimers, TickInsideANestedMessageBox) {
  keepNextShown(ShownKind::MessageBox);
  int ticksInside = 0;
  peer->setTimer(99, 10, [&] {
    if (!shownDialog || !shownDialog->isVisible()) return;
    if (++ticksInside < 3) return;
    auto* box = static_cast<QMessageBox*>(shownDialog);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Loomtune"));
    EXPECT_EQ(box->text(), QStringLiteral("Still <i>playing</i>"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->buttons().size(), 1);
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(system.messageBox(u"Still <i>playing</i>", u"Loomtune"), IDOK);
  EXPECT_EQ(ticksInside, 3);
}

TEST_F(QtTimers, TickInsideANestedFileDialog) {
  keepNextShown(ShownKind::FileDialog);
  int ticksInside = 0;
  peer->setTimer(99, 10, [&] {
    if (!shownDialog || !shownDialog->isVisible()) return;
    if (++ticksInside == 3) shownDialog->reject();
  });
  FileChooserRequest request;
  EXPECT_EQ(system.chooseFile(request), std::nullopt) << "cancel answers nothing";
  EXPECT_EQ(ticksInside, 3);
}

TEST_F(QtTimers, SettingATimerAgainFromItsOwnTickIsSafe) {
  std::vector<std::string> ticks;
  std::function<void()> second = [&] {
    ticks.push_back("second");
    if (ticks.size() == 3) peer->killTimer(7);
  };
  const std::string firstName = "first";
  peer->setTimer(7, 10000, [] { ADD_FAILURE() << "replaced before it was due"; });
  peer->setTimer(7, 10, [&, firstName] {
    peer->setTimer(7, 10, second);  // replaces the callback that is running
    ticks.push_back(firstName);     // its captures are still alive
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 3; }));
  EXPECT_EQ(ticks, (std::vector<std::string>{"first", "second", "second"}));
  EXPECT_FALSE(qtPeer().isTimerRunning(7));
}

TEST_F(QtTimers, EachIdIsItsOwnTimer) {
  int a = 0;
  int b = 0;
  peer->setTimer(1, 10, [&] { ++a; });
  peer->setTimer(2, 10, [&] { ++b; });
  peer->killTimer(1);
  peer->killTimer(55);  // never set
  EXPECT_FALSE(qtPeer().isTimerRunning(1));
  EXPECT_TRUE(qtPeer().isTimerRunning(2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return b >= 2; }));
  EXPECT_EQ(a, 0);
}

TEST_F(QtTimers, EndingTheDialogStopsItsTimers) {
  int ticks = 0;
  std::uint32_t time = 0;
  runModal([&] {
    peer->setTimer(1, 10, [&] {
      ++ticks;
      time = system.milliseconds();
      peer->end(IDOK);
    });
    peer->setTimer(2, 10, [] {});
  });
  EXPECT_EQ(ticks, 1);
  EXPECT_LE(time, system.milliseconds());
  EXPECT_FALSE(qtPeer().isTimerRunning(1)) << "a hidden dialog's timer would go on ticking";
  EXPECT_FALSE(qtPeer().isTimerRunning(2));
  peer->setTimer(3, 10, [] {});
  EXPECT_FALSE(qtPeer().isTimerRunning(3)) << "an ended dialog starts no timer";
}

}  // namespace
}  // namespace qt_test
