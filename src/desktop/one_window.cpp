#include "desktop/one_window.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

#include "desktop/hand_over_queue.h"

namespace desktop {

bool isAbsoluteFileName(const QString& name) { return name.startsWith(u'/'); }

QString notAbsoluteMessage(const QString& name) { return QStringLiteral("Not an absolute file name: %1").arg(name); }

FileReceiver::FileReceiver(const QDBusConnection& bus, HandOverQueue& handOvers)
    : bus_(bus), handOvers_(handOvers), callers_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
  connect(&callers_, &QDBusServiceWatcher::serviceUnregistered, this, &FileReceiver::dropOffersOf);
}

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
  if (!refuseRelativeNames(files)) handOvers_.open(files);
}

uint FileReceiver::OfferFiles(const QStringList& files) {
  if (refuseRelativeNames(files)) return 0;
  const QString caller = message().service();
  offers_[++lastOffer_] = {.caller = caller, .files = files};
  callers_.addWatchedService(caller);
  return lastOffer_;
}

void FileReceiver::TakeOffer(uint offer) {
  const auto found = offers_.find(offer);
  if (found == offers_.end() || found->second.caller != message().service()) {
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No offer %1 of this caller").arg(offer));
    return;
  }
  handOvers_.open(found->second.files);
  offers_.erase(found);
}

// True when a name is refused, and the call answered with the error.
bool FileReceiver::refuseRelativeNames(const QStringList& files) {
  for (const QString& file : files) {
    if (!isAbsoluteFileName(file)) {
      sendErrorReply(QDBusError::InvalidArgs, notAbsoluteMessage(file));
      return true;
    }
  }
  return false;
}

void FileReceiver::dropOffersOf(const QString& caller) {
  std::erase_if(offers_, [&caller](const auto& offer) { return offer.second.caller == caller; });
  callers_.removeWatchedService(caller);
}

namespace {

QDBusMessage callOfTheWindow(const QString& method) {
  return QDBusMessage::createMethodCall(QString::fromLatin1(oneWindowService), QString::fromLatin1(oneWindowPath),
                                        QString::fromLatin1(oneWindowInterface), method);
}

}  // namespace

bool handToRunningPlayer(const QDBusConnection& bus, const QStringList& files) {
  QDBusMessage offer = callOfTheWindow(QStringLiteral("OfferFiles"));
  offer << files;
  const QDBusMessage offered = bus.call(offer, QDBus::Block, handOverTimeoutMs);
  if (offered.type() != QDBusMessage::ReplyMessage || offered.arguments().size() != 1) return false;
  QDBusMessage take = callOfTheWindow(QStringLiteral("TakeOffer"));
  take << offered.arguments().front().toUInt();
  const QDBusMessage taken = bus.call(take, QDBus::Block, handOverTimeoutMs);
  if (taken.type() == QDBusMessage::ReplyMessage) return true;
  // Not answered in time: the window takes the offer when it wakes, unless it has ended.
  const QDBusError error(taken);
  const bool late = error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout;
  return late && bus.interface()->isServiceRegistered(QString::fromLatin1(oneWindowService)).value();
}

}  // namespace desktop
