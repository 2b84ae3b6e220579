// Files handed over while the main window shows a message, on real Qt widgets
// (offscreen): they wait until the message is closed, and what was wrong with
// all of them comes in one message, never in a box over the one shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/main_app.h"
#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "desktop/hand_over_queue.h"
#include "platform/audio/scripted_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "platform/window/message_box.h"
#include "support/library_shutdown.h"

namespace {

using platform::ShownDialog;
using platform::ShownKind;

// Lets the loop of the dialog shown turn `turns` times, then runs `then`.
void afterTurns(QDialog& dialog, int turns, std::function<void()> then) {
  QTimer::singleShot(0, &dialog, [&dialog, turns, then = std::move(then)]() mutable {
    if (turns == 0) {
      then();
    } else {
      afterTurns(dialog, turns - 1, std::move(then));
    }
  });
}

int visibleMessageBoxes() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    count += qobject_cast<QMessageBox*>(widget) && widget->isVisible();
  return count;
}

class HandOverQueueTest : public testing::Test {
 protected:
  HandOverQueueTest() {
    platform::installWindowSystem(&windows);
    platform::installWaveOutput(&output);
  }
  ~HandOverQueueTest() override {
    test_support::shutDownLibrary();
    platform::installWaveOutput(nullptr);
    platform::installWindowSystem(nullptr);
  }

  platform::QtWindowSystem windows{programResources()};
  platform::ScriptedWaveOutput output;
  CMainApp app;
  desktop::HandOverQueue handOvers{app};
};

TEST_F(HandOverQueueTest, FilesHandedOverWhileAMessageShowsWaitAndAreToldInOneMessage) {
  std::vector<QString> told;
  int mostBoxesShown = 0;
  platform::DialogPeer* mainWindow = nullptr;
  windows.setShownHook([&](const ShownDialog& shown) {
    if (shown.templateId == resource::mainDialog) {
      mainWindow = shown.peer;
      QTimer::singleShot(0, &shown.dialog, [] { platform::MessageBox(u"Something else to tell"); });
      return;
    }
    ASSERT_EQ(shown.kind, ShownKind::MessageBox);
    told.push_back(static_cast<QMessageBox&>(shown.dialog).text());
    mostBoxesShown = std::max(mostBoxesShown, visibleMessageBoxes());
    if (told.size() == 1) {
      handOvers.open({QStringLiteral("/nowhere/gone-a.mod")});
      handOvers.open({QStringLiteral("/nowhere/gone-b.mod"), QStringLiteral("/nowhere/gone-c.mod")});
      // A hand-over that did not wait would show its message within these turns.
      afterTurns(shown.dialog, 20, [&box = shown.dialog] { box.accept(); });
    } else {
      shown.dialog.accept();
      QTimer::singleShot(0, qApp, [&mainWindow] { mainWindow->end(platform::IDOK); });
    }
  });
  app.InitInstance();
  EXPECT_EQ(told, (std::vector<QString>{
                      QStringLiteral("Something else to tell"),
                      QStringLiteral("These files were not added: they cannot be found or read.\n/nowhere/gone-a.mod\n"
                                     "/nowhere/gone-b.mod\n/nowhere/gone-c.mod"),
                  }));
  EXPECT_EQ(mostBoxesShown, 1) << "a message was shown over another";
}

// A file handed over while "Song Options" is open, and its About box over it,
// is neither added nor played until the options are closed; then it plays.
TEST_F(HandOverQueueTest, AFileHandedOverWhileTheOptionsAreOpenPlaysOnceTheyClose) {
  const QString song = QStringLiteral("/usr/share/games/tecnoballz/musics/area1-game.mod");
  std::vector<int> underTheDialogs;  // the entries in the list as each dialog closed
  bool playingUnder = false;
  bool playingAfter = false;
  windows.setShownHook([&](const ShownDialog& shown) {
    QDialog& dialog = shown.dialog;
    CMainDlg& window = *app.m_pMainWnd;
    auto closeAfterTurns = [&dialog, &window, &underTheDialogs, &playingUnder] {
      afterTurns(dialog, 20, [&dialog, &window, &underTheDialogs, &playingUnder] {
        underTheDialogs.push_back(window.m_list.GetCount());
        playingUnder = playingUnder || window.m_playback->playing();
        dialog.accept();
      });
    };
    switch (shown.templateId) {
      case resource::mainDialog:
        QTimer::singleShot(0, &dialog, [&window, &playingAfter, peer = shown.peer] {
          window.OpenOptions();
          for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
          playingAfter = window.m_playback->playing() && window.m_list.GetCount() == 1;
          peer->end(platform::IDOK);
        });
        break;
      case resource::optionsDialog:
        QTimer::singleShot(0, &dialog, [this, &dialog, song, closeAfterTurns] {
          handOvers.open({song});
          for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("about")) button->click();
          }
          closeAfterTurns();
        });
        break;
      default:
        ASSERT_EQ(shown.templateId, resource::aboutDialog);
        closeAfterTurns();
    }
  });
  app.InitInstance();
  EXPECT_EQ(underTheDialogs, (std::vector<int>{0, 0})) << "the file was added under the About box or the options";
  EXPECT_FALSE(playingUnder);
  EXPECT_TRUE(playingAfter) << "the file handed over did not play once the options closed";
}

}  // namespace
