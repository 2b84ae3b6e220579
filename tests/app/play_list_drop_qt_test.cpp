// Files dropped on the play list of the real main window (Qt's widgets,
// offscreen), as a file manager drops them: a drag of file URLs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "app/resource_ids.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/text.h"
#include "player/playback.h"
#include "support/temporary_folder.h"

using platform::QtWindowSystem;
using platform::ShownDialog;

namespace {

// A folder with modules, a play list naming two of them, and files of other kinds.
class DropFolder {
 public:
  DropFolder() {
    // The contents are no real modules. The files are listed all the same, so appending goes by
    // name and kind of file and leaves the contents to the loading.
    for (const char* name : {"b.mod", "A.xm", "c.it", "notes.txt"}) writeFileBytes(folder.path() / name, "x");
    std::filesystem::create_directory(folder.path() / "inner");
    // One level below the folder dropped; hidden.mod appears in none of the expected lists.
    writeFileBytes(folder.path() / "inner" / "hidden.mod", "x");
    std::string records;
    for (const char* name : {"c.it", "A.xm"}) {
      const std::string path = platform::encodeUtf8(folder.programPath(name));
      // One length byte, then the path in UTF-8. c.it is written before A.xm, so that keeping the
      // records' order differs from sorting by name.
      records += static_cast<char>(path.size()) + path;
    }
    writeFileBytes(folder.path() / "two.mpl", records);
  }

  // An empty name gives the URL of the folder itself.
  QUrl url(const std::string& name) const { return QUrl::fromLocalFile(QString::fromStdString(folder.hostPath(name))); }

 private:
  TemporaryFolder folder;
};

struct DropCase {
  const char* name;
  std::function<QList<QUrl>(const DropFolder&)> urls;
  // False when the list turns the drag away on entering, so that no drop follows.
  bool accepted;
  std::vector<QString> entries;  // what the list holds after the drop, onto one entry already there
};

void PrintTo(const DropCase& dropCase, std::ostream* out) { *out << dropCase.name; }

// Reads Qt's own widget instead of the dialog's m_list, so the test sees what is really displayed.
std::vector<QString> entriesOf(QListWidget& list) {
  std::vector<QString> entries;
  for (int row = 0; row < list.count(); ++row) entries.push_back(list.item(row)->text());
  return entries;
}

// Drags the URLs onto the widget and drops them where the drag entered; true
// when the widget took the drop.
bool drop(QWidget& target, const QList<QUrl>& urls) {
  // The events just point to this data. It can be a local because sendEvent returns after the
  // event has been handled.
  QMimeData data;
  data.setUrls(urls);
  const QPoint point = target.rect().center();
  QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  // Qt sends no drop to a widget that refused the drag on entering, so the drop is left out here
  // as well.
  if (!enter.isAccepted()) return false;
  QDropEvent dropped(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &dropped);
  // The drag offers both copying and moving. The list has to settle on copying: after a move the
  // source of a drag may delete its files.
  return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
}

class QtPlayListDrop : public testing::TestWithParam<DropCase> {};

TEST_P(QtPlayListDrop, AppendsWhatTheFilesHoldAndPlaysNothing) {
  const DropCase& dropCase = GetParam();
  const DropFolder files;
  QtWindowSystem windows(programResources());
  // Installed before the dialog is built, and removed after the dialog is gone, as locals are
  // destroyed in reverse order.
  const platform::ScopedWindowSystem installed(windows);
  CMainDlg dialog(nullptr);
  std::vector<QString> messages;
  // Runs once DoModal below has shown the main window, so the checks happen while its event loop
  // is alive.
  windows.onNextShown([&](const ShownDialog& shown) {
    // Any dialog shown from here on is a message. It is noted and closed at once, since a modal
    // one would otherwise hold up the test.
    windows.setShownHook([&](const ShownDialog& inner) {
      messages.push_back(inner.dialog.windowTitle());
      inner.dialog.reject();
    });
    // This file does not exist; AppendEntry adds it without looking and selects nothing.
    dialog.AppendEntry(u"\\first.mod");
    auto* list = qobject_cast<QListWidget*>(QtWindowSystem::controlWidget(shown.dialog, resource::playList));
    ASSERT_NE(list, nullptr);
    // Qt hands drags only to widgets that accept drops.
    EXPECT_TRUE(list->viewport()->acceptDrops());
    EXPECT_EQ(drop(*list->viewport(), dropCase.urls(files)), dropCase.accepted);
    // The drop reaches the window once it has ended.
    QCoreApplication::processEvents();
    EXPECT_EQ(entriesOf(*list), dropCase.entries);
    // Index 0 is first.mod, so the first entry dropped is at 1. When the drop is refused, nothing
    // has been selected.
    EXPECT_EQ(dialog.m_list.GetCurSel(), dropCase.entries.size() > 1 ? 1 : platform::LB_ERR)
        << "the first entry dropped is selected, as nothing plays";
    EXPECT_STREQ(dialog.m_playback->fileName(), "") << "the drop played";
    dialog.EndDialog(platform::IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  // front() is evaluated only when the check fails, and then there is at least one message.
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

// The folder case expects neither the entries of two.mpl nor notes.txt, although both files lie in
// the folder dropped.
INSTANTIATE_TEST_SUITE_P(
    Drops, QtPlayListDrop,
    testing::Values(DropCase{"FilesInTheirOrder",
                             [](const DropFolder& f) {
                               // c.it before b.mod: files dropped one by one keep the order of the
                               // drag, while a folder's modules are sorted.
                               return QList<QUrl>{f.url("c.it"), f.url("b.mod")};
                             },
                             true,
                             {"first.mod", "c.it", "b.mod"}},
                    DropCase{"APlayList",
                             [](const DropFolder& f) { return QList<QUrl>{f.url("two.mpl")}; },
                             true,
                             {"first.mod", "c.it", "A.xm"}},
                    DropCase{"AFolderGivesTheModulesDirectlyInsideByName",
                             [](const DropFolder& f) { return QList<QUrl>{f.url("")}; },
                             true,
                             {"first.mod", "A.xm", "b.mod", "c.it"}},
                    DropCase{"OnlyTheLocalFilesOfADrag",
                             [](const DropFolder& f) {
                               // One local file is enough for the drag to be accepted; the web
                               // address is then skipped without a message.
                               return QList<QUrl>{QUrl(QStringLiteral("https://example.org/tune.mod")), f.url("A.xm")};
                             },
                             true,
                             {"first.mod", "A.xm"}},
                    DropCase{"NoLocalFileIsNoDrop",
                             [](const DropFolder&) {
                               return QList<QUrl>{QUrl(QStringLiteral("https://example.org/tune.mod"))};
                             },
                             false,
                             {"first.mod"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
