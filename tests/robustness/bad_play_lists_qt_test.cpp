// Bad play list files loaded through the real main window on Qt's offscreen
// platform, each picked in Qt's own file dialog as a user picks it.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/audio/scripted_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "robustness/play_list_corpus.h"
#include "robustness/scramble.h"
#include "support/headless_main_window.h"
#include "support/library_shutdown.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace robustness {
namespace {

using platform::QtWindowSystem;
using platform::ShownDialog;
using platform::ShownKind;

constexpr int watchdogMs = 60000;
constexpr char16_t overCapacityMessage[] =
    u"A play list holds 50 entries: only the first 50 entries of the file were loaded.";

std::u16string fromQt(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

std::u16string widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string afterLastBackslash(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// A real press and release at a client point, delivered to the widget under it.
void tap(QDialog& window, platform::Point client) {
  const QPoint point(client.x, client.y);
  QWidget* target = window.childAt(point);
  if (target == nullptr) target = &window;
  const QPoint local = target->mapFrom(&window, point);
  QTest::mousePress(target, Qt::LeftButton, {}, local);
  QTest::mouseRelease(target, Qt::LeftButton, {}, local);
}

class BadPlayListsQt : public ::testing::Test {
 protected:
  BadPlayListsQt() {
    platform::installWindowSystem(&windows);
    platform::installWaveOutput(&output);
  }

  ~BadPlayListsQt() override {
    test_support::shutDownLibrary();
    platform::installWaveOutput(nullptr);
    platform::installWindowSystem(nullptr);
  }

  // The next file dialog gets the path typed into its name box, then Enter.
  void typeIntoNextFileDialog(const std::filesystem::path& path) {
    windows.onNextShown([path](const ShownDialog& shown) {
      ASSERT_EQ(shown.kind, ShownKind::FileDialog);
      auto* edit = shown.dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(path.string()));
      QTest::keyClick(edit, Qt::Key_Return);
      if (shown.dialog.isVisible()) {
        ADD_FAILURE() << "Enter did not pick " << path;
        shown.dialog.reject();
      }
    });
  }

  // Message boxes are read and closed with OK; any other dialog is a fault.
  void answerMessageBoxes() {
    windows.setShownHook([this](const ShownDialog& shown) {
      auto* box = qobject_cast<QMessageBox*>(&shown.dialog);
      if (shown.kind != ShownKind::MessageBox || box == nullptr) {
        ADD_FAILURE() << "an unexpected dialog opened";
        shown.dialog.reject();
        return;
      }
      messages.push_back(fromQt(box->text()));
      box->button(QMessageBox::Ok)->click();
    });
  }

  void expectLoaded(QDialog& window, const ExpectedLoad& expected) {
    const std::vector<std::u16string> told =
        expected.overCapacity ? std::vector<std::u16string>{overCapacityMessage} : std::vector<std::u16string>{};
    EXPECT_EQ(messages, told);
    ASSERT_EQ(dialog.m_list.GetCount(), static_cast<int>(expected.characters.size()));
    ASSERT_LE(dialog.m_list.GetCount(), CMainDlg::playListCapacity);
    EXPECT_EQ(dialog.m_list.GetCurSel(), expected.selectsFirst && !expected.characters.empty() ? 0 : -1);

    auto* list = qobject_cast<QListWidget*>(QtWindowSystem::controlWidget(window, resource::playList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), dialog.m_list.GetCount());
    EXPECT_EQ(list->selectedItems().size(), dialog.m_list.GetCurSel() == -1 ? 0 : 1);
    for (int i = 0; i < dialog.m_list.GetCount(); ++i) {
      SCOPED_TRACE(i);
      const std::u16string& path = dialog.m_paths[static_cast<std::size_t>(i)];
      const std::string& characters = expected.characters[static_cast<std::size_t>(i)];
      if (isAscii(characters)) {
        EXPECT_EQ(path, widened(characters));
      }
      EXPECT_EQ(dialog.m_list.GetText(i), afterLastBackslash(path));
      EXPECT_EQ(fromQt(list->item(i)->text()), dialog.m_list.GetText(i));
    }
  }

  TemporaryFolder folder;
  int argc = 1;
  char name[32] = "robustness_play_lists";
  char* argv[1] = {name};
  QApplication application{argc, argv};
  QtWindowSystem windows{programResources()};
  platform::ScriptedWaveOutput output;
  CMainDlg dialog{nullptr};
  std::vector<std::u16string> messages;
};

TEST_F(BadPlayListsQt, LoadWithoutHarmAndKeepAtMostFiftyEntries) {
  ASSERT_FALSE(folder.path().empty());
  const std::vector<PlayListFile> files = badPlayLists(seedFor("play lists"));
  for (const PlayListFile& file : files) ASSERT_TRUE(test_support::writeFile(folder.path() / file.name, file.bytes));
  answerMessageBoxes();

  bool ran = false;
  windows.onNextShown([&](const ShownDialog& shown) {
    ran = true;
    QDialog& window = shown.dialog;
    QTimer::singleShot(watchdogMs, &window, [&] {
      if (!window.isVisible()) return;
      ADD_FAILURE() << "the main window was left open";
      dialog.EndDialog(-2);
    });
    for (const PlayListFile& file : files) {
      SCOPED_TRACE(file.name);
      messages.clear();
      typeIntoNextFileDialog(folder.path() / file.name);
      tap(window, test_support::cellCentre(dialog, StripCell::Open));
      EXPECT_EQ(windows.queuedShownActions(), 0u) << "no file dialog was shown";
      expectLoaded(window, expectedLoad(file.bytes, CMainDlg::playListCapacity));
    }
    RecordProperty("playListFiles", static_cast<int>(files.size()));
    dialog.EndDialog(platform::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_TRUE(ran) << "the main window was not shown";
}

}  // namespace
}  // namespace robustness
