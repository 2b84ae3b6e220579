#include "desktop/hand_over_queue.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <utility>

#include "app/main_app.h"
#include "app/main_dlg.h"
#include "desktop/main_window_access.h"
#include "platform/qt/qt_handed_files.h"

namespace desktop {

HandOverQueue::HandOverQueue(CMainApp& app) : app_(app) {}

void HandOverQueue::open(const QStringList& files) {
  waiting_ << files;
  openSoon();
}

// Once the event being handled is done, so that nothing shown holds up the caller.
void HandOverQueue::openSoon() {
  if (scheduled_ || opening_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    openWaiting();
  });
}

void HandOverQueue::openWaiting() {
  if (waiting_.isEmpty()) return;
  if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
    openOnceFinished(*shown);
    return;
  }
  CMainDlg* window = app_.m_pMainWnd;
  if (!window || !window->isOpen()) return;
  if (QDialog* holding = dialogHoldingStarts(*window)) {
    openOnceFinished(*holding);
    return;
  }
  opening_ = true;
  window->OpenFiles(platform::handedFilesOf(std::exchange(waiting_, {})));
  opening_ = false;
  if (!waiting_.isEmpty()) openSoon();
}

void HandOverQueue::openOnceFinished(QDialog& shown) {
  scheduled_ = true;
  connect(
      &shown, &QDialog::finished, this,
      [this] {
        scheduled_ = false;
        openSoon();
      },
      Qt::SingleShotConnection);
}

}  // namespace desktop
