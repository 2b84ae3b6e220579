// Calls a method of the running Loomtune's media player (no arguments) COUNT
// times at once on the session bus, as a held media key or a script does,
// waits for every answer, and prints how long that took.
// Usage: send_player_calls COUNT METHOD
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  bool isNumber = false;
  const int count = argc == 3 ? QString::fromLocal8Bit(argv[1]).toInt(&isNumber) : 0;
  if (!isNumber || count <= 0) {
    std::fprintf(stderr, "usage: %s COUNT METHOD\n", argv[0]);
    return 2;
  }
  const QString method = QString::fromLocal8Bit(argv[2]);
  QDBusConnection bus = QDBusConnection::sessionBus();
  QElapsedTimer clock;
  clock.start();
  std::vector<QDBusPendingCall> calls;
  calls.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.loomtune"),
                                                             QStringLiteral("/org/mpris/MediaPlayer2"),
                                                             QStringLiteral("org.mpris.MediaPlayer2.Player"), method);
    calls.push_back(bus.asyncCall(call, 120000));
  }
  int answered = 0;
  for (QDBusPendingCall& call : calls) {
    call.waitForFinished();
    if (!call.isError()) ++answered;
  }
  std::printf("%d of %d calls answered in %lld ms\n", answered, count, static_cast<long long>(clock.elapsed()));
  return answered == count ? 0 : 1;
}
