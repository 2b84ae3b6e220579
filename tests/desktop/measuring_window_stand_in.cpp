// Stands in for the window: measures a module through SongLengths, as the
// window does, prints the helper's process id on a line once the helper runs,
// and waits to be killed.
// Usage: measuring_window_stand_in HELPER MODULE CACHE_FOLDER
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "desktop/song_lengths.h"

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  if (argc != 4) return 2;
  desktop::SongLengths lengths({.helper = QString::fromLocal8Bit(argv[1]),
                                .cacheFile = QString::fromLocal8Bit(argv[3]) + QStringLiteral("/song-lengths.json")});
  lengths.entryAdded(argv[2]);
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (lengths.helperProcessId() == 0) return;
    std::printf("%lld\n", static_cast<long long>(lengths.helperProcessId()));
    std::fflush(stdout);
    look.stop();
  });
  look.start(0);
  return application.exec();
}
