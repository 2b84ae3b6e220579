// Calls the running Loomtune's OpenFiles on the session bus COUNT times at
// once, each call naming one file FOLDER/missing-N.mod, and waits for every
// answer. Exits with 0 when each call was answered without an error.
// Usage: send_hand_overs COUNT FOLDER
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  bool isNumber = false;
  const int count = argc == 3 ? QString::fromLocal8Bit(argv[1]).toInt(&isNumber) : 0;
  if (!isNumber || count <= 0) {
    std::fprintf(stderr, "usage: %s COUNT FOLDER\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[2]);
  QDBusConnection bus = QDBusConnection::sessionBus();
  std::vector<QDBusPendingCall> calls;
  calls.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.loomtune.Loomtune"), QStringLiteral("/org/loomtune/Loomtune"),
        QStringLiteral("org.loomtune.Loomtune"), QStringLiteral("OpenFiles"));
    call << QStringList{QStringLiteral("%1/missing-%2.mod").arg(folder).arg(i)};
    calls.push_back(bus.asyncCall(call, 60000));
  }
  int answered = 0;
  for (QDBusPendingCall& call : calls) {
    call.waitForFinished();
    if (!call.isError()) ++answered;
  }
  std::printf("%d of %d calls answered\n", answered, count);
  return answered == count ? 0 : 1;
}
