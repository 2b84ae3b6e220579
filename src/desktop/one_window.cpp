#include "desktop/one_window.h"

#include <QDBusError>
#include <QDBusMessage>

#include "desktop/hand_over_queue.h"

namespace desktop {

bool isAbsoluteFileName(const QString& name) { return name.startsWith(u'/'); }

QString notAbsoluteMessage(const QString& name) { return QStringLiteral("Not an absolute file name: %1").arg(name); }

FileReceiver::FileReceiver(const QDBusConnection& bus, HandOverQueue& handOvers) : bus_(bus), handOvers_(handOvers) {}

FileReceiver::~FileReceiver() {
  if (!claimed_) return;
  bus_.unregisterService(QString::fromLatin1(oneWindowService));
  bus_.unregisterObject(QString::fromLatin1(oneWindowPath));
}

// The interface is served before the name is taken, so that a start that
// finds the name finds the interface too.
bool FileReceiver::claim() {
  if (!bus_.registerObject(QString::fromLatin1(oneWindowPath), this, QDBusConnection::ExportScriptableSlots)) {
    return false;
  }
  claimed_ = bus_.registerService(QString::fromLatin1(oneWindowService));
  if (!claimed_) bus_.unregisterObject(QString::fromLatin1(oneWindowPath));
  return claimed_;
}

// Any process of the user's session may call this; the names are only ever
// opened as files, as the user could open them.
void FileReceiver::OpenFiles(const QStringList& files) {
  for (const QString& file : files) {
    if (!isAbsoluteFileName(file)) {
      sendErrorReply(QDBusError::InvalidArgs, notAbsoluteMessage(file));
      return;
    }
  }
  handOvers_.open(files);
}

bool handToRunningPlayer(const QDBusConnection& bus, const QStringList& files) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(oneWindowService), QString::fromLatin1(oneWindowPath),
                                     QString::fromLatin1(oneWindowInterface), QStringLiteral("OpenFiles"));
  call << files;
  return bus.call(call, QDBus::Block, handOverTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

}  // namespace desktop
