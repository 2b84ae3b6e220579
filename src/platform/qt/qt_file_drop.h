#pragma once

#include <QObject>
#include <QStringList>

#include "platform/window/backend.h"

class QMimeData;
class QWidget;

namespace platform {

// The local files a drag carries, in its order; other URLs are left out.
QStringList localFilesOf(const QMimeData& data);

// Takes drags of local files over a control's widgets while they accept drops,
// and hands each drop to the dialog as its filesDropped event once the drop
// itself has ended, so that nothing the program shows holds up the program
// the files were dragged from.
class FileDropTarget : public QObject {
 public:
  FileDropTarget(QWidget& control, int controlId, DialogEvents& events);

  // Watches one more widget of the control (a scroll area's viewport).
  void watch(QWidget& part);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& control_;
  int controlId_;
  DialogEvents& events_;
};

}  // namespace platform
