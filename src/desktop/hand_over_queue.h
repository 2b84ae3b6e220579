#pragma once

#include <QObject>
#include <QStringList>

class CMainApp;
class QDialog;

namespace desktop {

// Files handed to the main window from outside it (the command line, a later
// start, the media player's OpenUri) wait here while the window tells the
// user something: a message box's loop would otherwise take the next
// hand-over and show its message inside the last one, box in box, without
// end. They wait too while the options dialog holds starts back. What waits
// is opened together, so that its faults come in one message.
class HandOverQueue : public QObject {
  Q_OBJECT

 public:
  explicit HandOverQueue(CMainApp& app);

  // Opens the files (absolute host paths) in the main window, as the command
  // line does, from the window thread's event loop once no message is shown.
  void open(const QStringList& files);

 private:
  void openSoon();
  void openWaiting();
  void openOnceFinished(QDialog& shown);

  CMainApp& app_;
  QStringList waiting_;
  bool scheduled_ = false;  // a turn of the event loop, or the end of the message shown, will open what waits
  bool opening_ = false;    // the main window takes files, and may be telling of them
};

}  // namespace desktop
