#include "platform/qt/qt_file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "platform/qt/qt_handed_files.h"

namespace platform {

QStringList localFilesOf(const QMimeData& data) {
  QStringList files;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

FileDropTarget::FileDropTarget(QWidget& control, int controlId, DialogEvents& events)
    : QObject(&control), control_(control), controlId_(controlId), events_(events) {
  watch(control);
}

void FileDropTarget::watch(QWidget& part) { part.installEventFilter(this); }

bool FileDropTarget::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData() && !localFilesOf(*drag->mimeData()).isEmpty()) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList files = drop->mimeData() ? localFilesOf(*drop->mimeData()) : QStringList();
      if (files.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      QTimer::singleShot(0, &control_, [this, files] { events_.filesDropped(controlId_, handedFilesOf(files)); });
      return true;
    }
    default:
      return false;
  }
}

}  // namespace platform
