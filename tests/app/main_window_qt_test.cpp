// The main window on real Qt widgets (offscreen), driven with QTest mouse and
// key events as a user would drive it.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/qt/qt_window_system.h"
#include "player/player_state.h"
#include "support/headless_main_window.h"

using platform::QtWindowSystem;
using platform::ShownDialog;
using platform::ShownKind;

namespace {

constexpr char firstSong[] = "/usr/share/games/tecnoballz/musics/area1-game.mod";
constexpr char secondSong[] = "/usr/share/games/tecnoballz/musics/area2-game.mod";

// A real press and release at a client point, delivered to the widget under it.
void tap(QDialog& window, QPoint client) {
  QWidget* target = window.childAt(client);
  if (target == nullptr) target = &window;
  const QPoint local = target->mapFrom(&window, client);
  QTest::mousePress(target, Qt::LeftButton, {}, local);
  QTest::mouseRelease(target, Qt::LeftButton, {}, local);
}

QPoint toQt(platform::Point point) { return {point.x, point.y}; }

// Pictures of the window for the README, in the test output folder.
void saveScreenshot(QDialog& window, const char* name) {
  const QString folder = qEnvironmentVariable("LOOMTUNE_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(folder);
  EXPECT_TRUE(window.grab().save(folder + "/" + name));
}

// Each test runs one main window.
class QtMainWindowTest : public ::testing::Test {
 protected:
  QtMainWindowTest() { platform::installWindowSystem(&windows); }
  ~QtMainWindowTest() override { platform::installWindowSystem(nullptr); }

  // Runs the main window modally; act runs inside its loop once it is shown.
  // A window that act leaves open is then ended with OK; a watchdog ends one
  // that hangs, so a fault cannot stop the test run.
  int run(const std::function<void(QDialog&)>& act) {
    windows.onNextShown([this, act](const ShownDialog& shown) {
      QDialog* window = &shown.dialog;
      QTimer::singleShot(20000, window, [this, window] {
        if (!window->isVisible()) return;
        ADD_FAILURE() << "the main window was left open";
        dialog.EndDialog(-2);
      });
      act(*window);
      if (window->isVisible()) dialog.EndDialog(platform::IDOK);
    });
    return dialog.DoModal();
  }

  void tapCell(QDialog& window, StripCell cell) { tap(window, toQt(test_support::cellCentre(dialog, cell))); }

  // The next file dialog picks hostPath, or is cancelled when it is empty.
  void answerFileDialog(const std::string& hostPath, bool* saving = nullptr) {
    windows.onNextShown([hostPath, saving](const ShownDialog& shown) {
      ASSERT_EQ(shown.kind, ShownKind::FileDialog);
      auto& fileDialog = static_cast<QFileDialog&>(shown.dialog);
      if (saving) *saving = fileDialog.acceptMode() == QFileDialog::AcceptSave;
      if (hostPath.empty()) {
        fileDialog.reject();
        return;
      }
      fileDialog.selectFile(QString::fromStdString(hostPath));
      static_cast<QDialog&>(fileDialog).accept();  // as the Open button does
    });
  }

  QWidget* control(QDialog& window, int id) { return QtWindowSystem::controlWidget(window, id); }

  QtWindowSystem windows{programResources()};
  CMainDlg dialog{nullptr};
};

TEST_F(QtMainWindowTest, OpensWithTheFocusOnTheSliderAndNothingInIt) {
  run([&](QDialog& window) {
    EXPECT_EQ(window.windowTitle(), "Loomtune");
    EXPECT_EQ(window.size(), QSize(240, 264));
    EXPECT_EQ(window.focusWidget(), control(window, resource::positionSlider));
    auto* list = qobject_cast<QListWidget*>(control(window, resource::playList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    auto* text = qobject_cast<QLabel*>(control(window, resource::informationText));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().isEmpty());
    auto* slider = qobject_cast<QSlider*>(control(window, resource::positionSlider));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), slider->minimum());
    EXPECT_EQ(dialog.m_transportRect, (platform::Rect{12, 226, 225, 250}));
    EXPECT_EQ(dialog.m_playListRect, (platform::Rect{201, 12, 225, 159}));

    saveScreenshot(window, "main-window.png");
  });
}

TEST_F(QtMainWindowTest, EnterOnTheFocusedSliderEndsWithOk) {
  const int result = run([&](QDialog& window) {
    QTest::keyClick(control(window, resource::positionSlider), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(result, platform::IDOK);
}

TEST_F(QtMainWindowTest, EscapeEndsWithCancel) {
  const int result = run([&](QDialog& window) {
    QTest::keyClick(control(window, resource::positionSlider), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(result, platform::IDCANCEL);
}

TEST_F(QtMainWindowTest, TheCloseButtonEndsWithOk) {
  const int result = run([&](QDialog& window) {
    window.close();
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(result, platform::IDOK);
}

TEST_F(QtMainWindowTest, PlayListCellsReachTheirCommands) {
  run([&](QDialog& window) {
    answerFileDialog(firstSong);
    tapCell(window, StripCell::Plus);
    answerFileDialog(secondSong);
    tapCell(window, StripCell::Plus);
    ASSERT_EQ(dialog.m_list.GetCount(), 2) << "plus adds the picked file";
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1);
    EXPECT_EQ(dialog.m_paths[1], u"\\usr\\share\\games\\tecnoballz\\musics\\area2-game.mod");

    tapCell(window, StripCell::ArrowUp);
    EXPECT_EQ(dialog.m_list.GetText(0), u"area2-game.mod") << "arrow up";
    tapCell(window, StripCell::ArrowDown);
    EXPECT_EQ(dialog.m_list.GetText(1), u"area2-game.mod") << "arrow down";
    tapCell(window, StripCell::Minus);
    EXPECT_EQ(dialog.m_list.GetCount(), 1) << "minus";
    tapCell(window, StripCell::BottomRows);
    EXPECT_EQ(windows.queuedShownActions(), 0u);
    EXPECT_EQ(dialog.m_list.GetCount(), 1) << "the bottom rows run nothing";

    bool saving = false;
    answerFileDialog("", &saving);
    tapCell(window, StripCell::Save);
    EXPECT_TRUE(saving) << "save asks where to save";
    EXPECT_EQ(windows.queuedShownActions(), 0u);
    answerFileDialog("", &saving);
    tapCell(window, StripCell::Open);
    EXPECT_FALSE(saving) << "open asks for a play list";
    EXPECT_EQ(windows.queuedShownActions(), 0u);
    EXPECT_TRUE(window.isVisible());
  });
}

TEST_F(QtMainWindowTest, TransportCellsReachTheirCommands) {
  run([&](QDialog& window) {
    answerFileDialog(firstSong);
    dialog.AddFile();
    answerFileDialog(secondSong);
    dialog.AddFile();
    dialog.m_list.SetCurSel(0);
    PlayerState.fileName[0] = '\0';

    tapCell(window, StripCell::Play);
    EXPECT_STREQ(PlayerState.fileName, firstSong) << "play";
    saveScreenshot(window, "main-window-playing.png");
    tapCell(window, StripCell::FastForward);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 1) << "fast-forward";
    EXPECT_STREQ(PlayerState.fileName, secondSong);
    tapCell(window, StripCell::Rewind);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0) << "rewind";
    EXPECT_STREQ(PlayerState.fileName, firstSong);

    PlayerState.lastPosition = 0;
    dialog.m_positionSlider.SetRange(0, 10, true);
    dialog.m_positionSlider.SetPos(5);
    tapCell(window, StripCell::Pause);
    EXPECT_EQ(dialog.m_positionSlider.GetPos(), 0) << "pause rewinds";

    int shownTemplate = 0;
    windows.onNextShown([&](const ShownDialog& shown) {
      shownTemplate = shown.templateId;
      QTest::keyClick(&shown.dialog, Qt::Key_Escape);
    });
    tapCell(window, StripCell::List);
    EXPECT_EQ(shownTemplate, resource::optionsDialog) << "list opens the options";
    EXPECT_TRUE(window.isVisible());

    tapCell(window, StripCell::Stop);
    EXPECT_FALSE(window.isVisible()) << "stop ends the program";
  });
}

TEST_F(QtMainWindowTest, ADragFromOneCellToAnotherRunsNothing) {
  run([&](QDialog& window) {
    const QPoint add = toQt(test_support::cellCentre(dialog, StripCell::Plus));
    const QPoint remove = toQt(test_support::cellCentre(dialog, StripCell::Minus));
    QTest::mousePress(&window, Qt::LeftButton, {}, add);
    QTest::mouseMove(&window, remove);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, remove);
    EXPECT_EQ(dialog.m_list.GetCount(), 0);
    EXPECT_EQ(dialog.m_pressedCell, cellNumber(StripCell::Plus));
    EXPECT_TRUE(window.isVisible());
  });
}

}  // namespace
